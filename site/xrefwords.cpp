/*
 * Looks up what the walker should know of a word by the word's key. The first lookup goes through
 * the Pascal word model once: CodeOf turns each word's id into the walker's code, and the word's
 * roles become the flags of its WordInfo. Later lookups read that same table, which nothing
 * changes after it is built.
 */
#include "xrefwords.h"

#include <unordered_map>

#include "converter/pascalwords.h"

namespace site {
namespace {

// The walker's code of a word the model tells apart.
Code CodeOf(const TPascalWord& word)
{
    // An id without a case here becomes cName, so its word passes for a plain name by its code,
    // though the table still carries its flags. cNone, cDirective and cInclude are not returned
    // for any id: no spelling yields them.
    switch (word.Id) {
    case TWordId::Abstract: return cAbstract;
    case TWordId::Asm: return cAsm;
    case TWordId::Begin: return cBegin;
    case TWordId::Bitpacked: return cBitpacked;
    case TWordId::Case: return cCase;
    // Two ids share one code, so the walker cannot tell them apart by it.
    case TWordId::Class: case TWordId::ClassWord: return cClass;
    case TWordId::Const: return cConst;
    case TWordId::Constref: return cConstref;
    case TWordId::Constructor: return cConstructor;
    case TWordId::Contains: return cContains;
    case TWordId::Default: return cDefault;
    case TWordId::Destructor: return cDestructor;
    case TWordId::Dispinterface: return cDispinterface;
    case TWordId::Do: return cDo;
    case TWordId::Else: return cElse;
    case TWordId::End: return cEnd;
    case TWordId::Except: return cExcept;
    case TWordId::External: return cExternal;
    case TWordId::Finalization: return cFinalization;
    case TWordId::Finally: return cFinally;
    case TWordId::For: return cFor;
    case TWordId::Forward: return cForward;
    case TWordId::Function: return cFunction;
    case TWordId::Generic: return cGeneric;
    case TWordId::Goto: return cGoto;
    case TWordId::Helper: return cHelper;
    case TWordId::Implementation: return cImplementation;
    case TWordId::In: return cIn;
    case TWordId::Inherited: return cInherited;
    case TWordId::Initialization: return cInitialization;
    case TWordId::Interface: return cInterface;
    case TWordId::Label: return cLabel;
    case TWordId::Library: return cLibrary;
    case TWordId::Object: return cObject;
    case TWordId::Of: return cOf;
    case TWordId::On: return cOn;
    case TWordId::Operator: return cOperator;
    case TWordId::Out: return cOut;
    case TWordId::Package: return cPackage;
    case TWordId::Packed: return cPacked;
    case TWordId::Procedure: return cProcedure;
    case TWordId::Program: return cProgram;
    case TWordId::Property: return cProperty;
    case TWordId::Record: return cRecord;
    case TWordId::Reference: return cReference;
    case TWordId::Requires: return cRequires;
    case TWordId::Resourcestring: return cResourcestring;
    case TWordId::Sealed: return cSealed;
    case TWordId::Specialize: return cSpecialize;
    case TWordId::Threadvar: return cThreadvar;
    case TWordId::To: return cTo;
    case TWordId::Try: return cTry;
    case TWordId::Type: return cType;
    case TWordId::Unit: return cUnit;
    case TWordId::Until: return cUntil;
    case TWordId::Uses: return cUses;
    case TWordId::Var: return cVar;
    case TWordId::With: return cWith;
    case TWordId::Private: return cPrivate;
    case TWordId::Protected: return cProtected;
    case TWordId::Public: return cPublic;
    case TWordId::Published: return cPublished;
    case TWordId::Automated: return cAutomated;
    case TWordId::Strict: return cStrict;
    case TWordId::Raise: return cRaise;
    case TWordId::Exports: return cExports;
    case TWordId::String: return cString;
    case TWordId::File: return cFile;
    default: return cName;
    }
}

// Every word of the model by its key.
const std::unordered_map<NameKey, WordInfo>& WordsByKey()
{
    // A function's static is initialised once even when several threads make the first call, so
    // the table needs no lock of its own.
    static const std::unordered_map<NameKey, WordInfo> words = [] {
        std::unordered_map<NameKey, WordInfo> table;
        for (const TPascalWord& word : PascalWords()) {
            WordInfo info;
            info.code = CodeOf(word);
            // A word reserved only in some modes may be a name elsewhere.
            info.reserved = word.Reserved == TReservedIn::Always;
            // The roles are bits, tested one by one: a word may be a directive and a property
            // specifier at once, whatever its code.
            info.directive = (word.Roles & wrAfterDeclaration) != 0;
            info.propertySpecifier = (word.Roles & wrProperty) != 0;
            // emplace keeps what is there: of two words with one key, the earlier in the model's
            // order wins.
            table.emplace(KeyOf(word.Name), info);
        }
        return table;
    }();
    return words;
}

}  // namespace

WordInfo InfoOf(NameKey key)
{
    const auto& words = WordsByKey();
    const auto found = words.find(key);
    // A key outside the model gets a default WordInfo, cName with its flags false, so callers need
    // no test for an unknown word.
    return found == words.end() ? WordInfo{} : found->second;
}

}  // namespace site
