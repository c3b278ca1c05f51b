/*
 * Turns names in Pascal source into declarations, in two stages. First each declaration's and
 * parameter's type is worked out from the shared tables, and helpers are filed under the type they
 * extend. A Binder, made for one reading, then uses those results to answer lookups from its
 * frames and withs, the unit level and the members of types. Its stacks must follow the source:
 * routines and withs are entered and left in the order they open and close. Answers travel as a
 * declaration index, -1 for nothing found, or Ambiguous for doubt, which ends a search instead of
 * letting a farther scope answer.
 */
#include "resolver.h"

#include <algorithm>

#include "workpool.h"

namespace site {
namespace {

// The scope points at the module's uses and does not copy them, so it holds good while the
// analysis and its modules stay in place.
TypeScope ScopeOf(const Analysis& a, int declaration)
{
    const int module = a.moduleOf[static_cast<std::size_t>(declaration)];
    return {module, &a.modules[static_cast<std::size_t>(module)].uses, a.ownerOf[static_cast<std::size_t>(declaration)]};
}

// Compares parameters as written, by modifier, name key, qualifier and shape, without resolving
// anything: a parameter typed by an alias differs from one typed by what the alias stands for.
// Lists of different lengths are unequal.
bool SameParams(const Analysis& a, int x, int y)
{
    const std::span<const Param> p = a.ParamsOf(x), q = a.ParamsOf(y);
    return std::equal(p.begin(), p.end(), q.begin(), q.end(), [](const Param& m, const Param& n) {
        return m.modifier == n.modifier && m.type.name == n.type.name && m.type.qualifier == n.type.qualifier &&
               m.type.depth == n.type.depth && std::equal(m.type.shape, m.type.shape + m.type.depth, n.type.shape);
    });
}

// Adds the routines of a farther scope that overload those found nearer:
// those marked overload (any, with implicit) whose parameters no nearer
// one has.
void AddOverloads(const Analysis& a, std::vector<int>& candidates, const std::vector<int>& farther,
                  bool implicit = false)
{
    // The test runs against candidates as they grow, so of two farther routines with the same
    // parameters the first one listed is kept and the second is dropped.
    for (const int routine : farther) {
        if (!implicit && !(a.flagsOf[static_cast<std::size_t>(routine)] & Analysis::Overloaded))
            continue;
        if (std::none_of(candidates.begin(), candidates.end(),
                         [&](int nearer) { return nearer == routine || SameParams(a, nearer, routine); }))
            candidates.push_back(routine);
    }
}

bool AnyOverloaded(const Analysis& a, const std::vector<int>& routines)
{
    return std::any_of(routines.begin(), routines.end(), [&](int routine) {
        return (a.flagsOf[static_cast<std::size_t>(routine)] & Analysis::Overloaded) != 0;
    });
}

// Whether key names one of the generic parameters of the type or a type around it.
bool IsGenericParameter(const Analysis& a, int owner, NameKey key)
{
    // Goes outward from owner itself through the types around it; the depth limit ends the walk
    // should the owners form a long chain.
    for (int depth = 0; owner >= 0 && depth < 16; ++depth, owner = a.ownerOf[static_cast<std::size_t>(owner)]) {
        const auto found = a.genericParamsOf.find(owner);
        if (found != a.genericParamsOf.end() &&
            std::find(found->second.begin(), found->second.end(), key) != found->second.end())
            return true;
    }
    return false;
}

// A type as written, resolved in a scope; unknown when its name is not
// found, or names no type.
ValueType ResolveType(const Analysis& a, const TypeRef& ref, const TypeScope& scope, int depth = 0);
// The type a type declaration stands for: itself, or what its alias is.
ValueType TypeOfDeclaration(const Analysis& a, int type, int depth = 0);

}  // namespace

int UnitLevel(const Analysis& a, int module, const std::vector<UsesEntry>& uses, NameKey key)
{
    const Module& unit = a.modules[static_cast<std::size_t>(module)];
    // Ambiguous is returned here as well: two own declarations in doubt still hide whatever the
    // uses export.
    if (const int own = unit.all.Find(key); own != -1)
        return own;
    // An include that was not found may hold a declaration of key, which would hide those of the
    // uses, so a name missing here cannot be looked for farther out.
    if (unit.incomplete)
        return Ambiguous;
    // The last unit listed wins; one that cannot be told among several of
    // its name may be the one that declares key.
    for (auto use = uses.rbegin(); use != uses.rend(); ++use) {
        // With "uses A, B" and key exported by both, B is met first and its declaration is
        // returned. An entry with no file and nothing tied is passed over without raising doubt.
        if (use->file >= 0) {
            if (const int found = a.modules[static_cast<std::size_t>(use->file)].exported.Find(key); found != -1)
                return found;
            continue;
        }
        for (const int other : use->tied)
            if (a.modules[static_cast<std::size_t>(other)].exported.Find(key) != -1)
                return Ambiguous;
    }
    return -1;
}

// Walks from the type up its first ancestors, collecting the lists found under key. The nearest
// list is taken whole; each farther one goes through AddOverloads, which drops those whose
// parameters a nearer routine already has.
std::vector<int> TypeRoutines(const Analysis& a, int type, NameKey key, bool implicitOverloads)
{
    std::vector<int> candidates;
    for (int depth = 0; type >= 0 && depth < 32; ++depth) {
        const TypeInfo* info = a.TypeOf(type);
        if (!info)
            break;
        if (const auto found = info->routines.find(key); found != info->routines.end()) {
            if (candidates.empty())
                candidates = found->second;
            else
                AddOverloads(a, candidates, found->second, implicitOverloads);
            // Without implicit overloads, a name that has no overload mark among the routines
            // gathered hides the same name in the ancestors. One marked routine is enough to keep
            // climbing.
            if (!implicitOverloads && !AnyOverloaded(a, candidates))
                break;
        }
        type = info->resolvedAncestors.empty() ? -1 : info->resolvedAncestors.front();
    }
    return candidates;
}

// Searches the type, then each ancestor depth first in the order named, and takes the first answer
// that is not -1. Visibility plays no part here; VisibleMember is the search that respects it. The
// depth limit also ends a circular ancestry.
int MemberOf(const Analysis& a, int type, NameKey key, int depth)
{
    if (type < 0 || depth > 32)
        return -1;
    const TypeInfo* info = a.TypeOf(type);
    if (!info)
        return -1;
    if (const int found = info->members.Find(key); found != -1)
        return found;  // Ambiguous too: an ancestor's is no better
    for (const int ancestor : info->resolvedAncestors)
        if (const int found = MemberOf(a, ancestor, key, depth + 1); found != -1)
            return found;
    return -1;
}

namespace {

// Calls ResolveType for an alias and is called back by it, each step adding one to depth. From
// depth 0 eight aliases in a row can be followed: the eighth is at depth 14 and its target at 16.
// A ninth alias passes the limit and gives an unknown type, which is also how a circular alias
// ends.
ValueType TypeOfDeclaration(const Analysis& a, int type, int depth)
{
    if (type < 0 || depth > 16)
        return {};
    switch (a.formOf[static_cast<std::size_t>(type)]) {
    case TypeForm::None:
    case TypeForm::Other:  // a range, a set, a string[n]: of a family not known, and no members
        return {};
    case TypeForm::Alias:
        // The alias's target is looked up where the alias is declared, not where it is used, since
        // the two places may have different uses.
        return ResolveType(a, a.typeRefOf[static_cast<std::size_t>(type)], ScopeOf(a, type), depth + 1);
    default: {
        ValueType itself;
        itself.type = type;
        return itself;
    }
    }
}

ValueType ResolveType(const Analysis& a, const TypeRef& ref, const TypeScope& scope, int depth)
{
    if (!ref.Known() || depth > 16)
        return {};
    int found = -1;
    if (ref.qualifier != 0) {
        const Module& own = a.modules[static_cast<std::size_t>(scope.module)];
        const UsesEntry* unit = nullptr;
        // The loop does not stop at the first match, so the last uses entry of that name is the
        // one kept.
        for (const UsesEntry& use : *scope.uses)
            if (use.key == ref.qualifier && use.file >= 0)
                unit = &use;
        // The unit's own name is tried before its uses and opens all its declarations; another
        // unit gives its exported ones. Failing both, the qualifier is read as a type, so that
        // Outer.Inner finds a nested type.
        if (own.isUnit && own.key == ref.qualifier)
            found = own.all.Find(ref.name);
        else if (unit)
            found = a.modules[static_cast<std::size_t>(unit->file)].exported.Find(ref.name);
        else if (const ValueType outer = ResolveType(a, TypeRef{ref.qualifier}, scope, depth + 1); outer.Bare())
            found = MemberOf(a, outer.type, ref.name);
    } else {
        // A generic parameter hides any declaration of the same name farther out, and what it
        // stands for is not known here, so the result is an unknown type.
        if (IsGenericParameter(a, scope.owner, ref.name))
            return {};
        // Nested types of the owner, its ancestors and the types around it come before the unit
        // level. An Ambiguous answer stops the loop and also keeps the unit level from being
        // asked.
        for (int owner = scope.owner; owner >= 0 && found == -1; owner = a.ownerOf[static_cast<std::size_t>(owner)])
            found = MemberOf(a, owner, ref.name);
        if (found == -1)
            found = UnitLevel(a, scope.module, *scope.uses, ref.name);
    }
    ValueType type;
    // A built-in type is the last resort: a declaration in the tree with the same name wins, and
    // an Ambiguous or qualified name does not fall back to it.
    if (found >= 0)
        type = TypeOfDeclaration(a, found, depth + 1);
    else if (found == -1 && ref.qualifier == 0 && BuiltinOf(ref.name) != Builtin::None)
        type.builtin = ref.name;
    // The shapes are applied from the last to the first, so shape[0] ends up outermost. With a
    // depth of 2, shape[1] goes around the named type and shape[0] around the result.
    for (int k = ref.depth - 1; k >= 0; --k)
        type = type.Around(ref.shape[k]);
    return type;
}

}  // namespace

// Needs the ancestors of types resolved beforehand, because MemberOf climbs them to find nested
// types. The tables filled here are what Binder later reads.
void Analysis::ResolveTypes()
{
    const std::size_t count = declarations.size();
    // Both tables get their full size before the work is shared out, so the slices write into
    // existing entries and nothing is reallocated under them.
    valueTypeOf.assign(count, ValueType{});
    paramTypes.assign(params.size(), ValueType{});
    constexpr std::size_t Slice = 4096;
    // The count is rounded up to whole slices: 10000 declarations make 3, the last covering 8192
    // to 9999. Slices need no order among themselves, since types are resolved from the references
    // as written and not from entries of valueTypeOf.
    pool.ForEach((count + Slice - 1) / Slice, [&](std::size_t slice) {
        for (std::size_t d = slice * Slice; d < std::min(count, (slice + 1) * Slice); ++d) {
            const int declaration = static_cast<int>(d);
            const TypeScope scope = ScopeOf(*this, declaration);
            // An enumeration's value has the enumeration as its type, a type declaration has what
            // it stands for, and anything else has the type written after it.
            if (enumerationOf[d] >= 0)
                valueTypeOf[d].type = enumerationOf[d];
            else if (formOf[d] != TypeForm::None)
                valueTypeOf[d] = TypeOfDeclaration(*this, declaration);
            else
                valueTypeOf[d] = ResolveType(*this, typeRefOf[d], scope);
            const ParamRange& range = paramsOf[d];
            for (std::uint32_t k = range.first; k < range.first + range.count; ++k)
                paramTypes[k] = ResolveType(*this, params[k].type, scope);
        }
    });
    // Each helper under the type it extends.
    for (std::size_t d = 0; d < count; ++d) {
        // This loop stays outside the pool because it inserts into maps shared by all
        // declarations. It also leaves each type's helpers listed in declaration order.
        if (!(flagsOf[d] & Helper))
            continue;
        const int helper = static_cast<int>(d);
        const ValueType extended = ResolveType(*this, typeRefOf[d], ScopeOf(*this, helper));
        if (!extended.Bare())
            continue;
        // Recorded whichever branch follows, as SelfType and Reaches recognise a helper by its
        // entry in extendedBy.
        extendedBy[helper] = extended;
        if (extended.type >= 0)
            helpersOfType[extended.type].push_back(helper);
        else if (extended.builtin != 0)
            helpersOfBuiltin[extended.builtin].push_back(helper);
    }
}

// The binder keeps references to the analysis, the reading's mode and file list, the uses and the
// notes, so all of these must outlive it.
Binder::Binder(const Analysis& a, const ModuleReading& reading, std::size_t readingIndex,
               const std::vector<UsesEntry>& uses, std::vector<Note>& notes)
    : a_(a), view_(reading.pieces, a.files), module_(reading.module), mode_(reading.mode), reading_(readingIndex),
      uses_(uses), read_(reading.read), notes_(notes)
{
    const NameKey system = KeyOf("system");
    // System itself is exempt, having no System to use. For any other module one uses entry
    // without a file is enough, as is a list that lacks System.
    openWorld_ = a.modules[static_cast<std::size_t>(module_)].key != system &&
                 (std::any_of(uses.begin(), uses.end(), [](const UsesEntry& use) { return use.file < 0; }) ||
                  std::none_of(uses.begin(), uses.end(), [&](const UsesEntry& use) { return use.key == system; }));
}

// Notes how many withs are open, so that lookups can tell the routine's own from those around it
// and LeaveRoutine can drop them. Result goes in as the first name; names are searched from the
// back, so a local of the same name takes precedence.
void Binder::EnterRoutine(int routine, int methodOf)
{
    Frame frame;
    frame.routine = routine;
    frame.methodOf = methodOf;
    frame.withs = withs_.size();
    // A function's result, under the name Result.
    if (routine >= 0 && a_.declarations[static_cast<std::size_t>(routine)].kind == DeclarationKind::Function)
        frame.names.push_back({KeyOf("result"), ValueOf(routine), true});
    frames_.push_back(std::move(frame));
}

void Binder::LeaveRoutine()
{
    if (frames_.empty())
        return;
    // Closes the withs still open since the routine was entered: with 2 noted and 5 open, 3 are
    // popped. Taking the smaller size keeps the unsigned subtraction from wrapping when fewer are
    // open than were noted.
    PopWiths(withs_.size() - std::min(withs_.size(), frames_.back().withs));
    frames_.pop_back();
}

void Binder::Local(std::size_t piece, const TypeRef& type)
{
    // The type is resolved before the name is added, so "Color: Color" still finds the type
    // outside. A local without a known type is added all the same, because it must hide outer
    // declarations of its name.
    LocalValue(piece, type.Known() ? Resolve(type) : ValueType{});
}

void Binder::LocalValue(std::size_t piece, const ValueType& type)
{
    if (!frames_.empty() && view_.IsWord(piece))
        frames_.back().names.push_back({view_.Key(piece), type});
}

void Binder::PushWith(const ValueType& type)
{
    withs_.push_back({type});
}

void Binder::PopWiths(std::size_t count)
{
    // A count larger than the stack empties it instead of wrapping around.
    withs_.resize(withs_.size() - std::min(count, withs_.size()));
}

ValueType Binder::Resolve(const TypeRef& ref) const
{
    // A type declared inside a routine is none the tree's.
    for (const Frame& frame : frames_)
        for (const LocalName& name : frame.names)
            if (name.key == ref.name && ref.qualifier == 0)
                return {};
    // The method's type serves as owner, which brings nested types of its class, and of that
    // class's ancestors, into scope.
    return ResolveType(a_, ref, {module_, &uses_, MethodType()});
}

ValueType Binder::ValueOf(int declaration) const
{
    if (declaration < 0)
        return {};
    const auto d = static_cast<std::size_t>(declaration);
    // A declaration with a literal's type recorded takes it in preference to its entry in
    // valueTypeOf.
    if (a_.literalOf[d] != Builtin::None)
        return LiteralType(a_.literalOf[d]);
    return a_.valueTypeOf[d];
}

int Binder::MethodType() const
{
    // A nested routine is entered with -1, so the search goes on outward to the method that
    // contains it.
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame)
        if (frame->methodOf >= 0)
            return frame->methodOf;
    return -1;
}

