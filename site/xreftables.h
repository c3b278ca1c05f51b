// The tables a cross-reference builds and its walkers read: each module's
// names and uses, the tree's declarations numbered once, the types and their
// members, and which units export each name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "filesearch.h"
#include "keytable.h"
#include "names.h"
#include "pieces.h"
#include "preprocess.h"
#include "xref.h"
#include "xreftypes.h"

namespace site {

class WorkPool;
struct Numbering;

// A table's value for a name that two readings of a module declare
// differently: it names nothing for sure.
inline constexpr int Ambiguous = -2;

struct UsesEntry {
    NameKey key = 0;  // of its dotted name, part by part (Dotted)
    int file = -1;    // its unit's file
    // Without a file: the units of that name in the tree, none of them
    // nearer than the others (any may be the one compiled).
    std::vector<int> tied = {};
};

struct Module {
    bool isModule = false;  // a unit, program, library or package: not an include alone
    bool isUnit = false;
    // One of its readings compiles an include that is not in the tree (or
    // one of two as near): a name it does not declare itself may be the
    // include's, and binds nowhere.
    bool incomplete = false;
    NameKey key = 0;              // its own dotted name
    std::vector<UsesEntry> uses;  // implicit ones first
    KeyTable all;                 // unit-level declarations of every section
    KeyTable exported;            // those of the interface
    std::unordered_map<NameKey, std::vector<int>> exportedRoutines;  // the interface's routines, overloads all
    std::unordered_map<NameKey, std::vector<int>> routines;  // every unit-level routine, overloads all
};

struct TypeInfo {
    KeyTable members;
    std::unordered_map<NameKey, std::vector<int>> routines;  // its methods by name, overloads all
    std::vector<NameKey> ancestors;  // the last part of each ancestor's name
    std::vector<int> resolvedAncestors;
    int defaultProperty = -1;  // the array property marked default: A[i] is A.Items[i]
};

// What a type declaration declares.
enum class TypeForm : std::uint8_t {
    None,         // no type
    Structured,   // a record, class, object, interface or helper: it has members
    Enumeration,
    Alias,        // another type as written (its TypeRef): a name, a pointer, an array, a specialisation
    Procedural,   // procedure(...) of object, reference to function...
    Other,        // a set, a range, a string[n]...
};

struct Resolution {
    int file = -1;  // a page
    int declaration = -1;
};

// Where a member may be named from: anywhere; its unit; its unit and the
// methods of its type's descendants; its type's methods; those and its
// descendants'.
enum class Visibility : std::uint8_t { Public, Private, Protected, StrictPrivate, StrictProtected };

// A declaration as one module's first pass makes it.
struct Made {
    int file = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    DeclarationKind kind = DeclarationKind::Type;
    NameKey key = 0;
    int owner = -1;  // a Made of the same module
    bool exported = false;
    bool enumeration = false;  // owner is its enumeration type, not a class
    bool isType = false;
    NameKey signature = 0;  // a routine's parameter list
    std::vector<NameKey> ancestors;
    // Variables, fields, typed constants, properties: their type; functions
    // and procedural types: their result; alias types: what they are;
    // helpers: the type they extend.
    TypeRef type;
    std::vector<Param> params;  // routines; a property's index parameters
    TypeForm form = TypeForm::None;
    Builtin literal = Builtin::None;  // an untyped constant's value
    std::uint8_t arity = 0;           // a generic type's parameters
    bool overload = false;            // a routine with the overload directive
    bool defaultProperty = false;     // an array property marked default
    bool helper = false;              // a class, record or type helper
    Visibility visibility = Visibility::Public;  // a member's section
    std::vector<NameKey> genericParams;  // a generic type's: T of TList<T>
};

// A token a module's second pass links.
struct Note {
    int file = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    Resolution target;
};

struct Analysis {
    Analysis(const std::vector<SourceFile>& files, const CrossReferenceOptions& options, WorkPool& pool);

    const std::vector<SourceFile>& files;
    const CrossReferenceOptions& options;
    WorkPool& pool;
    FileIndex index;
    std::vector<std::vector<Piece>> pieces;  // per file, with markers
    std::vector<std::vector<std::uint32_t>> lineStarts;
    std::vector<Module> modules;
    std::vector<Declaration> declarations;
    std::vector<int> ownerOf;          // per declaration: its owner type's declaration, or -1
    std::vector<int> moduleOf;         // per declaration: its module's file
    std::vector<NameKey> signatureOf;  // per declaration: a routine's parameter list, as a key
    std::vector<TypeInfo> types;
    std::vector<int> typeOf;           // per declaration: its index in types, or -1
    std::vector<KeyTable> declaredIn;  // per file, by the offset of a name: its declaration
    // Per declaration: made in only one of the two readings of a module.
    std::vector<std::uint8_t> conditional;
    // Per reading of a module read twice: the declarations it made, sorted.
    std::vector<std::vector<int>> madeBy;

