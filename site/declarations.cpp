// The walker's declarations: types as written, type sections, the bodies of
// classes and records with their fields, properties and methods, constant
// and variable sections, parameter lists, directives.
#include <algorithm>

#include "walkergrammar.h"

namespace site {

TypeRef Walker::TypeExpression()
{
    if (Is(p_, cType))
        ++p_;  // a distinct type: "type Integer"
    while (Is(p_, cPacked) || Is(p_, cBitpacked))
        ++p_;
    if (Sym(p_, '^')) {
        ++p_;
        return TypeExpression().Around('p');
    }
    const NameKey key = Key(p_);
    if (IsWord(p_) && key == KeyOf("array")) {
        ++p_;
        if (Sym(p_, '[')) {  // its ranges are expressions
            for (++p_; Has(p_) && !Sym(p_, ']');)
                Step();
            ++p_;
        }
        if (!Is(p_, cOf))
            return {};
        ++p_;
        if (Is(p_, cConst)) {  // array of const
            ++p_;
            return {};
        }
        return TypeExpression().Around('a');
    }
    if ((IsWord(p_) && key == KeyOf("set")) || Is(p_, cFile)) {
        ++p_;
        if (Is(p_, cOf)) {
            ++p_;
            TypeExpression();
        }
        return {};
    }
    if (Is(p_, cClass) && Is(p_ + 1, cOf)) {
        p_ += 2;
        return TypeExpression().Around('c');
    }
    if (Is(p_, cRecord) || Is(p_, cObject)) {
        ++p_;
        Body(-1);
        return {};
    }
    if (Is(p_, cProcedure) || Is(p_, cFunction) || Is(p_, cReference)) {
        ProceduralType();
        return {};
    }
    if (Sym(p_, '(')) {  // an enumeration in place
        SkipTo(')');
        ++p_;
        return {};
    }
    if (Is(p_, cString) || IsName(p_) || Is(p_, cSpecialize)) {
        const TypeRef named = NamedType();
        if (!Sym(p_, RangeSymbol))
            return named;
    }
    // A range, or what this does not follow: passed up to its end.
    while (Has(p_) && !Sym(p_, ';') && !Sym(p_, ')') && !Sym(p_, '=') && !Sym(p_, ',') && !Sym(p_, ']') &&
           !Is(p_, cEnd) && !Is(p_, cOf) && !IsSectionWord(p_))
        Step();
    return {};
}

// "TFoo", "Classes.TStrings", "TOuter.TInner", "specialize TList<Integer>",
// "string[80]".
TypeRef Walker::NamedType()
{
    if (Is(p_, cSpecialize))
        ++p_;
    TypeRef ref;
    if (Is(p_, cString)) {
        ref.name = KeyOf("string");
        ++p_;
        if (Sym(p_, '[')) {
            for (++p_; Has(p_) && !Sym(p_, ']');)
                Step();
            ++p_;
        }
        return ref;
    }
    const std::size_t start = p_;
    ref.name = Key(p_);
    std::size_t end = p_ + 1;
    NameKey before = 0;
    while (Sym(end, '.') && IsWord(end + 1)) {
        before = before == 0 ? ref.name : Dotted(before, ref.name);
        ref.name = Key(end + 1);
        end += 2;
    }
    ref.qualifier = before;
    if (Linking())
        end = std::max(end, binder_->TypeName(start));
    p_ = end;
    if (Sym(p_, '<')) {  // generic arguments
        ++p_;
        while (Has(p_) && !Sym(p_, '>')) {
            const std::size_t at = p_;
            const TypeRef argument = TypeExpression();
            if (ref.arity == 0)
                ref.argument = argument.name;
            ++ref.arity;
            if (Sym(p_, ','))
                ++p_;
            else if (p_ == at)
                ++p_;
            else if (!Sym(p_, '>'))
                break;
        }
        if (Sym(p_, '>'))
            ++p_;
    }
    return ref;
}

// "<T, U: class; V>": the parameters' names; their constraints are types.
std::vector<NameKey> Walker::GenericParameters()
{
    std::vector<NameKey> names;
    for (++p_; Has(p_) && !Sym(p_, '>');) {
        if (IsName(p_) && (Sym(p_ + 1, ',') || Sym(p_ + 1, '>') || Sym(p_ + 1, ':') || Sym(p_ + 1, ';'))) {
            names.push_back(Key(p_));
            if (Linking())
                binder_->Local(p_);
            ++p_;
        } else if (Sym(p_, ':')) {
            ++p_;
            if (IsName(p_))
                TypeExpression();
        } else {
            ++p_;
        }
    }
    ++p_;
    return names;
}

// "procedure(Sender: TObject) of object", "reference to function: Integer":
// its parameters name nothing outside.
void Walker::ProceduralType(TypeRef* result)
{
    if (Is(p_, cReference))
        p_ += 2;
    ++p_;
    if (Linking())
        binder_->EnterRoutine(-1, -1);
    Parameters(nullptr);
    if (Sym(p_, ':')) {
        ++p_;
        const TypeRef type = TypeExpression();
        if (result)
            *result = type;
    }
    if (Linking())
        binder_->LeaveRoutine();
    if (Is(p_, cOf) && Is(p_ + 1, cObject))
        p_ += 2;
    if (IsWord(p_) && Key(p_) == KeyOf("is") && IsWord(p_ + 1) && Key(p_ + 1) == KeyOf("nested"))
        p_ += 2;
    while (IsWord(p_) && view_.At(p_).directive)  // "procedure(X: Integer) cdecl;"
        ++p_;
}

// The directives after a heading (or a variable, a type) at the ";" at p_,
// each up to its own ";"; their operands are expressions. Leaves p_ at the
// last ";".
void Walker::SkipDirectives()
{
    while (Sym(p_, ';')) {
        const std::size_t next = p_ + 1;
        if (Sym(next, '[')) {  // Free Pascal's bracketed directives: "[external name 'X']", "[internproc:...]"
            for (p_ = next; Has(p_) && !Sym(p_, ']'); ++p_)
                if (Is(p_, cExternal) || Is(p_, cForward) ||
                    (IsWord(p_) && (Key(p_) == KeyOf("internproc") || Key(p_) == KeyOf("internconst"))))
                    noBody_ = true;
            ++p_;
            continue;
        }
        if (!Has(next) || !view_.At(next).directive)
            return;
        // In a class body "public" starts a member section.
        if (inBody_ > 0 && IsVisibilityCode(view_.At(next).code))
            return;
        // "name := 1" is a statement, "x = 1" a constant: no directive.
        if (Sym(next + 1, '=') || view_.Assign(next + 1) || Sym(next + 1, ':') || Sym(next + 1, ','))
            return;
        p_ = next;
        while (Has(p_) && !Sym(p_, ';')) {
            if (Is(p_, cForward) || Is(p_, cExternal) || (IsWord(p_) && Key(p_) == KeyOf("syscall")))
                noBody_ = true;
            if (IsWord(p_) && Key(p_) == KeyOf("overload"))
                overload_ = true;
            if (IsWord(p_) && (view_.At(p_).directive || view_.At(p_).reserved))
                ++p_;
            else
                Step();
        }
    }
}

void Walker::TypeSection(int owner)
{
    while (Has(p_)) {
        if (Is(p_, cGeneric) && IsName(p_ + 1))
            ++p_;
        if (!(IsName(p_) && (Sym(p_ + 1, '=') || Sym(p_ + 1, '<'))))
            return;
        const std::size_t name = p_++;
        // The generic parameters name nothing outside the type.
        if (Linking())
            binder_->EnterRoutine(-1, -1);
        const std::vector<NameKey> generics = Sym(p_, '<') ? GenericParameters() : std::vector<NameKey>{};
        if (Sym(p_, '=')) {
            ++p_;
            lastDeclared_ = -1;
            TypeDefinition(name, owner);
            if (Made* made = Last(); made && made->offset == view_.At(name).offset && !generics.empty()) {
                made->genericParams = generics;
                made->arity = static_cast<std::uint8_t>(std::min<std::size_t>(generics.size(), 255));
            }
        }
        if (Linking())
            binder_->LeaveRoutine();
        if (Sym(p_, ';'))
            SkipDirectives();
        if (Sym(p_, ';'))
            ++p_;
        else if (!Has(p_) || IsSectionWord(p_) || Is(p_, cEnd))
            return;
    }
}

// The ancestors in parentheses after class, object or interface: the last
// part of each name.
std::vector<NameKey> Walker::Ancestors()
{
    std::vector<NameKey> names;
    if (!Sym(p_, '('))
        return names;
    ++p_;
    while (Has(p_) && !Sym(p_, ')')) {
        const std::size_t at = p_;
        if (IsName(p_) || Is(p_, cSpecialize)) {
            const TypeRef ancestor = NamedType();
            if (ancestor.Known())
                names.push_back(ancestor.name);
        }
        if (p_ == at)
            ++p_;
    }
    ++p_;
    return names;
}

void Walker::TypeDefinition(std::size_t name, int owner)
{
    std::size_t at = p_;
    while (Is(at, cPacked) || Is(at, cBitpacked))
        ++at;
    const bool typeHelper = Is(at, cType) && Is(at + 1, cHelper);
    if (typeHelper || (Is(at, cClass) && !Is(at + 1, cOf)) || Is(at, cObject) || Is(at, cInterface) ||
        Is(at, cDispinterface)) {
        p_ = at;
        StructuredType(name, owner);
        return;
    }
    if (Is(at, cRecord)) {
        p_ = at + 1;
        RecordType(name, owner);
        return;
    }
    if (Sym(at, '(')) {
        p_ = at;
        EnumerationType(name, owner);
        return;
    }
    Declare(name, DeclarationKind::Type, owner);
    const int declared = lastDeclared_;
    if (Is(p_, cProcedure) || Is(p_, cFunction) || Is(p_, cReference)) {
        TypeRef result;
        ProceduralType(&result);
        if (Made* made = Last(); made && declared == lastDeclared_) {
            made->form = TypeForm::Procedural;
            made->type = result;
        }
        Through();
        return;
    }
    const TypeRef type = TypeExpression();
    if (Made* made = Last(); made && declared == lastDeclared_) {
        made->form = type.Known() ? TypeForm::Alias : TypeForm::Other;
        made->type = type;
    }
    Through();
}

// A class, object, interface or helper: "class sealed (TParent, IFoo)",
// "class helper for TFoo", "type helper for Integer", "objcclass external
// name 'NSView' (NSResponder)", and its body.
void Walker::StructuredType(std::size_t name, int owner)
{
    // "type helper for X": "helper" follows, and is read as a class's.
    const bool typeHelper = Is(p_, cType);
    const Code code = view_.At(p_).code;
    ++p_;
    if (Sym(p_, ';'))
        return;  // a forward declaration: the full one comes later
    while (Is(p_, cSealed) || Is(p_, cAbstract))
        ++p_;
    // A class of another runtime: external 'java.awt' name 'Frame'.
    if (Is(p_, cExternal)) {
        ++p_;
        if (Has(p_) && view_.At(p_).kind == ekString)
            ++p_;
        if (IsWord(p_) && Key(p_) == KeyOf("name")) {
            ++p_;
            if (Has(p_) && view_.At(p_).kind == ekString)
                ++p_;
        }
    }
    const bool helper = Is(p_, cHelper);
    TypeRef extended;
    std::vector<NameKey> ancestors;
    if (helper) {
        ++p_;
        ancestors = Ancestors();
        if (Is(p_, cFor)) {
            ++p_;
            extended = TypeExpression();
        }
    } else {
        ancestors = Ancestors();
    }
    const DeclarationKind kind = typeHelper         ? DeclarationKind::Record
                                 : code == cObject   ? DeclarationKind::Object
                                 : code == cClass    ? DeclarationKind::Class
                                                     : DeclarationKind::Interface;
    Declare(name, kind, owner);
    const int type = lastDeclared_;
    if (Made* made = Last()) {
        made->form = TypeForm::Structured;
        made->isType = true;
        made->ancestors = std::move(ancestors);
        made->helper = helper;
        made->type = extended;
    }
    if (Sym(p_, ';'))
        return;  // "class(TParent);": no body of its own
    if (Sym(p_, '[')) {  // an interface's GUID
        SkipTo(']');
        ++p_;
    }
    Body(type);
    lastDeclared_ = type;
}

// "record ... end", "record helper for TPoint ... end".
void Walker::RecordType(std::size_t name, int owner)
{
    TypeRef extended;
    const bool helper = Is(p_, cHelper);
    if (helper) {
        ++p_;
        Ancestors();
        if (Is(p_, cFor)) {
            ++p_;
            extended = TypeExpression();
        }
    }
    Declare(name, DeclarationKind::Record, owner);
    const int type = lastDeclared_;
    if (Made* made = Last()) {
        made->form = TypeForm::Structured;
        made->isType = true;
        made->helper = helper;
        made->type = extended;
    }
    Body(type);
    lastDeclared_ = type;
}

void Walker::EnumerationType(std::size_t name, int owner)
{
    Declare(name, DeclarationKind::Enumeration, owner);
    const int type = lastDeclared_;
    if (Made* made = Last()) {
        made->form = TypeForm::Enumeration;
        made->isType = true;
    }
    for (++p_; Has(p_) && !Sym(p_, ')');) {
        if (!IsName(p_)) {
            ++p_;
            continue;
        }
        // At the level of the type itself, and reached through it too:
        // TColor.clRed; under {$SCOPEDENUMS ON} through it only.
        Declare(p_, DeclarationKind::EnumerationValue, type >= 0 && !Linking() ? type : owner,
                type < 0 || !ScopedEnums(p_));
        ++p_;
        StepToListEnd(',');
    }
    ++p_;
    lastDeclared_ = type;
}

// A class, record, object or interface body, from after its heading through
// its "end". owner: the type's declaration (-1: anonymous). In the second
// pass the type's members are in scope within it.
void Walker::Body(int owner)
{
    // A body starts public (published, which names reach as public ones);
    // a nested type's body is its own.
    const Visibility around = visibility_;
    visibility_ = Visibility::Public;
    ++inBody_;
    if (Linking())
        binder_->EnterRoutine(-1, owner);
    int part = 0;  // 0 fields, 1 constants, 2 types
    while (Has(p_) && !Is(p_, cEnd))
        if (!BodyItem(owner, part))
            break;  // lost: the body ended without its "end"
    if (Is(p_, cEnd))
        ++p_;
    if (Linking())
        binder_->LeaveRoutine();
    --inBody_;
    visibility_ = around;
}

bool Walker::BodyItem(int owner, int& part)
{
    const Code code = view_.At(p_).code;
    if (IsVisibilityCode(code) && !Sym(p_ + 1, ':') && !Sym(p_ + 1, ',')) {
        const bool strict = code == cStrict;
        if (strict)
            ++p_;
        const Code section = Has(p_) ? view_.At(p_).code : cNone;
        visibility_ = section == cPrivate     ? (strict ? Visibility::StrictPrivate : Visibility::Private)
                      : section == cProtected ? (strict ? Visibility::StrictProtected : Visibility::Protected)
                                              : Visibility::Public;
        ++p_;
        part = 0;
    } else if (code == cClass && !IsRoutineStart(p_)) {
        ++p_;  // class var, class property
    } else if (code == cVar || code == cThreadvar) {
        ++p_;
        part = 0;
    } else if (code == cConst) {
        ++p_;
        part = 1;
    } else if (code == cType) {
        ++p_;
        part = 2;
    } else if (IsRoutineStart(p_)) {
        MemberRoutine(owner);
    } else if (code == cProperty) {
        Property(owner);
    } else if (code == cCase) {
        VariantPart(owner);
    } else if (Sym(p_, '[')) {  // attributes
        while (Has(p_) && !Sym(p_, ']'))
            Step();
        ++p_;
    } else if (part == 2 && IsName(p_) && (Sym(p_ + 1, '=') || Sym(p_ + 1, '<'))) {
        TypeSection(owner);
    } else if (part == 1 && IsName(p_) && (Sym(p_ + 1, '=') || Sym(p_ + 1, ':'))) {
        ConstSection(owner, DeclarationKind::Constant);
    } else if (IsName(p_) && (Sym(p_ + 1, ':') || Sym(p_ + 1, ','))) {
        Fields(owner);
    } else if (IsSectionWord(p_)) {
        return false;
    } else {
        Step();
    }
    return true;
}

// ": Type" where it stands; no type otherwise.
TypeRef Walker::TypeAfterColon()
{
    if (!Sym(p_, ':'))
        return {};
    ++p_;
    return TypeExpression();
}

// The rest of a field or variable list: ": Type" (the type of each name
// declared, at made), its directives, the ";".
void Walker::TypeAndEnd(const std::vector<std::size_t>& made)
{
    TypeRef type = TypeAfterColon();
    for (const std::size_t declared : made)
        if (!Linking())
            (*made_)[declared].type = type;
    Through();  // absolute X, = initial value
    if (Sym(p_, ';'))
        SkipDirectives();
    if (Sym(p_, ';'))
        ++p_;
}

// Steps through to the next separator or closing ")" of the list it is in,
// past what nests in parentheses.
void Walker::StepToListEnd(char separator)
{
    int depth = 0;
    while (Has(p_) && !(depth == 0 && (Sym(p_, separator) || Sym(p_, ')')))) {
        if (Sym(p_, '('))
            ++depth;
        else if (Sym(p_, ')'))
            --depth;
        Step();
    }
}

// Declares the names of a field list of owner (none for no owner); gives
// the declarations made, for the type after them.
std::vector<std::size_t> Walker::FieldNames(int owner)
{
    std::vector<std::size_t> made;
    for (const std::size_t field : NameList())
        if (owner >= 0) {
            Declare(field, DeclarationKind::Field, owner);
            if (!Linking())
                made.push_back(static_cast<std::size_t>(lastDeclared_));
        }
    return made;
}

void Walker::Fields(int owner)
{
    TypeAndEnd(FieldNames(owner));
}

// A record's variant part: "case Tag: Integer of 1: (A: Byte); 2: (B: Word);".
void Walker::VariantPart(int owner)
{
    ++p_;
    if (IsName(p_) && Sym(p_ + 1, ':')) {
        if (owner >= 0)
            Declare(p_, DeclarationKind::Field, owner);
        const int tag = lastDeclared_;
        p_ += 2;
        const TypeRef type = TypeExpression();
        if (Made* made = Last(); made && owner >= 0 && tag == lastDeclared_)
            made->type = type;
    }
    while (Has(p_) && !Is(p_, cOf) && !Is(p_, cEnd))
        Step();
    if (Is(p_, cOf))
        ++p_;
    while (Has(p_) && !Is(p_, cEnd)) {
        if (!Sym(p_, '(')) {
            Step();
            continue;
        }
        ++p_;
        while (Has(p_) && !Sym(p_, ')') && !Is(p_, cEnd)) {
            if (Is(p_, cCase))
                VariantPart(owner);
            else if (IsName(p_) && (Sym(p_ + 1, ':') || Sym(p_ + 1, ',')))
                FieldsInParentheses(owner);
            else
                Step();
        }
        if (Sym(p_, ')'))
            ++p_;
    }
}

void Walker::FieldsInParentheses(int owner)
{
    const std::vector<std::size_t> made = FieldNames(owner);
    TypeRef type = TypeAfterColon();
    for (const std::size_t declared : made)
        (*made_)[declared].type = type;
    StepToListEnd(';');
    if (Sym(p_, ';'))
        ++p_;
}

// "property Items[Index: Integer]: TItem read GetItem write SetItem; default;"
void Walker::Property(int owner)
{
    ++p_;
    int declared = -1;
    if (IsName(p_) && owner >= 0) {
        Declare(p_, DeclarationKind::Property, owner);
        declared = lastDeclared_;
    }
    ++p_;
    std::vector<NamedParam> index;
    if (Sym(p_, '[')) {
        for (++p_; Has(p_) && !Sym(p_, ']');) {
            const std::size_t at = p_;
            ParameterGroup(&index);
            if (Sym(p_, ';'))
                ++p_;
            else if (p_ == at)
                ++p_;
        }
        ++p_;
    }
    TypeRef type = TypeAfterColon();
    // The specifiers' words are no names; their operands (the members read
    // and written) are the type's, in scope here.
    int depth = 0;
    while (Has(p_) && !(depth == 0 && Sym(p_, ';')) && !Is(p_, cEnd)) {
        if (Sym(p_, '(') || Sym(p_, '['))
            ++depth;
        else if (Sym(p_, ')') || Sym(p_, ']'))
            --depth;
        if (IsWord(p_) && view_.At(p_).specifier && !Sym(p_ - 1, '.'))
            ++p_;
        else
            Step();
    }
    const bool isDefault = Sym(p_, ';') && Is(p_ + 1, cDefault) && Sym(p_ + 2, ';');
    if (isDefault)
        p_ += 2;
    if (!Linking() && declared >= 0) {
        Made& made = (*made_)[static_cast<std::size_t>(declared)];
        made.type = type;
        made.defaultProperty = isDefault && !index.empty();
        for (const NamedParam& param : index)
            made.params.push_back(param.param);
    }
    if (Sym(p_, ';'))
        SkipDirectives();
    if (Sym(p_, ';'))
        ++p_;
}

// A routine's parameter list into params (when given). Gives a key of its
// text, which tells overloads apart (0: no list).
NameKey Walker::Parameters(std::vector<NamedParam>* params)
{
    if (!Sym(p_, '('))
        return 0;
    const std::size_t open = p_;
    ++p_;
    std::vector<NamedParam> list;
    while (Has(p_) && !Sym(p_, ')')) {
        const std::size_t at = p_;
        ParameterGroup(&list);
        if (Sym(p_, ';'))
            ++p_;
        else if (p_ == at)
            Step();  // not understood: passed
        else if (!Sym(p_, ')'))
            break;
    }
    (void)open;
    if (Sym(p_, ')'))
        ++p_;
    // The parameters' modifiers and types as written: a body may leave out
    // the defaults, and call its parameters otherwise.
    NameKey signature = 0x5bd1e995;
    for (const NamedParam& named : list) {
        const TypeRef& type = named.param.type;
        signature = Dotted(Dotted(Dotted(signature, named.param.modifier), type.name), type.qualifier);
        for (std::uint8_t k = 0; k < type.depth; ++k)
            signature = Dotted(signature, static_cast<NameKey>(type.shape[k]));
    }
    if (params)
        params->insert(params->end(), list.begin(), list.end());
    return signature;
}

// "const A, B: Integer = 0": modifiers, names, a type, a default.
void Walker::ParameterGroup(std::vector<NamedParam>* params)
{
    Param::Modifier modifier = Param::Value;
    if (Is(p_, cConst) || Is(p_, cVar) || Is(p_, cOut) || Is(p_, cConstref)) {
        modifier = Is(p_, cConst) ? Param::Const : Is(p_, cVar) ? Param::Var : Is(p_, cOut) ? Param::Out : Param::Constref;
        ++p_;
    }
    const std::vector<std::size_t> names = NameList();
    TypeRef type = TypeAfterColon();
    bool hasDefault = false;
    if (Sym(p_, '=')) {
        hasDefault = true;
        ++p_;
        int depth = 0;
        while (Has(p_) && !(depth == 0 && (Sym(p_, ';') || Sym(p_, ')') || Sym(p_, ']')))) {
            if (Sym(p_, '(') || Sym(p_, '['))
                ++depth;
            else if (Sym(p_, ')') || Sym(p_, ']'))
                --depth;
            Step();
        }
    }
    if (params)
        for (const std::size_t name : names)
            params->push_back({name, {type, modifier, hasDefault}});
}

void Walker::ConstSection(int owner, DeclarationKind kind)
{
    while (IsName(p_) && (Sym(p_ + 1, '=') || Sym(p_ + 1, ':'))) {
        const std::size_t name = p_;
        if (inRoutine_ == 0)
            Declare(p_, kind, owner);
        const int declared = lastDeclared_;
        ++p_;
        TypeRef type = TypeAfterColon();
        Builtin literal = Builtin::None;
        if (Sym(p_, '=')) {
            ++p_;
            // An untyped constant of one literal is of the literal's family.
            if (!type.Known() && view_.IsLiteral(p_) && (Sym(p_ + 1, ';') || IsWord(p_ + 1)))
                literal = view_.At(p_).kind == ekNumber
                              ? (view_.Text(p_).find_first_of(".eE") != std::string_view::npos &&
                                         !view_.Text(p_).starts_with('$')
                                     ? Builtin::Float
                                     : Builtin::Integer)
                              : Builtin::String;
            Through();
        }
        if (inRoutine_ > 0 && Linking())
            literal == Builtin::None ? binder_->Local(name, type) : binder_->LocalValue(name, LiteralType(literal));
        if (Made* made = Last(); made && inRoutine_ == 0 && declared == lastDeclared_) {
            made->type = type;
            made->literal = literal;
        }
        if (Sym(p_, ';'))
            SkipDirectives();
        if (Sym(p_, ';'))
            ++p_;
        else
            return;
    }
}

void Walker::VarSection()
{
    while (IsName(p_) && (Sym(p_ + 1, ':') || Sym(p_ + 1, ','))) {
        const std::vector<std::size_t> names = NameList();
        std::vector<std::size_t> made;
        for (const std::size_t name : names) {
            if (inRoutine_ > 0)
                continue;
            Declare(name, DeclarationKind::Variable, -1);
            if (!Linking())
                made.push_back(static_cast<std::size_t>(lastDeclared_));
        }
        TypeRef type = TypeAfterColon();
        for (const std::size_t declared : made)
            (*made_)[declared].type = type;
        if (inRoutine_ > 0 && Linking())
            for (const std::size_t name : names)
                binder_->Local(name, type);
        Through();  // absolute X, = initial value
        if (Sym(p_, ';'))
            SkipDirectives();
        if (Sym(p_, ';'))
            ++p_;
        else
            return;
    }
}

}  // namespace site
