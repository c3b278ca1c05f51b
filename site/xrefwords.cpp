#include "xrefwords.h"

#include <string_view>
#include <unordered_map>
#include <utility>

namespace site {
namespace {

const std::unordered_map<std::string_view, WordInfo>& Words()
{
    static const std::unordered_map<std::string_view, WordInfo> words = [] {
        std::unordered_map<std::string_view, WordInfo> table;
        for (const std::string_view word :
             {"and", "array", "as", "div", "downto", "except", "exports", "file", "finally", "goto", "if", "in", "is",
              "mod", "nil", "not", "or", "raise", "repeat", "set", "shl", "shr", "string", "then", "to", "until",
              "while", "xor", "inline", "inherited"})
            table[word].reserved = true;
        const std::pair<std::string_view, Code> reserved[] = {
            {"asm", cAsm}, {"begin", cBegin}, {"case", cCase}, {"class", cClass}, {"const", cConst},
            {"constructor", cConstructor}, {"destructor", cDestructor}, {"dispinterface", cDispinterface},
            {"do", cDo}, {"else", cElse}, {"end", cEnd}, {"except", cExcept}, {"finalization", cFinalization},
            {"finally", cFinally}, {"for", cFor}, {"function", cFunction}, {"goto", cGoto},
            {"implementation", cImplementation}, {"in", cIn}, {"inherited", cInherited},
            {"initialization", cInitialization}, {"interface", cInterface}, {"label", cLabel}, {"library", cLibrary},
            {"object", cObject}, {"of", cOf}, {"operator", cOperator}, {"out", cOut}, {"packed", cPacked},
            {"procedure", cProcedure}, {"program", cProgram}, {"property", cProperty}, {"record", cRecord},
            {"resourcestring", cResourcestring}, {"threadvar", cThreadvar}, {"to", cTo}, {"try", cTry},
            {"type", cType}, {"unit", cUnit}, {"until", cUntil}, {"uses", cUses}, {"var", cVar}, {"with", cWith},
        };
        for (const auto& [word, code] : reserved) {
            table[word].code = code;
            table[word].reserved = true;
        }
        const std::pair<std::string_view, Code> plain[] = {
            {"abstract", cAbstract}, {"bitpacked", cBitpacked}, {"constref", cConstref}, {"contains", cContains},
            {"default", cDefault}, {"external", cExternal}, {"forward", cForward}, {"generic", cGeneric},
            {"helper", cHelper}, {"on", cOn}, {"package", cPackage}, {"reference", cReference},
            {"requires", cRequires}, {"sealed", cSealed}, {"private", cPrivate}, {"protected", cProtected},
            {"public", cPublic}, {"published", cPublished}, {"automated", cAutomated}, {"strict", cStrict},
            // Classes of other runtimes, read as classes.
            {"objcclass", cClass}, {"objcprotocol", cClass}, {"objccategory", cClass}, {"cppclass", cClass},
        };
        for (const auto& [word, code] : plain)
            table[word].code = code;
        for (const std::string_view word :
             {"abstract", "alias", "assembler", "cdecl", "cppdecl", "cvar", "compilerproc", "deprecated", "dispid",
              "dynamic", "enumerator", "experimental", "export", "external", "far", "far16", "final", "forward",
              "hardfloat", "inline", "interrupt", "iocheck", "local", "message", "ms_abi_default", "ms_abi_cdecl",
              "mwpascal", "near", "noinline", "noreturn", "nostackframe", "oldfpccall", "overload", "override",
              "pascal", "platform", "public", "register", "reintroduce", "rtlproc", "safecall", "saveregisters",
              "softfloat", "static", "stdcall", "syscall", "sysv_abi_default", "sysv_abi_cdecl", "unimplemented",
              "varargs", "vectorcall", "virtual", "weakexternal", "winapi", "internproc", "internconst", "library",
              "unsafe", "delayed", "section"})
            table[word].directive = true;
        return table;
    }();
    return words;
}

// The parser's words by their keys.
const std::unordered_map<NameKey, WordInfo>& WordsByKey()
{
    static const std::unordered_map<NameKey, WordInfo> words = [] {
        std::unordered_map<NameKey, WordInfo> table;
        for (const auto& [word, info] : Words())
            table.emplace(KeyOf(word), info);
        return table;
    }();
    return words;
}

}  // namespace

WordInfo InfoOf(NameKey key)
{
    const auto& words = WordsByKey();
    const auto found = words.find(key);
    return found == words.end() ? WordInfo{} : found->second;
}

}  // namespace site