    // Per declaration, what its Made says of types (see Made).
    std::vector<TypeRef> typeRefOf;
    std::vector<TypeForm> formOf;
    std::vector<Builtin> literalOf;
    std::vector<std::uint8_t> arityOf;
    std::vector<std::uint8_t> flagsOf;  // Overloaded, DefaultProperty, Helper
    struct ParamRange {
        std::uint32_t first = 0;
        std::uint16_t count = 0;
        std::uint16_t required = 0;  // those without a default
    };
    std::vector<ParamRange> paramsOf;
    std::vector<Param> params;
    // Per declaration, its type resolved (see ResolveTypes): a variable's,
    // a function's result, what an alias type is.
    std::vector<ValueType> valueTypeOf;
    std::vector<ValueType> paramTypes;  // per parameter of params, resolved where its routine is
    std::vector<int> enumerationOf;  // per declaration: an enumeration value's type, or -1
    std::unordered_map<int, std::vector<NameKey>> genericParamsOf;  // of the generic types
    std::unordered_map<int, ValueType> extendedBy;  // of the helpers: the type each extends
    // The helpers of each type, and of each built-in type by its name.
    std::unordered_map<int, std::vector<int>> helpersOfType;
    std::unordered_map<NameKey, std::vector<int>> helpersOfBuiltin;
    static constexpr std::uint8_t Overloaded = 1, DefaultProperty = 2, Helper = 4;
    static constexpr int VisibilityShift = 3;  // a member's Visibility, in the bits above the flags
    Visibility VisibilityOf(int declaration) const
    {
        return static_cast<Visibility>(flagsOf[static_cast<std::size_t>(declaration)] >> VisibilityShift);
    }

    bool IsRoutine(int declaration) const;
    std::span<const Param> ParamsOf(int declaration) const
    {
        const ParamRange& range = paramsOf[static_cast<std::size_t>(declaration)];
        return {params.data() + range.first, range.count};
    }
    std::span<const ValueType> ParamTypesOf(int declaration) const
    {
        const ParamRange& range = paramsOf[static_cast<std::size_t>(declaration)];
        return {paramTypes.data() + range.first, range.count};
    }
    // The type a declaration is, or null.
    const TypeInfo* TypeOf(int declaration) const
    {
        return declaration >= 0 && typeOf[static_cast<std::size_t>(declaration)] >= 0
                   ? &types[static_cast<std::size_t>(typeOf[static_cast<std::size_t>(declaration)])]
                   : nullptr;
    }
    std::string_view Text(const Piece& piece) const
    {
        return files[static_cast<std::size_t>(piece.file)].text.substr(piece.offset, piece.length);
    }
    int LineOf(int file, std::uint32_t offset) const;
    // The declaration whose name is at offset in file, or -1.
    int DeclaredAt(int file, std::uint32_t offset) const
    {
        return declaredIn.empty() ? -1 : declaredIn[static_cast<std::size_t>(file)].Find(offset);
    }

    // Whether a declaration may be linked from a reading: one made in only
    // one reading of its module only from that reading.
    bool VisibleIn(int declaration, std::size_t reading) const;

    // Whether the file is a unit, program, library or package (its heading
    // perhaps in the file it includes first), and its name.
    void ReadHeader(int file);
    // Takes each reading's first-pass declarations into the tree's.
    void Merge(const std::vector<ModuleReading>& readings, std::vector<std::vector<Made>>& made);
    void ResolveAncestors();
    // Every declaration's TypeRef resolved in the scope it is declared in.
    void ResolveTypes();
    void MarkConditional(const std::vector<ModuleReading>& readings, const std::vector<std::vector<int>>& number);
    void TakeTypeFacts(const std::vector<std::vector<Made>>& made, const Numbering& numbering);
    void FillModules(const std::vector<ModuleReading>& readings, const std::vector<std::vector<Made>>& made,
                     const Numbering& numbering);
    // Puts a name's declaration into a module's table; two of one name of
    // which one is conditional make it Ambiguous.
    void Enter(KeyTable& table, NameKey key, int declaration) const;
    void AssignAnchors(std::vector<std::vector<Anchor>>& anchors);
};

}  // namespace site