bool Binder::ImplicitOverloads() const
{
    // A module without a mode directive has an empty mode_ and so counts as one of Free Pascal's
    // own modes.
    return mode_ != "delphi" && mode_ != "delphiunicode";
}

ValueType Binder::SelfType(int methodOf) const
{
    if (const auto extended = a_.extendedBy.find(methodOf); extended != a_.extendedBy.end())
        return extended->second;
    ValueType self;
    self.type = methodOf;
    return self;
}

// Exact means reached along the first ancestors at any distance, not just the same type. A chain
// that runs out of known ancestors gives Maybe, so a missing parent is not taken as proof that the
// types are unrelated.
Fit Binder::Descends(int type, int ancestor) const
{
    for (int depth = 0; type >= 0 && depth < 32; ++depth) {
        if (type == ancestor)
            return Fit::Exact;
        const TypeInfo* info = a_.TypeOf(type);
        if (!info)
            return Fit::No;
        // Interfaces inherit from all they name.
        for (std::size_t k = 1; k < info->resolvedAncestors.size(); ++k)
            if (Descends(info->resolvedAncestors[k], ancestor) != Fit::No)
                return Fit::Convertible;
        // A parent outside the tree, or none written (TObject, perhaps not
        // in the tree either): not known.
        if (info->resolvedAncestors.empty())
            return Fit::Maybe;
        type = info->resolvedAncestors.empty() ? -1 : info->resolvedAncestors.front();
    }
    return Fit::No;
}

