// Binding names as Free Pascal binds them: the scopes of a unit (its own
// declarations, then its uses' interfaces from the last to the first), of a
// routine (its locals and parameters, then the members of the type a method
// belongs to, then the routines around it), of a with statement; members
// through a value's type, its ancestors and the helpers in scope; overloads
// chosen by the count and the known types of the arguments. Whatever is in
// doubt (a type not known, two overloads that fit, a with of an unknown
// type) binds nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "xreftables.h"
#include "xreftypes.h"

namespace site {

// What a name names at the level of a unit: its own declarations, then its
// uses' interfaces, the last used first. A declaration, Ambiguous, or -1.
int UnitLevel(const Analysis& a, int module, const std::vector<UsesEntry>& uses, NameKey key);

// Where a type as written is resolved: a unit with its uses, and the type
// whose members a declaration belongs to (its nested types are in scope).
struct TypeScope {
    int module = 0;
    const std::vector<UsesEntry>* uses = nullptr;
    int owner = -1;
};

// What a member lookup finds: the member, or nothing (-1), or Ambiguous
// (two that could be meant, in a helper and the type, say).
int MemberOf(const Analysis& a, int type, NameKey key, int depth = 0);

// The methods of that name a type and its ancestors offer: those of the
// nearest type that has one, and farther ones as their overloads (all of
// them with implicitOverloads, as Free Pascal's own modes have it; only
// those marked overload in Delphi's), but where a nearer one has their
// parameters.
std::vector<int> TypeRoutines(const Analysis& a, int type, NameKey key, bool implicitOverloads);

// The overloads a name has in scope, nearest first: one routine held in
// place, or a list that outlives the binding (the tables' own, or one the
// binder keeps). Copied with what holds it, it allocates nothing.
class Candidates {
public:
    Candidates() = default;
    explicit Candidates(int one) : one_(one), size_(1) {}
    explicit Candidates(const std::vector<int>& list) : list_(list.data()), size_(list.size()) {}
    std::span<const int> View() const { return list_ ? std::span<const int>(list_, size_) : std::span<const int>(&one_, size_); }
    bool Empty() const { return size_ == 0; }
    std::size_t Size() const { return size_; }

private:
    const int* list_ = nullptr;
    int one_ = -1;
    std::size_t size_ = 0;
};

// The second pass's scopes and bindings over one reading's pieces: the
// walker says where scopes open and close and which pieces are expressions,
// the binder links what they name.
class Binder {
public:
    Binder(const Analysis& a, const ModuleReading& reading, std::size_t readingIndex,
           const std::vector<UsesEntry>& uses, std::vector<Note>& notes);

    // A routine's body: its declaration (its result and own name; -1 for a
    // nested routine), the type whose method it is (-1: none, or that of
    // the routine around it).
    void EnterRoutine(int routine, int methodOf);
    void LeaveRoutine();
    bool InRoutine() const { return !frames_.empty(); }
    // A name of the innermost routine: a parameter, a local variable or
    // constant (of a type as written), a local type or routine (typeless).
    void Local(std::size_t piece, const TypeRef& type = {});
    void LocalValue(std::size_t piece, const ValueType& type);
    // A with statement's expressions, each of a type perhaps unknown.
    void PushWith(const ValueType& type);
    void PopWiths(std::size_t count);
    std::size_t Withs() const { return withs_.size(); }

    // Links what the expression that starts at begin names; gives where it
    // ends (the first piece of no expression) and its type when asked.
    std::size_t Expression(std::size_t begin, ValueType* type = nullptr);
    // The same for an expression that is a statement: a routine named there
    // alone is called without arguments.
    std::size_t Statement(std::size_t begin);
    // Links a type as written that starts at begin (a name, a dotted name, a
    // specialisation); gives where it ends.
    std::size_t TypeName(std::size_t begin) { return TypeName(begin, nullptr); }
    // A type as written, resolved where the walker is.
    ValueType Resolve(const TypeRef& ref) const;
    // Links the piece to a declaration (not to one that only another
    // reading of its module makes).
    void LinkTo(std::size_t piece, int declaration);
    void LinkToFile(std::size_t piece, int file);
    // The unit a dotted name starting at i names (a uses unit or this one):
    // its file and the index of its last part.
    bool UnitAt(std::size_t i, int& file, std::size_t& last) const;
    // The member a method heading's name names: "procedure TFoo.Bar(...)".
    int TypeNamed(std::size_t piece) const;

private:
    struct LocalName {
        NameKey key = 0;
        ValueType type;
        bool result = false;  // the function's Result
    };
    struct Frame {
        std::vector<LocalName> names;
        int routine = -1;
        int methodOf = -1;
        std::size_t withs = 0;  // withs_ when it opened
    };
    struct With {
        ValueType type;
    };
    // What an expression's part is while it is read.
    struct Entity {
        enum class Kind { None, Unit, Type, Value, Routines } kind = Kind::None;
        int file = -1;  // Unit
        ValueType type;  // Type: itself; Value: the value's type
        int declaration = -1;
        Candidates candidates;  // Routines: the overloads in scope, nearest first
        ValueType owner;  // a member's: the type it was looked up on (a constructor's result)
        bool result = false;  // Value: the result of the routine being read (Result, its own name)
    };

