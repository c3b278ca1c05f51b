// The walker's routines and statements: headings and the declarations they
// make or bind to (a method's body to its declaration, a body to the
// interface's or the forward declaration of its parameter list), the local
// sections, blocks, with statements and exception handlers.
#include <algorithm>

#include "walkergrammar.h"

namespace site {
namespace {

DeclarationKind RoutineKind(Code code)
{
    switch (code) {
    case cFunction: return DeclarationKind::Function;
    case cConstructor: return DeclarationKind::Constructor;
    case cDestructor: return DeclarationKind::Destructor;
    case cOperator: return DeclarationKind::Operator;
    default: return DeclarationKind::Procedure;
    }
}

void TakeHeading(Made& made, const Heading& heading)
{
    made.signature = heading.signature;
    made.type = heading.result;
    made.overload = heading.overload;
    made.params.clear();
    for (const NamedParam& param : heading.params)
        made.params.push_back(param.param);
}

}  // namespace

// "class function TFoo.Bar<T>(const A: Integer): Boolean; overload; static;"
Heading Walker::ReadHeading(bool member)
{
    Heading heading;
    if (Is(p_, cClass))
        ++p_;
    heading.code = view_.At(p_).code;
    ++p_;
    if (heading.code == cOperator) {
        while (Has(p_) && !Sym(p_, '(') && !Sym(p_, ';'))
            ++p_;
    } else {
        while (IsWord(p_)) {
            heading.parts.push_back(p_++);
            if (Sym(p_, '<')) {  // generic parameters, of the type or the routine
                if (Linking()) {
                    GenericParameters();
                } else {
                    SkipTo('>');
                    ++p_;
                }
            }
            if (member || !Sym(p_, '.') || !IsWord(p_ + 1))
                break;
            ++p_;
        }
    }
    heading.hasParams = Sym(p_, '(');
    heading.signature = Parameters(&heading.params);
    if (IsName(p_) && Sym(p_ + 1, ':'))  // Free Pascal's named result: operator + (a, b: T) r: T
        ++p_;
    if (Sym(p_, ':')) {
        ++p_;
        heading.result = TypeExpression();
    }
    Through();
    noBody_ = overload_ = false;
    if (Sym(p_, ';'))
        SkipDirectives();
    heading.noBody = noBody_;
    heading.overload = overload_;
    noBody_ = overload_ = false;
    return heading;
}

void Walker::MemberRoutine(int owner)
{
    const std::size_t word = Is(p_, cClass) ? p_ + 1 : p_;
    // A method resolution clause: "procedure IFoo.Bar = Baz;".
    if (IsName(word + 1) && Sym(word + 2, '.')) {
        SkipTo(';');
        ++p_;
        return;
    }
    int declared = -1;
    if (IsName(word + 1) && owner >= 0) {
        Declare(word + 1, RoutineKind(view_.At(word).code), owner);
        declared = lastDeclared_;
    }
    // Its parameters name nothing outside the heading.
    if (Linking())
        binder_->EnterRoutine(-1, -1);
    const Heading heading = ReadHeading(true);
    if (Linking())
        binder_->LeaveRoutine();
    if (!Linking() && declared >= 0)
        TakeHeading((*made_)[static_cast<std::size_t>(declared)], heading);
    if (Sym(p_, ';'))
        ++p_;
}

// First pass: a unit-level routine's declaration, unless it is the body of
// one declared before (in the interface, or forward) with its parameter
// list, or without a list of its own when that one is the only one.
int Walker::DeclareRoutine(const Heading& heading, bool nested)
{
    if (nested || heading.parts.size() != 1)
        return -1;
    const std::size_t name = heading.parts.front();
    std::vector<int>& earlier = routinesMade_[Key(name)];
    if (section_ == Section::Implementation) {
        std::vector<int> waiting;
        for (const int made : earlier)
            if ((*made_)[static_cast<std::size_t>(made)].kind == RoutineKind(heading.code) && awaitingBody_.contains(made))
                waiting.push_back(made);
        if (const int body = BodyOf(waiting, heading); body >= 0) {
            awaitingBody_.erase(body);
            return body;
        }
    }
    Declare(name, RoutineKind(heading.code), -1);
    TakeHeading((*made_)[static_cast<std::size_t>(lastDeclared_)], heading);
    earlier.push_back(lastDeclared_);
    if (heading.noBody || section_ == Section::Interface)
        awaitingBody_.insert(lastDeclared_);
    return lastDeclared_;
}

// Second pass: the declaration a heading makes or belongs to, its name's
// parts linked; methodOf receives a method's type.
int Walker::BindHeading(const Heading& heading, int& methodOf)
{
    if (heading.parts.size() == 1) {
        const Piece& piece = view_.At(heading.parts.front());
        if (const int here = a_.DeclaredAt(piece.file, piece.offset); here >= 0)
            return here;
        const Module& module = a_.modules[static_cast<std::size_t>(module_)];
        const auto routines = module.routines.find(piece.name);
        if (routines == module.routines.end())
            return -1;
        const int declared = Overload(routines->second, heading);
        binder_->LinkTo(heading.parts.front(), declared);
        return declared;
    }
    if (heading.parts.size() < 2)
        return -1;
    // A method's body: its type's name, then the member.
    int type = binder_->TypeNamed(heading.parts.front());
    binder_->LinkTo(heading.parts.front(), type);
    for (std::size_t k = 1; k < heading.parts.size() && type >= 0; ++k) {
        const NameKey key = Key(heading.parts[k]);
        if (k + 1 < heading.parts.size()) {
            const int member = MemberOf(a_, type, key);
            binder_->LinkTo(heading.parts[k], member);
            type = a_.TypeOf(member) ? member : -1;
            continue;
        }
        methodOf = type;
        const auto routines = a_.TypeOf(type)->routines.find(key);
        if (routines == a_.TypeOf(type)->routines.end())
            return -1;
        const int declared = Overload(routines->second, heading);
        binder_->LinkTo(heading.parts[k], declared);
        return declared;
    }
    return -1;
}

namespace {

// Of the routines, the one a body with this heading belongs to: the only
// one (with lone); the one of the same parameter types as written; else the only one
// of as many parameters with the same modifiers (a type may be written
// through another alias); a body without a list: the only one. -1: none,
// or more than one.
template <class Signature, class Params>
int Matching(const std::vector<int>& routines, const Heading& heading, Signature signature, Params params,
             bool lone = true)
{
    if (lone && routines.size() == 1)
        return routines.front();
    const auto unique = [&](auto fits) {
        int found = -1;
        for (const int routine : routines)
            if (fits(routine)) {
                if (found >= 0)
                    return -2;
                found = routine;
            }
        return found;
    };
    if (const int same = unique([&](int r) { return signature(r) == heading.signature; }); same != -1)
        return same < 0 ? -1 : same;
    if (!heading.hasParams)
        return -1;
    const int counted = unique([&](int r) {
        const auto list = params(r);
        return list.size() == heading.params.size() &&
               std::equal(list.begin(), list.end(), heading.params.begin(),
                          [](const Param& p, const NamedParam& q) { return p.modifier == q.param.modifier; });
    });
    return counted < 0 ? -1 : counted;
}

}  // namespace

int Walker::Overload(const std::vector<int>& routines, const Heading& heading) const
{
    return Matching(
        routines, heading, [&](int r) { return a_.signatureOf[static_cast<std::size_t>(r)]; },
        [&](int r) { return a_.ParamsOf(r); });
}

int Walker::BodyOf(const std::vector<int>& waiting, const Heading& heading) const
{
    if (waiting.empty())
        return -1;
    if (waiting.size() == 1 && !heading.hasParams)
        return waiting.front();
    return Matching(
        waiting, heading, [&](int m) { return (*made_)[static_cast<std::size_t>(m)].signature; },
        [&](int m) { return std::span<const Param>((*made_)[static_cast<std::size_t>(m)].params); }, false);
}

void Walker::Routine(bool nested)
{
    const Heading heading = ReadHeading(false);
    int methodOf = -1;
    const int routine = Linking() ? BindHeading(heading, methodOf) : DeclareRoutine(heading, nested);
    const bool body = !heading.noBody && section_ != Section::Interface && section_ != Section::None;
    if (Sym(p_, ';'))
        ++p_;
    if (!body)
        return;
    if (Linking()) {
        if (nested && !heading.parts.empty())
            binder_->Local(heading.parts.front());  // a name of the routine around it
        binder_->EnterRoutine(nested ? -1 : routine, methodOf);
        for (const NamedParam& param : heading.params)
            binder_->Local(param.name, param.param.type);
    }
    ++inRoutine_;
    RoutineBody();
    --inRoutine_;
    if (Linking())
        binder_->LeaveRoutine();
}

// Local declarations, then the block.
void Walker::RoutineBody()
{
    while (Has(p_)) {
        switch (view_.At(p_).code) {
        case cVar:
        case cThreadvar:
            ++p_;
            VarSection();
            continue;
        case cConst:
        case cResourcestring:
            ++p_;
            ConstSection(-1, DeclarationKind::Constant);
            continue;
        case cType:
            ++p_;
            LocalTypes();
            continue;
        case cLabel:
            for (++p_; Has(p_) && !Sym(p_, ';'); ++p_)
                if (Linking())
                    binder_->Local(p_);
            ++p_;
            continue;
        case cBegin:
        case cAsm:
            Block();
            if (Sym(p_, ';'))
                ++p_;
            return;
        default:
            if (IsRoutineStart(p_)) {
                Routine(true);
                continue;
            }
            return;  // no body after all
        }
    }
}

// A routine's own types: their names are local, their bodies no members.
void Walker::LocalTypes()
{
    while (IsName(p_) && (Sym(p_ + 1, '=') || Sym(p_ + 1, '<'))) {
        if (Linking())
            binder_->Local(p_);
        SkipTo('=');
        ++p_;
        while (Is(p_, cPacked) || Is(p_, cBitpacked))
            ++p_;
        if (Is(p_, cClass) || Is(p_, cRecord) || Is(p_, cObject)) {
            ++p_;
            if (!Sym(p_, ';')) {
                Ancestors();
                Body(-1);
            }
        } else if (Sym(p_, '(')) {
            for (; Has(p_) && !Sym(p_, ')'); ++p_)
                if (Linking() && IsName(p_))
                    binder_->Local(p_);
            ++p_;
        }
        Through();
        if (Sym(p_, ';'))
            SkipDirectives();  // "PFarChar = ^char; far;"
        if (Sym(p_, ';'))
            ++p_;
    }
}

// A block from its "begin" or "asm" through its "end".
void Walker::Block()
{
    ++p_;
    Statements(1);
}

// "with A, B do": each expression's type in scope for the statement after
// it; withCounts receives how many it opened.
void Walker::With(std::vector<std::size_t>& withCounts)
{
    ++p_;
    std::size_t count = 0;
    while (Has(p_) && !Is(p_, cDo)) {
        if (Linking()) {
            ValueType type;
            const std::size_t end = binder_->Expression(p_, &type);
            binder_->PushWith(type);
            ++count;
            p_ = end > p_ ? end : p_ + 1;
        } else {
            ++p_;
        }
        if (Sym(p_, ','))
            ++p_;
        else if (!Is(p_, cDo))
            break;
    }
    withCounts.push_back(count);
}

// "on E: EFoo do", "on EFoo do": E a local of that type.
void Walker::Handler()
{
    ++p_;
    if (IsName(p_) && Sym(p_ + 1, ':')) {
        const std::size_t name = p_;
        p_ += 2;
        const TypeRef type = TypeExpression();
        if (Linking())
            binder_->Local(name, type);
    } else if (IsName(p_)) {
        TypeExpression();
    }
}

bool Walker::AtStatementStart(std::size_t i) const
{
    if (i == 0)
        return true;
    if (Sym(i - 1, ';') || Sym(i - 1, ':'))
        return true;
    switch (view_.At(i - 1).code) {
    case cBegin: case cDo: case cElse: case cTry: case cExcept: case cFinally:
        return true;
    default:
        return IsWord(i - 1) && (Key(i - 1) == KeyOf("then") || Key(i - 1) == KeyOf("repeat") ||
                                 Key(i - 1) == KeyOf("otherwise"));
    }
}

namespace {

// The with statements open in a block: each closes after the statement
// that follows its "do" (a begin...end block, or one statement).
class OpenWiths {
public:
    explicit OpenWiths(Binder* binder) : binder_(binder) {}
    std::vector<std::size_t>& Pending() { return pending_; }  // the with clauses read, waiting for their "do"
    void Do(int depth, bool block)
    {
        if (pending_.empty())
            return;
        open_.push_back({block ? depth + 1 : depth, block, pending_.back()});
        pending_.pop_back();
    }
    // A statement ended at this depth.
    void End(int depth)
    {
        while (!open_.empty() &&
               ((open_.back().block && depth < open_.back().depth) || (!open_.back().block && depth <= open_.back().depth))) {
            Close(open_.back());
            open_.pop_back();
        }
    }
    void Leave()
    {
        for (const Opened& with : open_)
            Close(with);
        open_.clear();
    }

private:
    struct Opened {
        int depth;
        bool block;         // its statement is a begin...end block
        std::size_t count;  // the withs it opened
    };
    void Close(const Opened& with)
    {
        if (binder_)
            binder_->PopWiths(with.count);
    }