void Binder::LinkTo(std::size_t piece, int declaration)
{
    // Ambiguous is negative too, so a name in doubt gets no link.
    if (declaration < 0 || !view_.Has(piece) || !a_.VisibleIn(declaration, reading_))
        return;
    const Piece& p = view_.At(piece);
    if (p.kind == ekIdentifier)
        notes_.push_back({p.file, p.offset, p.length, {-1, declaration}});
}

void Binder::LinkToFile(std::size_t piece, int file)
{
    const Piece& p = view_.At(piece);
    if (p.kind == ekIdentifier)
        notes_.push_back({p.file, p.offset, p.length, {file, -1}});
}

bool Binder::UnitAt(std::size_t i, int& file, std::size_t& last) const
{
    const Module& module = a_.modules[static_cast<std::size_t>(module_)];
    NameKey name = 0;
    bool found = false;
    // Goes on after a match so that the longest unit name wins. For A.B.C with units A and A.B,
    // file is first A's with last at i, then A.B's with last at i + 2; A.B.C matches nothing and
    // changes neither.
    for (std::size_t j = i; view_.IsWord(j); j += 2) {
        name = j == i ? view_.Key(j) : Dotted(name, view_.Key(j));
        if (module.isUnit && name == module.key) {
            file = module_;
            last = j;
            found = true;
        }
        for (const UsesEntry& use : uses_)
            if (use.key == name && use.file >= 0) {
                file = use.file;
                last = j;
                found = true;
            }
        if (!view_.Sym(j + 1, '.'))
            break;
    }
    return found;
}

