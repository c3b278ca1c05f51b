// The Pascal words: every word that the modern reading or the cross-reference
// tells apart from an identifier, with what Free Pascal 3.2.2 and Delphi 12
// make of it. This table is the one list: the modern reading's lookup
// (lexicon.h) is built from it at compile time, and the cross-reference asks
// it through FindPascalWord. The classic reading keeps its own fixed list of
// 99 words (lexicon.h), which old pages depend on.
//
// The lookup:
//   const TPascalWord* FindPascalWord(std::string_view word);
//       The word's facts, in any case ("Begin", "CDECL"), a leading '&'
//       included ("&begin" is no word: it is always an identifier, so null);
//       null for a word the table does not hold.
//   std::span<const TPascalWord> PascalWords();
//       Every word, sorted by name.
// A word's facts:
//   Name      lower case.
//   Id        the word, for the words a reader follows one by one (a switch
//             on it); TWordId::None for the others.
//   Reserved  Always: never an identifier (Free Pascal's and Delphi's
//             reserved words). InModes: reserved in the modes FpcModes names
//             and an identifier elsewhere, but where Roles make it act.
//             Never: an identifier, but where Roles make it act.
//   FpcModes  the modes (and mode switches) in which Free Pascal 3.2.2
//             refuses the word as an identifier (fm... bits), checked with
//             the compiler; 0: none ("inline" and "out" are Delphi's
//             reserved words only).
//   Roles     where the word acts as a directive or a keyword of its own
//             (wr... bits); a reserved word may have some too ("inline" as a
//             routine's directive, "library" as a hint).
// Callers that only ask "may it follow a heading or a variable as one of its
// directives?" test Roles & wrAfterDeclaration.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The words a reader follows one by one. The modern reading's word context
// uses those before FirstCrossReferenceId; the others it reads as words of
// their kind (bitpacked as packed).
enum class TWordId : std::uint8_t {
    None,
    Asm, Begin, Case, Class, Const, Constructor, Destructor, Dispinterface, End, Except, Exports,
    Finalization, Finally, For, Function, Implementation, Initialization, Interface, Label, Object, Of,
    Packed, Procedure, Property, Raise, Record, Resourcestring, Threadvar, To, Try, Type, Uses, Var,
    Absolute, Alias, At, Default, Delayed, Deprecated, Export, External, Generic, Helper, Index, Name,
    On, Operator, Private, Protected, Public, Reference, Resident, Sealed, Abstract, Specialize, Strict,
    // objcclass, objcprotocol, objccategory, cppclass: each opens a class-like body
    ClassWord,
    Assembler, File, String, WeakExternal, Syscall, Cvar,

    Automated, Bitpacked, Constref, Contains, Do, Else, Forward, Goto, In, Inherited, Library, Out,
    Package, Program, Published, Requires, Unit, Until, With,
};
inline constexpr TWordId FirstCrossReferenceId = TWordId::Automated;

enum class TReservedIn : std::uint8_t { Never, Always, InModes };

// Free Pascal's modes ({$mode ...}) and the mode switch that adds the
// Objective-C words ({$modeswitch objectivec1} or objectivec2).
enum TFpcMode : std::uint16_t {
    fmFpc = 1,
    fmObjFpc = 2,
    fmDelphi = 4,
    fmDelphiUnicode = 8,
    fmTp = 16,
    fmMacPas = 32,
    fmIso = 64,
    fmExtendedPascal = 128,
    fmObjectiveC = 256,
};
inline constexpr std::uint16_t fmAllModes = 255;
inline constexpr std::uint16_t fmNotIso = fmAllModes & ~fmIso;
inline constexpr std::uint16_t fmNotIsoOrExtended = fmAllModes & ~(fmIso | fmExtendedPascal);
inline constexpr std::uint16_t fmClassModes = fmObjFpc | fmDelphi | fmDelphiUnicode;
inline constexpr std::uint16_t fmFpcAndDelphi = fmFpc | fmObjFpc | fmDelphi | fmDelphiUnicode;
inline constexpr std::uint16_t fmFpcModes = fmFpc | fmObjFpc;

