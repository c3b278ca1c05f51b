// The words the cross-reference's walker knows by their spelling, from the
// one model of the Pascal words (converter/pascalwords.h): each with its
// code and whether it is reserved wherever it stands, may act as a
// directive after a heading or a variable, or as a property's specifier.
// The kinds the reading gave are not relied on for them: an include file
// read alone may have had its directive words read as identifiers.
#pragma once

#include <cstdint>

#include "names.h"

namespace site {

enum Code : std::uint8_t {
    cNone,  // no word: a symbol, a literal
    cName,  // a word of no meaning to the walker
    cAbstract, cAsm, cBegin, cBitpacked, cCase, cClass, cConst, cConstref, cConstructor, cContains, cDefault,
    cDestructor, cDispinterface, cDo, cElse, cEnd, cExcept, cExternal, cFinalization, cFinally, cFor, cForward,
    cFunction, cGeneric, cGoto, cHelper, cImplementation, cIn, cInherited, cInitialization, cInterface, cLabel,
    cLibrary, cObject, cOf, cOn, cOperator, cOut, cPackage, cPacked, cProcedure, cProgram, cProperty, cRecord,
    cReference, cRequires, cResourcestring, cSealed, cThreadvar, cTo, cTry, cType, cUnit, cUntil, cUses, cVar,
    cWith, cPrivate, cProtected, cPublic, cPublished, cAutomated, cStrict, cSpecialize, cRaise, cExports, cString,
    cFile,
    // Directives, and those that include a file of the tree.
    cDirective, cInclude,
};

struct WordInfo {
    Code code = cName;
    bool reserved = false;   // reserved wherever it stands: never a name
    bool directive = false;  // may follow a heading or a variable as a directive
    bool propertySpecifier = false;  // read, write, stored, default, index...
};

// What the walker knows of the word with this key (cName for any other).
WordInfo InfoOf(NameKey key);

inline bool IsRoutineCode(Code code)
{
    return code == cProcedure || code == cFunction || code == cConstructor || code == cDestructor ||
           code == cOperator;
}

inline bool IsVisibilityCode(Code code)
{
    return code == cPrivate || code == cProtected || code == cPublic || code == cPublished || code == cAutomated ||
           code == cStrict;
}

}  // namespace site