Binder::Entity Binder::Declared(int declaration) const
{
    Entity entity;
    // Any negative index gives an empty entity with declaration -1, so a caller that must tell
    // Ambiguous from not found has to test for it first.
    if (declaration < 0)
        return entity;
    entity.declaration = declaration;
    if (a_.formOf[static_cast<std::size_t>(declaration)] != TypeForm::None) {
        entity.kind = Entity::Kind::Type;
        entity.type = a_.valueTypeOf[static_cast<std::size_t>(declaration)];
    } else if (a_.IsRoutine(declaration)) {
        entity.kind = Entity::Kind::Routines;
        // Holds this one routine for now; Lookup and MemberEntity put the full list of overloads
        // in its place.
        entity.candidates = Candidates(declaration);
    } else {
        entity.kind = Entity::Kind::Value;
        entity.type = ValueOf(declaration);
    }
    return entity;
}

// The frames' names, innermost first: each routine's withs, its locals, the
// members of the type its method belongs to. A with of a type not known
// hides everything outside it.
bool Binder::LookupInFrames(NameKey key, Entity& found) const
{
    const auto inWith = [&](const With& with) {
        // Returning true with found left empty ends the whole lookup: the name may be a member of
        // the unknown type, so a match farther out could be wrong.
        if (!with.type.Known())
            return true;  // found nothing, for sure of nothing
        Entity of;
        of.kind = Entity::Kind::Value;
        of.type = with.type;
        found = MemberEntity(of, key);
        return found.kind != Entity::Kind::None || found.declaration == Ambiguous;
    };
    std::size_t withEnd = withs_.size();
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
        // Splits the one stack of withs by frame. With 3 open and the inner frame entered at 2,
        // the third with is tried, then the inner routine's names, and the first two when the
        // outer frame's turn comes.
        for (std::size_t w = withEnd; w > frame->withs; --w)
            if (inWith(withs_[w - 1]))
                return true;
        withEnd = frame->withs;
        for (auto name = frame->names.rbegin(); name != frame->names.rend(); ++name)
            if (name->key == key) {
                found.kind = Entity::Kind::Value;
                found.type = name->type;
                found.result = name->result;
                if (name->result)
                    found.declaration = frame->routine;
                return true;
            }
        if (frame->methodOf >= 0) {
            // A helper's own members, then those of the type it extends.
            Entity of;
            of.kind = Entity::Kind::Value;
            of.type.type = frame->methodOf;
            found = MemberEntity(of, key);
            // The extended type is asked when the helper gave nothing at all; an Ambiguous answer
            // from the helper stands.
            if (found.kind == Entity::Kind::None && found.declaration != Ambiguous &&
                a_.extendedBy.contains(frame->methodOf)) {
                of.type = SelfType(frame->methodOf);
                found = MemberEntity(of, key);
            }
            if (found.kind != Entity::Kind::None || found.declaration == Ambiguous)
                return true;
        }
    }
    // What remains are withs opened outside any routine, or all of them when no frame is open.
    for (std::size_t w = withEnd; w > 0; --w)
        if (inWith(withs_[w - 1]))
            return true;
    return false;
}