// Where a word acts.
enum TWordRole : std::uint32_t {
    wrRoutine = 1u << 0,          // a routine's or procedural type's directive: "procedure P; cdecl;",
                                  // "function(X: Integer): Integer cdecl", "[public, alias: 'P']"
    wrVariable = 1u << 1,         // a variable's directive, an item after it: "X: T; cvar; external;"
    wrAfterType = 1u << 2,        // between a variable's type and its ';': "X: Integer absolute Y",
                                  // "X: cint cvar; external;"
    wrProperty = 1u << 3,         // a property's specifier: "read FName"
    wrPropertyOperand = 1u << 4,  // ... followed by an operand
    wrVisibility = 1u << 5,       // opens a section of members: "private", "strict protected"
    wrHint = 1u << 6,             // ends a declaration: "platform", "deprecated 'use Y'"
    wrExternalPart = 1u << 7,     // in an external, public or export clause: "external 'm' name 'sin' delayed"
    wrColonOperand = 1u << 8,     // a directive whose operand follows a ':': "alias: 'P'", "compilerproc: fpc_in_x"
    wrClassHead = 1u << 9,        // in a class's or record's head: "class sealed", "record helper for"
    wrClassWord = 1u << 10,       // opens a class-like body: "TFoo = objcclass external (NSObject)"
    wrExports = 1u << 11,         // in an exports clause: "exports P name 'p' index 3 resident"
    wrStatement = 1u << 12,       // among statements: "on E: Exception do", "raise E at Addr"
    wrGeneric = 1u << 13,         // "generic TList<T> = class", "specialize TList<Integer>"
    wrTypeMaker = 1u << 14,       // makes a type: "reference to procedure", "type helper for Integer"
    wrOperator = 1u << 15,        // starts an operator's heading: "operator + (A, B: T) R: T", "class operator Add"
    wrParameter = 1u << 16,       // a parameter's modifier: "constref X: T"
    wrPackage = 1u << 17,         // a package file's sections: "requires rtl; contains U in 'u.pas';"
    wrSyscallPart = 1u << 18,     // a system call's convention, after syscall: "syscall sysvbase Base 100"
};
inline constexpr std::uint32_t wrAfterDeclaration =
    wrRoutine | wrVariable | wrHint | wrExternalPart | wrColonOperand;

struct TPascalWord {
    std::string_view Name;
    TWordId Id;
    TReservedIn Reserved;
    std::uint16_t FpcModes;
    std::uint32_t Roles;
};