    // The unqualified name at i, as the scopes in effect name it.
    Entity Lookup(std::size_t i) const;
    bool LookupInFrames(NameKey key, Entity& found) const;
    Entity Declared(int declaration) const;
    int UnitLevelOf(NameKey key) const;
    Entity MemberEntity(const Entity& of, NameKey key) const;
    const std::vector<int>& Overloads(NameKey key, int first) const;
    std::vector<int> UnitOverloads(NameKey key, int first) const;
    // TypeRoutines of the type for this reading's mode, kept.
    // Null when one of them may not be visible here.
    const std::vector<int>* RoutinesOf(int type, NameKey key) const;
    // Whether a member may be named where the binder is: yes, no, or not
    // known (an ancestry outside the tree, a helper's method).
    enum class Reach { Yes, No, Doubt };
    Reach Reaches(int member) const;
    // MemberOf, past the members not visible here to their ancestors'
    // (Ambiguous where that is in doubt).
    int VisibleMember(int type, NameKey key, int depth = 0) const;
    // The operand that starts at i and its postfixes; gives where it ends.
    std::size_t Operand(std::size_t i, Entity& entity);
    std::size_t Named(std::size_t i, Entity& entity, bool typeOnly);
    std::size_t Literal(std::size_t i, Entity& entity);
    std::size_t Parenthesised(std::size_t open, Entity& entity);
    std::size_t SkipTo(std::size_t i, char close) const;
    // name: the piece whose binding waits for what follows (a call's
    // arguments), or none. typeOnly: a type's name, no expression.
    std::size_t Postfix(std::size_t i, Entity& entity, std::size_t name, bool typeOnly);
    void Index(Entity& entity) const;
    std::size_t Arguments(std::size_t open, char close, std::vector<ValueType>* types);
    std::size_t Call(std::size_t open, std::size_t name, Entity& entity);
    ValueType ResultOf(int routine, const ValueType& owner) const;
    // counted: the arguments are those of a call (else: a name not called).
    int Choose(std::span<const int> candidates, std::span<const ValueType> arguments, bool counted) const;
    std::size_t GenericArguments(std::size_t open);
    std::size_t TypeName(std::size_t begin, Entity* type);
    std::size_t Inherited(std::size_t i, Entity& entity);
    void Settle(std::size_t name, Entity& entity, bool assigned);
    ValueType ValueOf(int declaration) const;
    int MethodType() const;
    // Whether methods overload their ancestors' without the directive.
    bool ImplicitOverloads() const;
    // What Self is in a method of the type: the type, or what a helper extends.
    ValueType SelfType(int methodOf) const;
    Fit Descends(int a, int b) const;

    const Analysis& a_;
    const PieceView view_;
    const int module_;
    const std::string& mode_;
    const std::size_t reading_;
    const std::vector<UsesEntry>& uses_;
    const std::vector<int>& read_;  // the files the reading reads: its unit's own
    std::vector<Note>& notes_;
    std::vector<Frame> frames_;
    std::vector<With> withs_;
    std::vector<ValueType> arguments_;  // the types of the arguments of the calls being read
    mutable KeyTable unitLevel_;  // the names UnitLevel was asked for, and its answers
    mutable std::unordered_map<NameKey, std::vector<int>> overloads_;  // Overloads' answers by name
    mutable std::unordered_map<NameKey, std::optional<std::vector<int>>> routinesOf_;  // RoutinesOf's, by type, name, method
    // The piece of a statement's first name, called alone ("Foo;",
    // "inherited Create;"), or none.
    std::size_t call_ = ~std::size_t{0};
    // Overloads may come from units outside the tree (one of the uses is
    // not in it, or System is not): a routine marked overload fits only
    // exactly.
    bool openWorld_ = false;
};

}  // namespace site