Binder::Entity Binder::Lookup(std::size_t i) const
{
    const NameKey key = view_.Key(i);
    Entity found;
    // True may come with an empty entity, which means the name is in doubt, and no later scope may
    // be tried.
    if (LookupInFrames(key, found))
        return found;
    // Tested after the frames, so a parameter or local named Self comes first.
    if (key == KeyOf("self") && MethodType() >= 0) {
        found.kind = Entity::Kind::Value;
        found.type = SelfType(MethodType());
        return found;
    }
    int file = -1;
    std::size_t last = 0;
    // A unit's name counts as such here when a dot follows it; otherwise the name goes on to the
    // unit-level search.
    if (UnitAt(i, file, last) && view_.Sym(last + 1, '.')) {
        found.kind = Entity::Kind::Unit;
        found.file = file;
        return found;
    }
    const int declaration = UnitLevelOf(key);
    if (declaration == Ambiguous)
        return found;
    if (declaration < 0) {
        if (BuiltinOf(key) != Builtin::None) {  // a built-in type the tree does not declare
            found.kind = Entity::Kind::Type;
            found.type.builtin = key;
        }
        return found;
    }
    found = Declared(declaration);
    if (found.kind == Entity::Kind::Routines)
        found.candidates = Candidates(Overloads(key, declaration));
    return found;
}