namespace pascalwords {

using enum TReservedIn;
using W = TWordId;

inline constexpr std::uint32_t Routine = wrRoutine;
inline constexpr std::uint32_t Hint = wrHint;
inline constexpr std::uint32_t PropertyWithOperand = wrProperty | wrPropertyOperand;

// Sorted by name (a static_assert below checks it). The routine directives
// are Free Pascal 3.2.2's (its parser's table, each tried after a heading)
// and Delphi 12's; "noinline" and "saveregisters" belong to other versions
// of Free Pascal, whose 3.2.2 refuses them ("Unknown procedure directive").
inline constexpr std::array<TPascalWord, 169> Table = {{
    {"absolute", W::Absolute, Never, 0, wrAfterType},
    {"abstract", W::Abstract, Never, 0, Routine | wrClassHead},
    {"alias", W::Alias, Never, 0, Routine | wrColonOperand},
    {"and", W::None, Always, fmAllModes, 0},
    {"array", W::None, Always, fmAllModes, 0},
    {"as", W::None, Always, fmClassModes, 0},
    {"asm", W::Asm, Always, fmNotIso, 0},
    {"assembler", W::Assembler, Never, 0, Routine},
    {"at", W::At, Never, 0, wrStatement},
    {"automated", W::Automated, Never, 0, wrVisibility},
    {"basefirst", W::None, Never, 0, wrSyscallPart},
    {"baselast", W::None, Never, 0, wrSyscallPart},
    {"basenone", W::None, Never, 0, wrSyscallPart},
    {"basereg", W::None, Never, 0, wrSyscallPart},
    {"basesysv", W::None, Never, 0, wrSyscallPart},
    {"begin", W::Begin, Always, fmAllModes, 0},
    {"bitpacked", W::Bitpacked, Always, fmNotIsoOrExtended, 0},
    {"case", W::Case, Always, fmAllModes, 0},
    {"cdecl", W::None, Never, 0, Routine},
    {"class", W::Class, Always, fmClassModes, 0},
    {"compilerproc", W::None, Never, 0, Routine | wrColonOperand},
    {"const", W::Const, Always, fmAllModes, 0},
    {"constref", W::Constref, Never, 0, wrParameter},
    {"constructor", W::Constructor, Always, fmNotIsoOrExtended, 0},
    {"contains", W::Contains, Never, 0, wrPackage},
    {"cppclass", W::ClassWord, InModes, fmFpcModes, wrClassWord},
    {"cppdecl", W::None, Never, 0, Routine},
    {"cvar", W::Cvar, Never, 0, wrVariable | wrAfterType},
    {"default", W::Default, Never, 0, PropertyWithOperand},
    {"delayed", W::Delayed, Never, 0, wrExternalPart},
    {"deprecated", W::Deprecated, Never, 0, Hint},
    {"destructor", W::Destructor, Always, fmNotIsoOrExtended, 0},
    {"dispid", W::None, Never, 0, Routine | PropertyWithOperand},
    {"dispinterface", W::Dispinterface, Always, fmClassModes, 0},
    {"div", W::None, Always, fmAllModes, 0},
    {"do", W::Do, Always, fmAllModes, 0},
    {"downto", W::None, Always, fmAllModes, 0},
    {"dynamic", W::None, Never, 0, Routine},
    {"else", W::Else, Always, fmAllModes, 0},
    {"end", W::End, Always, fmAllModes, 0},
    {"enumerator", W::None, Never, 0, Routine},
    {"except", W::Except, Always, fmClassModes, 0},
    {"experimental", W::None, Never, 0, Hint},
    {"export", W::Export, Never, 0, Routine | wrVariable | wrAfterType},
    {"exports", W::Exports, Always, fmNotIsoOrExtended, 0},
    {"external", W::External, Never, 0, Routine | wrVariable | wrAfterType | wrClassHead},
    {"far", W::None, Never, 0, Routine},
    {"far16", W::None, Never, 0, Routine},
    {"file", W::File, Always, fmAllModes, 0},
    {"final", W::None, Never, 0, Routine},
    {"finalization", W::Finalization, Always, fmFpcAndDelphi, 0},
    {"finally", W::Finally, Always, fmClassModes, 0},
    {"for", W::For, Always, fmAllModes, 0},
    {"forward", W::Forward, Never, 0, Routine},
    {"function", W::Function, Always, fmAllModes, 0},
    {"generic", W::Generic, Never, 0, wrGeneric},
    {"goto", W::Goto, Always, fmAllModes, 0},
    {"hardfloat", W::None, Never, 0, Routine},
    {"helper", W::Helper, Never, 0, wrClassHead | wrTypeMaker},
    {"if", W::None, Always, fmAllModes, 0},
    {"implementation", W::Implementation, Always, fmNotIsoOrExtended, 0},
    {"implements", W::None, Never, 0, PropertyWithOperand},
    {"in", W::In, Always, fmAllModes, 0},
    {"index", W::Index, Never, 0, PropertyWithOperand | wrExternalPart | wrExports},
    {"inherited", W::Inherited, Always, fmNotIsoOrExtended, 0},
    {"initialization", W::Initialization, Always, fmFpcAndDelphi, 0},
    {"inline", W::None, Always, 0, Routine},
    {"interface", W::Interface, Always, fmNotIsoOrExtended, 0},
    {"internconst", W::None, Never, 0, Routine | wrColonOperand},
    {"internproc", W::None, Never, 0, Routine | wrColonOperand},
    {"interrupt", W::None, Never, 0, Routine},
    {"iocheck", W::None, Never, 0, Routine},
    {"is", W::None, Always, fmClassModes, 0},
    {"label", W::Label, Always, fmAllModes, 0},
    {"legacy", W::None, Never, 0, wrSyscallPart},
    {"library", W::Library, Always, fmNotIsoOrExtended, Hint},
    {"local", W::None, Never, 0, Routine},
    {"message", W::None, Never, 0, Routine},
    {"mod", W::None, Always, fmAllModes, 0},
    {"ms_abi_cdecl", W::None, Never, 0, Routine},
    {"ms_abi_default", W::None, Never, 0, Routine},
    {"mwpascal", W::None, Never, 0, Routine},
    {"name", W::Name, Never, 0, wrExternalPart | wrExports},
    {"near", W::None, Never, 0, Routine},
    {"nil", W::None, Always, fmAllModes, 0},
    {"nodefault", W::None, Never, 0, wrProperty},
    {"noinline", W::None, Never, 0, 0},
    {"noreturn", W::None, Never, 0, Routine},
    {"nostackframe", W::None, Never, 0, Routine},
    {"not", W::None, Always, fmAllModes, 0},
    {"objccategory", W::ClassWord, InModes, fmObjectiveC, wrClassWord},
    {"objcclass", W::ClassWord, InModes, fmObjectiveC, wrClassWord},
    {"objcprotocol", W::ClassWord, InModes, fmObjectiveC, wrClassWord},
    {"object", W::Object, Always, fmNotIsoOrExtended, 0},
    {"of", W::Of, Always, fmAllModes, 0},
    {"oldfpccall", W::None, Never, 0, Routine},
    {"on", W::On, Never, 0, wrStatement},
    {"operator", W::Operator, InModes, fmFpcModes, wrOperator},
    {"or", W::None, Always, fmAllModes, 0},
    {"otherwise", W::None, Always, fmNotIso, 0},
    {"out", W::Out, Always, 0, 0},
    {"overload", W::None, Never, 0, Routine},
    {"override", W::None, Never, 0, Routine},
    {"package", W::Package, Never, 0, wrPackage},
    {"packed", W::Packed, Always, fmAllModes, 0},
    {"pascal", W::None, Never, 0, Routine},
    {"platform", W::None, Never, 0, Hint},
    {"private", W::Private, Never, 0, wrVisibility},
    {"procedure", W::Procedure, Always, fmAllModes, 0},
    {"program", W::Program, Always, fmAllModes, 0},
    {"property", W::Property, Always, fmFpcAndDelphi, 0},
    {"protected", W::Protected, Never, 0, wrVisibility},
    {"public", W::Public, Never, 0, Routine | wrVariable | wrAfterType | wrVisibility},
    {"published", W::Published, Never, 0, wrVisibility},
    {"r12base", W::None, Never, 0, wrSyscallPart},
    {"raise", W::Raise, Always, fmClassModes, 0},
    {"read", W::None, Never, 0, PropertyWithOperand},
    {"readonly", W::None, Never, 0, wrProperty},
    {"record", W::Record, Always, fmAllModes, 0},
    {"reference", W::Reference, Never, 0, wrTypeMaker},
    {"register", W::None, Never, 0, Routine},
    {"reintroduce", W::None, Never, 0, Routine},
    {"repeat", W::None, Always, fmAllModes, 0},
    {"requires", W::Requires, Never, 0, wrPackage},
    {"resident", W::Resident, Never, 0, wrExports},
    {"resourcestring", W::Resourcestring, Always, fmNotIsoOrExtended, 0},
    {"return", W::None, InModes, fmMacPas, 0},
    {"rtlproc", W::None, Never, 0, Routine},
    {"safecall", W::None, Never, 0, Routine},
    {"saveregisters", W::None, Never, 0, 0},
    {"sealed", W::Sealed, Never, 0, wrClassHead},
    {"section", W::None, Never, 0, wrVariable},
    {"set", W::None, Always, fmAllModes, 0},
    {"shl", W::None, Always, fmNotIsoOrExtended, 0},
    {"shr", W::None, Always, fmNotIsoOrExtended, 0},
    {"softfloat", W::None, Never, 0, Routine},
    {"specialize", W::Specialize, Never, 0, wrGeneric},
    {"static", W::None, Never, 0, Routine},
    {"stdcall", W::None, Never, 0, Routine},
    {"stored", W::None, Never, 0, PropertyWithOperand},
    {"strict", W::Strict, Never, 0, wrVisibility},
    {"string", W::String, Always, fmNotIsoOrExtended, 0},
    {"syscall", W::Syscall, Never, 0, Routine},
    {"sysv", W::None, Never, 0, wrSyscallPart},
    {"sysv_abi_cdecl", W::None, Never, 0, Routine},
    {"sysv_abi_default", W::None, Never, 0, Routine},
    {"sysvbase", W::None, Never, 0, wrSyscallPart},
    {"then", W::None, Always, fmAllModes, 0},
    {"threadvar", W::Threadvar, Always, fmNotIsoOrExtended, 0},
    {"to", W::To, Always, fmAllModes, 0},
    {"try", W::Try, Always, fmClassModes, 0},
    {"type", W::Type, Always, fmAllModes, 0},
    {"unimplemented", W::None, Never, 0, Hint},
    {"unit", W::Unit, Always, fmNotIsoOrExtended, 0},
    {"univ", W::None, InModes, fmMacPas, 0},
    {"unsafe", W::None, Never, 0, Routine},
    {"until", W::Until, Always, fmAllModes, 0},
    {"uses", W::Uses, Always, fmNotIsoOrExtended, 0},
    {"var", W::Var, Always, fmAllModes, 0},
    {"varargs", W::None, Never, 0, Routine},
    {"vectorcall", W::None, Never, 0, Routine},
    {"virtual", W::None, Never, 0, Routine},
    {"weakexternal", W::WeakExternal, Never, 0, Routine | wrVariable | wrAfterType},
    {"while", W::None, Always, fmAllModes, 0},
    {"winapi", W::None, Never, 0, Routine},
    {"with", W::With, Always, fmAllModes, 0},
    {"write", W::None, Never, 0, PropertyWithOperand},
    {"writeonly", W::None, Never, 0, wrProperty},
    {"xor", W::None, Always, fmAllModes, 0},
}};

constexpr bool IsSorted()
{
    for (std::size_t i = 1; i < Table.size(); ++i)
        if (!(Table[i - 1].Name < Table[i].Name))
            return false;
    return true;
}
static_assert(IsSorted(), "the Pascal words must be sorted by name, each once");

constexpr char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// a < b, a in any case, b in lower case.
constexpr int CompareFolded(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = Lower(a[i]);
        if (x != b[i])
            return x < b[i] ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace pascalwords

constexpr const TPascalWord* FindPascalWord(std::string_view word)
{
    const auto& table = pascalwords::Table;
    std::size_t low = 0;
    std::size_t high = table.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        const int order = pascalwords::CompareFolded(word, table[mid].Name);
        if (order == 0)
            return &table[mid];
        if (order < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return nullptr;
}

constexpr std::span<const TPascalWord> PascalWords()
{
    return pascalwords::Table;
}
