// What the cross-reference knows of types: a type as a declaration writes it
// (TypeRef), a type as it resolves in the tree (ValueType), the built-in
// types by name, the parameters of routines, and how well an argument of one
// type fits a parameter of another. A type the tree does not declare and
// that is no built-in one stays unknown, and what depends on it unlinked.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "names.h"

namespace site {

// A type as written: "TFoo", "Classes.TStrings", "^TRec", "array of PNode",
// "class of TFoo", "TList<Integer>". Anything else (a set, a range, a
// record or procedure written in place) has no name.
struct TypeRef {
    NameKey name = 0;       // the last part; 0: none, or not followed
    NameKey qualifier = 0;  // the part before it: a unit or an outer type
    std::uint8_t arity = 0;  // generic arguments
    std::uint8_t depth = 0;  // how many of shape apply, outermost first
    char shape[4] = {};      // 'p' pointer to, 'a' array of, 'c' class of
    // The first generic argument as written, for a specialisation's own
    // members: TList<Integer>'s T is Integer.
    NameKey argument = 0;

    bool Known() const { return name != 0; }
    // This type under one more pointer, array or class reference; unknown
    // beyond four.
    TypeRef Around(char form) const;
};

// The families of the built-in types, as overloads tell arguments apart.
enum class Builtin : std::uint8_t {
    None,     // not a built-in type
    Integer,  // byte, longint, int64, cardinal...
    Float,    // single, double, extended, real, comp, currency
    String,   // string, ansistring, shortstring, widestring, unicodestring...
    Char,     // char, ansichar, widechar
    Boolean,
    Pointer,  // pointer, and nil
    Variant,
};

// The family of a built-in type's name (as a key), or None.
Builtin BuiltinOf(NameKey name);

// A type as it resolves: a type declaration of the tree (after its
// aliases), or a built-in type, under pointers, arrays or class references.
struct ValueType {
    int type = -1;         // a type declaration: record, class, object, interface, enumeration...
    NameKey builtin = 0;   // when type < 0: the built-in type's name ("longint")
    std::uint8_t depth = 0;
    char shape[4] = {};

    bool Known() const { return type >= 0 || builtin != 0; }
    bool Bare() const { return depth == 0; }
    // The type one pointer, array or class reference further in, or unknown
    // when the outermost form is not that.
    ValueType Inside(char form) const;
    ValueType Around(char form) const;
    bool operator==(const ValueType& other) const;
};

// A parameter of a routine (or of a property's index).
struct Param {
    enum Modifier : std::uint8_t { Value, Const, Var, Out, Constref };
    TypeRef type;
    Modifier modifier = Value;
    bool hasDefault = false;
};

// How an argument fits a parameter: not at all; perhaps (what decides it,
// an ancestor, is not in the tree); convertible (an integer to a float);
// of the same family (two integer types); exactly.
enum class Fit : std::uint8_t { No, Maybe, Convertible, Family, Exact };

// Whether the class (or object, or interface) a is b or descends from it:
// Exact, Convertible (an ancestor), No, or Maybe when its ancestors leave
// the tree before b is met.
using DescendsFrom = std::function<Fit(int a, int b)>;

// The fit of an argument of type argument to a parameter of type parameter;
// var and out parameters take only their own type. Both must be known.
Fit FitOf(const ValueType& argument, const ValueType& parameter, Param::Modifier modifier,
          const DescendsFrom& descends);

// A literal's type: 1, 1.5, 'text', 'c' (or #13), True, nil. A literal fits
// every type of its family, none exactly.
ValueType LiteralType(Builtin family);

}  // namespace site