// A reading asks for the same names again and again: each answer is kept,
// shifted past the table's -1 for "not asked yet".
int Binder::UnitLevelOf(NameKey key) const
{
    // Adding 1 - Ambiguous stores Ambiguous as 1 and each other answer as something higher, so a
    // value of 0 or more from the table is a kept answer.
    constexpr int Shift = 1 - Ambiguous;
    if (const int known = unitLevel_.Find(key); known >= 0)
        return known - Shift;
    const int declaration = UnitLevel(a_, module_, uses_, key);
    unitLevel_.Insert(key, declaration + Shift);
    return declaration;
}

// The routines of a unit-level name: those of the unit that declares the
// first, then their overloads in the units used before it.
const std::vector<int>& Binder::Overloads(NameKey key, int first) const
{
    // The list is built once per name and then left unchanged. An unordered_map keeps its elements
    // in place as it grows, so the Candidates that point into these lists stay valid as long as
    // the binder.
    const auto [kept, added] = overloads_.try_emplace(key);
    if (added)
        kept->second = UnitOverloads(key, first);
    return kept->second;
}

const std::vector<int>* Binder::RoutinesOf(int type, NameKey key) const
{
    // The method's type is part of the key because Reaches depends on it: the same name on the
    // same type can offer different routines inside and outside the class.
    const NameKey where = Dotted(Dotted(static_cast<NameKey>(type), key), static_cast<NameKey>(MethodType()));
    const auto [kept, added] = routinesOf_.try_emplace(where);
    if (added) {
        std::vector<int> routines = TypeRoutines(a_, type, key, ImplicitOverloads());
        bool doubt = false;
        std::erase_if(routines, [&](int routine) {
            const Reach reach = Reaches(routine);
            doubt = doubt || reach == Reach::Doubt;
            return reach == Reach::No;
        });
        // In doubt the entry is kept without a value, so later requests get null at once and do
        // not repeat the search.
        if (!doubt)
            kept->second = std::move(routines);
    }
    return kept->second ? &*kept->second : nullptr;
}

