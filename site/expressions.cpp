// The binder's reading of expressions: operands and their postfixes (".",
// "^", "[...]", "(...)", generic arguments), operators, calls with their
// arguments, each name bound as the scopes in effect bind it.
#include <algorithm>
#include <array>

#include "resolver.h"

namespace site {
namespace {

constexpr std::size_t NoName = ~std::size_t{0};

bool IsOperatorWord(NameKey key)
{
    static const std::array<NameKey, 10> words = {KeyOf("and"), KeyOf("or"),  KeyOf("xor"), KeyOf("div"),
                                                  KeyOf("mod"), KeyOf("shl"), KeyOf("shr"), KeyOf("in"),
                                                  KeyOf("is"),  KeyOf("as")};
    return std::find(words.begin(), words.end(), key) != words.end();
}

// The pieces of the binary operator at i: 0 when there is none.
std::size_t OperatorAt(const PieceView& view, std::size_t i)
{
    if (!view.Has(i))
        return 0;
    const Piece& piece = view.At(i);
    if (piece.kind == ekSymbol) {
        switch (piece.symbol) {
        case '<':
            return view.Sym(i + 1, '=') || view.Sym(i + 1, '>') ? 2 : 1;
        case '>':
            return view.Sym(i + 1, '=') || view.Sym(i + 1, '<') ? 2 : 1;
        case '*':
            return view.Sym(i + 1, '*') ? 2 : 1;
        case '+': case '-': case '/': case '=': case RangeSymbol:
            return 1;
        default:
            return 0;
        }
    }
    return view.IsWord(i) && IsOperatorWord(piece.name) ? 1 : 0;
}

}  // namespace

std::size_t Binder::Expression(std::size_t begin, ValueType* type)
{
    std::size_t i = begin;
    bool single = true;
    ValueType result;
    for (bool first = true;; first = false) {
        Entity entity;
        const std::size_t next = Operand(i, entity);
        if (next == i)
            break;
        if (first)
            result = entity.kind == Entity::Kind::Value ? entity.type : ValueType{};
        i = next;
        const std::size_t op = OperatorAt(view_, i);
        if (op == 0)
            break;
        // "X as T" is of type T; "X is T" names T.
        if (view_.IsWord(i) && (view_.Key(i) == KeyOf("as") || view_.Key(i) == KeyOf("is"))) {
            const bool as = view_.Key(i) == KeyOf("as");
            Entity target;
            i = TypeName(i + 1, &target);
            result = as && single && target.kind == Entity::Kind::Type ? target.type : ValueType{};
            if (OperatorAt(view_, i) == 0)
                break;
            single = false;
            i += OperatorAt(view_, i);
            continue;
        }
        single = false;
        i += op;
    }
    if (type)
        *type = single ? result : ValueType{};
    return i;
}

std::size_t Binder::Statement(std::size_t begin)
{
    call_ = view_.IsName(begin) ? begin : ~std::size_t{0};
    const std::size_t end = Expression(begin);
    call_ = ~std::size_t{0};
    return end;
}

std::size_t Binder::Operand(std::size_t i, Entity& entity)
{
    if (!view_.Has(i))
        return i;
    const Piece& piece = view_.At(i);
    const NameKey key = piece.name;
    if (view_.Sym(i, '-') || view_.Sym(i, '+') || (view_.IsWord(i) && key == KeyOf("not"))) {
        const std::size_t end = Operand(i + 1, entity);
        if (!(view_.Sym(i, '-') || view_.Sym(i, '+')) || entity.kind != Entity::Kind::Value)
            entity = {};
        return end;
    }
    if (view_.Sym(i, '@')) {
        const std::size_t end = Operand(i + 1, entity);
        const ValueType pointer = entity.kind == Entity::Kind::Value ? entity.type.Around('p') : ValueType{};
        entity = {};
        entity.kind = Entity::Kind::Value;
        entity.type = pointer;
        return end;
    }
    if (view_.Sym(i, '('))
        return Parenthesised(i, entity);
    if (view_.Sym(i, '[')) {
        entity = {};
        return Arguments(i, ']', nullptr);
    }
    if (piece.kind == ekString || piece.kind == ekNumber)
        return Literal(i, entity);
    if (view_.Is(i, cInherited))
        return Inherited(i, entity);
    if (view_.IsWord(i) && key == KeyOf("nil")) {
        entity.kind = Entity::Kind::Value;
        entity.type = LiteralType(Builtin::Pointer);
        return i + 1;
    }
    if (view_.Is(i, cSpecialize) && view_.IsName(i + 1))
        ++i;
    if (!view_.IsName(i) && !view_.Is(i, cString))
        return i;
    return Named(i, entity, false);
}

// A name and what follows it: a unit's dotted name, or a declaration.
std::size_t Binder::Named(std::size_t i, Entity& entity, bool typeOnly)
{
    if (view_.Is(i, cString)) {
        entity = {};
        entity.kind = Entity::Kind::Type;
        entity.type.builtin = KeyOf("string");
        return Postfix(i + 1, entity, NoName, typeOnly);
    }
    // A member of what was not understood names nothing for sure.
    if (i > 0 && view_.Sym(i - 1, '.')) {
        entity = {};
        return Postfix(i + 1, entity, NoName, typeOnly);
    }
    entity = Lookup(i);
    if (entity.kind == Entity::Kind::Unit) {
        int file = -1;
        std::size_t last = i;
        UnitAt(i, file, last);
        for (std::size_t j = i; j <= last; j += 2)
            LinkToFile(j, file);
        return Postfix(last + 1, entity, NoName, typeOnly);
    }
    if (entity.kind == Entity::Kind::None && !entity.result) {
        const NameKey key = view_.Key(i);
        if (entity.declaration != Ambiguous && (key == KeyOf("true") || key == KeyOf("false"))) {
            entity.kind = Entity::Kind::Value;
            entity.type = LiteralType(Builtin::Boolean);
        }
    }
    return Postfix(i + 1, entity, i, typeOnly);
}

std::size_t Binder::Literal(std::size_t i, Entity& entity)
{
    entity = {};
    entity.kind = Entity::Kind::Value;
    if (view_.At(i).kind == ekNumber) {
        const std::string_view text = view_.Text(i);
        const bool real = !text.starts_with('$') && !text.starts_with('%') && !text.starts_with('&') &&
                          text.find_first_of(".eE") != std::string_view::npos;
        entity.type = LiteralType(real ? Builtin::Float : Builtin::Integer);
        return i + 1;
    }
    // 'a', #13: a character; 'ab', 'a'#13: a string.
    std::size_t end = i;
    std::size_t characters = 0;
    for (; view_.Has(end) && view_.At(end).kind == ekString; ++end) {
        const std::string_view text = view_.Text(end);
        characters += text.starts_with('#') ? 1 : text.size() == 3 || text == "''''" ? 1 : 2;
    }
    entity.type = LiteralType(characters == 1 ? Builtin::Char : Builtin::String);
    return Postfix(end, entity, NoName, false);
}

// "(" an expression ")", or a record's or an array's constant.
std::size_t Binder::Parenthesised(std::size_t open, Entity& entity)
{
    entity = {};
    if (view_.IsName(open + 1) && view_.Sym(open + 2, ':')) {
        // (X: 1; Y: 2): the names are the record's fields, the values expressions.
        std::size_t i = open + 1;
        while (view_.IsName(i) && view_.Sym(i + 1, ':')) {
            i = Expression(i + 2);
            if (view_.Sym(i, ';'))
                ++i;
        }
        return view_.Sym(i, ')') ? i + 1 : SkipTo(i, ')');
    }
    ValueType type;
    std::size_t i = Expression(open + 1, &type);
    if (view_.Sym(i, ',')) {
        type = {};
        i = Arguments(open, ')', nullptr);
    } else {
        i = view_.Sym(i, ')') ? i + 1 : SkipTo(i, ')');
    }
    entity.kind = Entity::Kind::Value;
    entity.type = type;
    return Postfix(i, entity, NoName, false);
}

// Past the close that balances what is open at i (nothing is linked).
std::size_t Binder::SkipTo(std::size_t i, char close) const
{
    int depth = 0;
    for (; view_.Has(i); ++i) {
        if (view_.Sym(i, '(') || view_.Sym(i, '['))
            ++depth;
        else if ((view_.Sym(i, ')') || view_.Sym(i, ']')) && depth-- == 0)
            return view_.Sym(i, close) ? i + 1 : i;
        else if (depth == 0 && (view_.Sym(i, ';') || view_.Is(i, cEnd) || view_.Is(i, cBegin)))
            return i;
    }
    return i;
}

std::size_t Binder::Postfix(std::size_t i, Entity& entity, std::size_t name, bool typeOnly)
{
    bool settled = name == NoName;
    while (true) {
        if (!settled && view_.Sym(i, '<') && entity.kind == Entity::Kind::Type && entity.declaration >= 0 &&
            a_.arityOf[static_cast<std::size_t>(entity.declaration)] > 0) {
            i = GenericArguments(i);
            continue;
        }
        if (!typeOnly && view_.Sym(i, '(')) {
            if (!settled) {
                i = Call(i, name, entity);
                settled = true;
            } else {
                i = Arguments(i, ')', nullptr);
                entity = {};
            }
            continue;
        }
        if (!settled) {
            Settle(name, entity, view_.Assign(i));
            settled = true;
        }
        if (view_.Sym(i, '.') && view_.IsWord(i + 1)) {
            entity = MemberEntity(entity, view_.Key(i + 1));
            name = i + 1;
            settled = false;
            i += 2;
            continue;
        }
        if (typeOnly)
            return i;
        if (view_.Sym(i, '^')) {
            const ValueType inside = entity.kind == Entity::Kind::Value ? entity.type.Inside('p') : ValueType{};
            entity = {};
            entity.kind = Entity::Kind::Value;
            entity.type = inside;
            ++i;
            continue;
        }
        if (view_.Sym(i, '[')) {
            i = Arguments(i, ']', nullptr);
            Index(entity);
            continue;
        }
        return i;
    }
}

// What A[i] is: an array's element, a pointer's target, the default array
// property of a class or record, a string's character.
void Binder::Index(Entity& entity) const
{
    const ValueType type = entity.kind == Entity::Kind::Value ? entity.type : ValueType{};
    // An array property's index gives the property's own type.
    const bool indexed = entity.kind == Entity::Kind::Value && entity.declaration >= 0 &&
                         a_.declarations[static_cast<std::size_t>(entity.declaration)].kind == DeclarationKind::Property &&
                         a_.paramsOf[static_cast<std::size_t>(entity.declaration)].count > 0;
    entity = {};
    entity.kind = Entity::Kind::Value;
    if (indexed) {
        entity.type = type;
        return;
    }
    if (!type.Bare()) {
        entity.type = type.shape[0] == 'a' || type.shape[0] == 'p' ? type.Inside(type.shape[0]) : ValueType{};
        return;
    }
    if (BuiltinOf(type.builtin) == Builtin::String) {
        entity.type.builtin = KeyOf("char");
        return;
    }
    for (int t = type.type, depth = 0; t >= 0 && depth < 32; ++depth) {
        const TypeInfo* info = a_.TypeOf(t);
        if (!info)
            break;
        if (info->defaultProperty >= 0) {
            entity.type = ValueOf(info->defaultProperty);
            return;
        }
        t = info->resolvedAncestors.empty() ? -1 : info->resolvedAncestors.front();
    }
}

std::size_t Binder::Arguments(std::size_t open, char close, std::vector<ValueType>* types)
{
    const std::size_t base = types ? types->size() : 0;
    std::size_t i = open + 1;
    if (view_.Sym(i, close))
        return i + 1;
    while (view_.Has(i)) {
        ValueType type;
        const std::size_t end = Expression(i, &type);
        if (types)
            types->push_back(type);
        i = end;
        while (view_.Sym(i, ':'))  // WriteLn(X:10:2)
            i = Expression(i + 1);
        if (view_.Sym(i, ',')) {
            ++i;
            continue;
        }
        if (view_.Sym(i, close))
            return i + 1;
        if (types)
            types->resize(base);  // not understood: the count is not known either
        return SkipTo(i, close);
    }
    return i;
}

std::size_t Binder::GenericArguments(std::size_t open)
{
    std::size_t i = open + 1;
    while (view_.Has(i) && !view_.Sym(i, '>')) {
        const std::size_t end = TypeName(i);
        i = end == i ? i + 1 : end;
        if (view_.Sym(i, ','))
            ++i;
        else if (!view_.Sym(i, '>'))
            break;
    }
    return view_.Sym(i, '>') ? i + 1 : i;
}

std::size_t Binder::TypeName(std::size_t begin, Entity* type)
{
    Entity entity;
    std::size_t i = begin;
    if (view_.Is(i, cSpecialize) && view_.IsName(i + 1))
        ++i;
    if (view_.IsName(i) || view_.Is(i, cString))
        i = Named(i, entity, true);
    if (type)
        *type = entity;
    return i;
}

std::size_t Binder::Call(std::size_t open, std::size_t name, Entity& entity)
{
    // The arguments' types on a stack the calls among them share, each
    // taking its own off again.
    const std::size_t base = arguments_.size();
    const std::size_t end = Arguments(open, ')', &arguments_);
    const std::span<const ValueType> arguments(arguments_.data() + base, arguments_.size() - base);
    const bool counted = !arguments.empty() || view_.Sym(open + 1, ')');
    Entity result;
    result.kind = Entity::Kind::Value;
    switch (entity.kind) {
    case Entity::Kind::Routines:
        if (const int chosen = counted || entity.candidates.Size() == 1
                                   ? Choose(entity.candidates.View(), arguments, counted)
                                   : -1;
            chosen >= 0) {
            LinkTo(name, chosen);
            result.type = ResultOf(chosen, entity.owner);
        }
        break;
    case Entity::Kind::Type:  // a typecast
        LinkTo(name, entity.declaration);
        result.type = entity.type;
        break;
    case Entity::Kind::Value:  // a procedural variable called
        if (!entity.result)
            LinkTo(name, entity.declaration);
        break;
    default:
        break;
    }
    arguments_.resize(base);
    entity = result;
    return end;
}

// What calling the routine gives: its result, or for a constructor called
// on a class, that class.
ValueType Binder::ResultOf(int routine, const ValueType& owner) const
{
    if (a_.declarations[static_cast<std::size_t>(routine)].kind == DeclarationKind::Constructor && owner.Known())
        return owner.Bare() ? owner : owner.Inside('c');
    return ValueOf(routine);
}

void Binder::Settle(std::size_t name, Entity& entity, bool assigned)
{
    switch (entity.kind) {
    case Entity::Kind::Routines: {
        // A function's own name assigned: its result.
        if (assigned)
            for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame)
                if (frame->routine >= 0 && std::ranges::find(entity.candidates.View(), frame->routine) !=
                                               entity.candidates.View().end()) {
                    LinkTo(name, frame->routine);
                    entity.kind = Entity::Kind::Value;
                    entity.type = ValueOf(frame->routine);
                    return;
                }
        // Called alone, as a statement or after inherited: without arguments.
        const bool called = name == call_ && !view_.Sym(name + 1, '.');
        const int chosen = Choose(entity.candidates.View(), {}, called);
        LinkTo(name, chosen);
        const ValueType owner = entity.owner;
        entity = {};
        if (chosen >= 0) {
            entity.kind = Entity::Kind::Value;
            entity.type = ResultOf(chosen, owner);
        }
        return;
    }
    case Entity::Kind::Value:
        if (!entity.result || assigned)
            LinkTo(name, entity.declaration);
        return;
    case Entity::Kind::Type:
        LinkTo(name, entity.declaration);
        return;
    default:
        return;
    }
}

