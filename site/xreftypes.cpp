/*
 * Answers three questions about types: which built-in family a name's key belongs to, what a type
 * becomes one form further out or in, and how well an argument fits a parameter. Two key tables,
 * each filled on first use, tell families and literals apart; both take the literals from
 * LiteralNames, whose places are the numbers of Builtin. LiteralType makes its values from the
 * same list, so FitOf finds a literal's family as it finds a named type's, yet can refuse it an
 * exact fit.
 */
#include "xreftypes.h"

#include <algorithm>
#include <initializer_list>

#include "keytable.h"

namespace site {
namespace {

// A literal's type is a name no declaration has.
constexpr std::string_view LiteralNames[] = {"", "0 integer", "0 float", "0 string", "0 char", "0 boolean",
                                             "0 nil", "0 variant"};

// The built-in names' families, looked up for nearly every name bound.
const KeyTable& Builtins()
{
    static const KeyTable table = [] {
        KeyTable names;
        const auto add = [&](Builtin family, std::initializer_list<std::string_view> words) {
            for (const std::string_view word : words)
                names.Insert(KeyOf(word), static_cast<int>(family));
        };
        add(Builtin::Integer, {"byte", "shortint", "smallint", "word", "longint", "longword", "cardinal", "integer",
                               "int64", "qword", "uint64", "nativeint", "nativeuint", "sizeint", "sizeuint",
                               "ptrint", "ptruint", "int8", "int16", "int32", "uint8", "uint16", "uint32", "dword",
                               "valsint", "valuint", "codepointer"});
        add(Builtin::Float, {"single", "double", "extended", "real", "real48", "comp", "currency", "valreal"});
        add(Builtin::String, {"string", "ansistring", "shortstring", "widestring", "unicodestring", "rawbytestring",
                              "utf8string", "openstring"});
        add(Builtin::Char, {"char", "ansichar", "widechar", "unicodechar"});
        add(Builtin::Boolean, {"boolean", "bytebool", "wordbool", "longbool", "qwordbool", "boolean8", "boolean16",
                               "boolean32", "boolean64"});
        add(Builtin::Pointer, {"pointer"});
        add(Builtin::Variant, {"variant", "olevariant"});
        // Starts at 1 since place 0 stands for Builtin::None. The place is stored as the family,
        // so LiteralNames has to keep the order of the enum: "0 nil" at 6 is Builtin::Pointer.
        for (std::size_t family = 1; family < std::size(LiteralNames); ++family)
            names.Insert(KeyOf(LiteralNames[family]), static_cast<int>(family));
        return names;
    }();
    return table;
}

bool IsLiteral(NameKey name)
{
    static const KeyTable literals = [] {
        KeyTable names;
        for (std::size_t family = 1; family < std::size(LiteralNames); ++family)
            names.Insert(KeyOf(LiteralNames[family]), static_cast<int>(family));
        return names;
    }();
    return literals.Contains(name);
}

}  // namespace

// An example: {'p'} at depth 1 under 'a' becomes {'a', 'p'} at depth 2, an array of pointers. The
// depth is tested before the copy, which writes one slot beyond the present depth and has only
// four.
TypeRef TypeRef::Around(char form) const
{
    TypeRef around = *this;
    if (!Known() || depth >= 4)
        return TypeRef{};
    std::copy_backward(shape, shape + depth, around.shape + depth + 1);
    around.shape[0] = form;
    ++around.depth;
    return around;
}

Builtin BuiltinOf(NameKey name)
{
    const int family = Builtins().Find(name);
    return family < 0 ? Builtin::None : static_cast<Builtin>(family);
}

ValueType ValueType::Inside(char form) const
{
    if (depth == 0 || shape[0] != form)
        return ValueType{};
    ValueType inside = *this;
    std::copy(shape + 1, shape + depth, inside.shape);
    // The slot left over is cleared: {'p', 'a'} at depth 2 gives {'a'} at depth 1.
    inside.shape[--inside.depth] = 0;
    return inside;
}

ValueType ValueType::Around(char form) const
{
    if (!Known() || depth >= 4)
        return ValueType{};
    ValueType around = *this;
    std::copy_backward(shape, shape + depth, around.shape + depth + 1);
    around.shape[0] = form;
    ++around.depth;
    return around;
}

// Slots beyond the depth take no part. Two unknown types compare equal, so Known() has to be asked
// first.
bool ValueType::operator==(const ValueType& other) const
{
    return type == other.type && builtin == other.builtin && depth == other.depth &&
           std::equal(shape, shape + depth, other.shape);
}

ValueType LiteralType(Builtin family)
{
    ValueType literal;
    literal.builtin = KeyOf(LiteralNames[static_cast<std::size_t>(family)]);
    return literal;
}

namespace {

// Whether a value of this type is a pointer to a character: PChar, PWideChar...
bool PointsToCharacter(const ValueType& type)
{
    return type.depth == 1 && type.shape[0] == 'p' && BuiltinOf(type.builtin) == Builtin::Char;
}

}  // namespace

Fit FitOf(const ValueType& argument, const ValueType& parameter, Param::Modifier modifier,
          const DescendsFrom& descends)
{
    // A literal equal to its parameter's type goes on to the tests below: an integer literal
    // against itself ends as Fit::Family.
    if (argument == parameter && !IsLiteral(argument.builtin))
        return Fit::Exact;
    if (modifier == Param::Var || modifier == Param::Out)
        return Fit::No;
    // A built-in name counts as a family only when nothing wraps it: ^Integer carries the name
    // too, but is a pointer.
    const Builtin from = argument.Bare() ? BuiltinOf(argument.builtin) : Builtin::None;
    const Builtin to = parameter.Bare() ? BuiltinOf(parameter.builtin) : Builtin::None;
    const bool pointerLike = !argument.Bare() || argument.type >= 0 || from == Builtin::Pointer;
    // An untyped pointer takes any pointer, class, interface or nil, and
    // gives itself to any pointer; a PChar takes a string or a character.
    if (to == Builtin::Pointer)
        return pointerLike ? Fit::Convertible : Fit::No;
    if (from == Builtin::Pointer && (!parameter.Bare() || parameter.type >= 0))
        return Fit::Convertible;
    if (PointsToCharacter(parameter) && (from == Builtin::String || from == Builtin::Char))
        return Fit::Convertible;
    if (to == Builtin::Variant || from == Builtin::Variant)
        return from != Builtin::None || to != Builtin::None ? Fit::Convertible : Fit::No;
    // A longint for an int64 is Family, an integer for a double Convertible, a double for an
    // integer No. Two families are settled here, so the ancestor test below never sees such a
    // pair.
    if (from != Builtin::None && to != Builtin::None) {
        if (from == to)
            return Fit::Family;
        if ((from == Builtin::Integer && to == Builtin::Float) || (from == Builtin::Char && to == Builtin::String))
            return Fit::Convertible;
        return Fit::No;
    }
    // A class (or interface) where one of its ancestors is asked for.
    if (argument.type >= 0 && parameter.type >= 0 && argument.depth == parameter.depth &&
        std::equal(argument.shape, argument.shape + argument.depth, parameter.shape)) {
        // Equal shapes let class references follow their classes: "class of" a descendant fits
        // "class of" its ancestor. Exact is lowered, as exact fits were answered at the top; Maybe
        // and No pass unchanged.
        const Fit fit = descends(argument.type, parameter.type);
        return fit == Fit::Exact ? Fit::Convertible : fit;
    }
    return Fit::No;
}

}  // namespace site