Binder::Reach Binder::Reaches(int member) const
{
    const Visibility visibility = a_.VisibilityOf(member);
    if (visibility == Visibility::Public)
        return Reach::Yes;
    // The binary search relies on read_ being sorted. A member counts as the unit's own when its
    // file is one of those the reading took in, include files among them.
    const bool ownUnit =
        std::binary_search(read_.begin(), read_.end(), a_.declarations[static_cast<std::size_t>(member)].file);
    const int owner = a_.ownerOf[static_cast<std::size_t>(member)];
    const int from = MethodType();
    if (visibility == Visibility::Private)
        return ownUnit ? Reach::Yes : Reach::No;
    if (from == owner)
        return Reach::Yes;
    if (from >= 0 && a_.extendedBy.contains(from))
        return ownUnit && visibility == Visibility::Protected ? Reach::Yes : Reach::Doubt;  // a helper's method
    if (visibility == Visibility::StrictPrivate)
        return ownUnit ? Reach::Doubt : Reach::No;  // a nested type's method, perhaps
    if (visibility == Visibility::Protected && ownUnit)
        return Reach::Yes;
    // For a protected member of TBase in another unit, a method of TChild climbs from TChild to
    // TBase and gets Yes, while a plain routine has no type to start from and gets No.
    const Fit descends = from >= 0 ? Descends(from, owner) : Fit::No;
    return descends == Fit::Exact ? Reach::Yes : descends == Fit::No ? Reach::No : Reach::Doubt;
}

int Binder::VisibleMember(int type, NameKey key, int depth) const
{
    if (type < 0 || depth > 32)
        return -1;
    const TypeInfo* info = a_.TypeOf(type);
    if (!info)
        return -1;
    if (const int found = info->members.Find(key); found != -1) {
        if (found == Ambiguous)
            return found;  // an ancestor's is no better
        const Reach reach = Reaches(found);
        // A member in doubt is reported as Ambiguous, since it may or may not hide an ancestor's.
        // One that is surely out of reach falls through to the ancestors, so a private name in
        // another unit does not block a public one above it.
        if (reach != Reach::No)
            return reach == Reach::Yes ? found : Ambiguous;
    }
    for (const int ancestor : info->resolvedAncestors)
        if (const int found = VisibleMember(ancestor, key, depth + 1); found != -1)
            return found;
    return -1;
}

std::vector<int> Binder::UnitOverloads(NameKey key, int first) const
{
    const int owner = a_.moduleOf[static_cast<std::size_t>(first)];
    const Module& unit = a_.modules[static_cast<std::size_t>(owner)];
    // Within the module all its routines count, implementation ones included; from another unit
    // just the exported ones do.
    const auto& table = owner == module_ ? unit.routines : unit.exportedRoutines;
    const auto own = table.find(key);
    std::vector<int> candidates = own != table.end() ? own->second : std::vector<int>{first};
    // A routine without the overload mark hides those of the same name in farther units, so the
    // search ends with it.
    if (!AnyOverloaded(a_, candidates))
        return candidates;
    for (auto use = uses_.rbegin(); use != uses_.rend(); ++use) {
        if (use->file < 0 || use->file == owner)
            continue;
        const Module& other = a_.modules[static_cast<std::size_t>(use->file)];
        const int there = other.exported.Find(key);
        if (there >= 0 && !a_.IsRoutine(there))
            break;  // a name that is no routine hides the rest
        // Across units the mark is required whatever the mode, as the implicit parameter keeps its
        // default of false.
        if (const auto more = other.exportedRoutines.find(key); more != other.exportedRoutines.end())
            AddOverloads(a_, candidates, more->second);
    }
    return candidates;
}