    Binder* binder_;
    std::vector<Opened> open_;
    std::vector<std::size_t> pending_;
};

}  // namespace

// Statements up to the "end" that closes depth blocks; with depth 0, those
// of an initialization section, up to the next section or "end.".
void Walker::Statements(int depth)
{
    OpenWiths withs(Linking() ? &*binder_ : nullptr);
    while (Has(p_)) {
        const Code code = view_.At(p_).code;
        if (depth == 0 && (code == cFinalization || code == cInitialization || (code == cEnd && Sym(p_ + 1, '.'))))
            return withs.Leave();
        switch (code) {
        case cEnd:
            ++p_;
            --depth;
            withs.End(depth);
            if (depth <= 0)
                return withs.Leave();
            continue;
        case cBegin:
        case cCase:
        case cTry:
        case cAsm:
        case cRecord:
            ++depth;
            ++p_;
            continue;
        case cElse:
        case cUntil:
        case cExcept:
        case cFinally:
            withs.End(depth);
            ++p_;
            continue;
        case cWith:
            With(withs.Pending());
            continue;
        case cDo:
            ++p_;
            withs.Do(depth, Is(p_, cBegin));
            continue;
        default:
            if (Special(code))
                continue;
        }
        if (Sym(p_, ';')) {
            withs.End(depth);
            ++p_;
            continue;
        }
        StatementPiece();
    }
    withs.Leave();
}

// What a statement's word starts besides blocks and withs: an exception
// handler, inline variables, a goto, an anonymous routine. False: none, or
// not read as one.
bool Walker::Special(Code code)
{
    switch (code) {
    case cOn:
        if (!IsName(p_ + 1))
            return false;
        Handler();
        return true;
    case cVar:  // inline variables
        if (!IsName(p_ + 1))
            return false;
        ++p_;
        InlineVariables();
        return true;
    case cGoto:
        p_ += 2;
        return true;
    case cProcedure:
    case cFunction:  // an anonymous routine: its parameters shadow from here on
        ++p_;
        Parameters(nullptr);
        return true;
    default:
        return false;
    }
}

void Walker::InlineVariables()
{
    const std::vector<std::size_t> names = NameList();
    TypeRef type;
    if (Sym(p_, ':')) {
        ++p_;
        type = TypeExpression();
    }
    if (Linking())
        for (const std::size_t name : names)
            binder_->Local(name, type);
}

// The piece at p_ inside a statement, bound where an expression starts.
void Walker::StatementPiece()
{
    // A statement's routine named alone is called without arguments.
    if (Linking() && IsName(p_) && AtStatementStart(p_)) {
        const std::size_t end = binder_->Statement(p_);
        p_ = end > p_ ? end : p_ + 1;
        return;
    }
    // "(X as T).Y := ...": an expression starts at its parenthesis too.
    if (Linking() && Sym(p_, '(')) {
        const std::size_t end = binder_->Expression(p_);
        p_ = end > p_ ? end : p_ + 1;
        return;
    }
    Step();
}

}  // namespace site