// Of the overloads in scope, the one the arguments fit: by count (defaults
// counted), then by the types known. One that fits every argument at least
// as well as each other one, and one of them better, is chosen; else none.
int Binder::Choose(std::span<const int> candidates, std::span<const ValueType> arguments, bool counted) const
{
    // A name that has one routine in scope names it, called as it may be
    // (but with a count of arguments it cannot take: an overload outside
    // the tree, an ancestor's, is meant).
    const bool exactly = openWorld_ && std::any_of(candidates.begin(), candidates.end(), [&](int r) {
        return a_.ownerOf[static_cast<std::size_t>(r)] < 0 && (a_.flagsOf[static_cast<std::size_t>(r)] & Analysis::Overloaded);
    });
    if (candidates.size() == 1 && !(exactly && counted)) {
        const auto& range = a_.paramsOf[static_cast<std::size_t>(candidates.front())];
        const bool fits = arguments.size() >= range.required && arguments.size() <= range.count;
        return fits || !counted ? candidates.front() : -1;
    }
    // The candidates the arguments fit, and how well at each argument (Maybe
    // where a type is not known), a row of arguments.size() per candidate.
    const std::size_t n = arguments.size();
    std::vector<int> fitting;
    std::vector<Fit> fits;
    for (const int routine : candidates) {
        const std::span<const Param> params = a_.ParamsOf(routine);
        const std::span<const ValueType> types = a_.ParamTypesOf(routine);
        const auto& range = a_.paramsOf[static_cast<std::size_t>(routine)];
        if (n < range.required || n > params.size())
            continue;
        const std::size_t row = fits.size();
        bool all = true;
        for (std::size_t k = 0; k < n && all; ++k) {
            Fit fit = Fit::Maybe;
            if (arguments[k].Known() && types[k].Known())
                fit = FitOf(arguments[k], types[k], params[k].modifier, [this](int x, int y) { return Descends(x, y); });
            all = fit != Fit::No;
            fits.push_back(fit);
        }
        // Where overloads may come from outside the tree, only an exact fit is sure.
        if (all && exactly)
            all = std::all_of(fits.begin() + static_cast<std::ptrdiff_t>(row), fits.end(),
                              [](Fit f) { return f == Fit::Exact; });
        if (all)
            fitting.push_back(routine);
        else
            fits.resize(row);
    }
    if (fitting.size() == 1)
        return fitting.front();
    // One better than every other: at least as good at each argument (and
    // the same parameter type where the argument's type is not known).
    const auto better = [&](std::size_t c, std::size_t o) {
        const std::span<const ValueType> cTypes = a_.ParamTypesOf(fitting[c]), oTypes = a_.ParamTypesOf(fitting[o]);
        bool strictly = false;
        for (std::size_t k = 0; k < n; ++k) {
            const Fit cf = fits[c * n + k], of = fits[o * n + k];
            const bool unknown = cf == Fit::Maybe || of == Fit::Maybe;
            if (unknown ? !(cTypes[k] == oTypes[k] && cTypes[k].Known()) : cf < of)
                return false;
            strictly = strictly || (!unknown && cf > of);
        }
        return strictly;
    };
    for (std::size_t c = 0; c < fitting.size(); ++c) {
        bool best = true;
        for (std::size_t o = 0; o < fitting.size() && best; ++o)
            best = o == c || better(c, o);
        if (best)
            return fitting[c];
    }
    return -1;
}

std::size_t Binder::Inherited(std::size_t i, Entity& entity)
{
    entity = {};
    if (!view_.IsName(i + 1))
        return i + 1;  // "inherited;": the same method's
    const NameKey key = view_.Key(i + 1);
    const TypeInfo* info = a_.TypeOf(MethodType());
    int found = -1;
    for (std::size_t k = 0; info && k < info->resolvedAncestors.size() && found == -1; ++k)
        found = VisibleMember(info->resolvedAncestors[k], key);
    if (found >= 0) {
        entity = Declared(found);
        if (entity.kind == Entity::Kind::Routines) {
            const std::vector<int>* routines = RoutinesOf(a_.ownerOf[static_cast<std::size_t>(found)], key);
            entity = routines ? entity : Entity{};
            entity.candidates = routines ? Candidates(*routines) : Candidates();
            entity.owner = SelfType(MethodType());
        }
    }
    call_ = i + 1;
    const std::size_t end = Postfix(i + 2, entity, i + 1, false);
    call_ = ~std::size_t{0};
    return end;
}

}  // namespace site