// A member of what an expression's part is: a unit's declaration, a type's
// or a value's member (through a class reference, and a pointer to a record
// in Delphi's mode), its helpers' members among them. Two that could be
// meant make it nothing.
Binder::Entity Binder::MemberEntity(const Entity& of, NameKey key) const
{
    if (of.kind == Entity::Kind::Unit) {
        const Module& unit = a_.modules[static_cast<std::size_t>(of.file)];
        // The module's own name opens its private declarations as well, while a used unit shows
        // what it exports.
        Entity found = Declared((of.file == module_ ? unit.all : unit.exported).Find(key));
        if (found.kind == Entity::Kind::Routines) {
            const auto& table = of.file == module_ ? unit.routines : unit.exportedRoutines;
            if (const auto routines = table.find(key); routines != table.end())
                found.candidates = Candidates(routines->second);
        }
        return found;
    }
    if (of.kind != Entity::Kind::Type && of.kind != Entity::Kind::Value)
        return {};
    ValueType type = of.type;
    if (!type.Bare() && type.shape[0] == 'c')
        type = type.Inside('c');
    else if (!type.Bare() && type.shape[0] == 'p' && (mode_ == "delphi" || mode_ == "delphiunicode"))
        type = type.Inside('p');
    if (!type.Bare() || !type.Known())
        return {};
    std::vector<int> found;
    const auto consider = [&](int member) {
        // Ambiguous is collected like a member, and a member reached by two ways is counted once.
        if (member != -1 && std::find(found.begin(), found.end(), member) == found.end())
            found.push_back(member);
    };
    // The helpers in scope: of this module and of the units it uses.
    const auto helped = [&](const std::vector<int>& helpers) {
        bool any = false;
        for (const int helper : helpers) {
            const int unit = a_.moduleOf[static_cast<std::size_t>(helper)];
            if (unit == module_ || std::any_of(uses_.begin(), uses_.end(), [&](const UsesEntry& u) { return u.file == unit; })) {
                // True tells that a helper is in scope even if it lacks the name; the caller then
                // stops climbing, so helpers of farther ancestors are not considered.
                consider(VisibleMember(helper, key));
                any = true;
            }
        }
        return any;
    };
    if (type.type >= 0) {
        // The helpers of the type, or else of its nearest ancestor that has some.
        int helpedType = type.type;
        for (int depth = 0; helpedType >= 0 && depth < 32; ++depth) {
            if (const auto h = a_.helpersOfType.find(helpedType); h != a_.helpersOfType.end() && helped(h->second))
                break;
            const TypeInfo* info = a_.TypeOf(helpedType);
            helpedType = info && !info->resolvedAncestors.empty() ? info->resolvedAncestors.front() : -1;
        }
        consider(VisibleMember(type.type, key));
    } else if (const auto h = a_.helpersOfBuiltin.find(type.builtin); h != a_.helpersOfBuiltin.end()) {
        helped(h->second);
    }
    // If a helper offers member 12 and the type itself member 40, found has two entries and the
    // answer is an empty entity marked Ambiguous. With no entry it carries -1, which lets
    // LookupInFrames go on outward.
    if (found.size() != 1 || found.front() < 0) {
        Entity doubt;
        doubt.declaration = found.empty() ? -1 : Ambiguous;
        return doubt;
    }
    Entity member = Declared(found.front());
    if (member.kind == Entity::Kind::Routines) {
        // Overloads are gathered from the type that declares the member, which may be a helper or
        // an ancestor, and not from the type the lookup began with.
        const int owner = a_.ownerOf[static_cast<std::size_t>(found.front())];
        const std::vector<int>* routines = RoutinesOf(owner >= 0 ? owner : type.type, key);
        if (!routines) {
            Entity doubt;
            doubt.declaration = Ambiguous;
            return doubt;
        }
        member.candidates = routines->empty() ? Candidates(found.front()) : Candidates(*routines);
        member.owner = type;
    }
    return member;
}

int Binder::TypeNamed(std::size_t piece) const
{
    const Entity entity = Lookup(piece);
    // A built-in type also gives -1, since it has no declaration in the tree to return.
    return entity.kind == Entity::Kind::Type && entity.type.Bare() ? entity.type.type : -1;
}

}  // namespace site
