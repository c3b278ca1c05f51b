// The grammar the cross-reference's walker follows over one reading's
// pieces, in its two passes: the first makes declarations (unit-level names,
// the members of types, routines with their parameters and results, the
// types of variables and fields), the second hands every expression and
// type to a binder. It follows what declarations, scopes and blocks need;
// the rest of the text passes by. Internal to walker.cpp, declarations.cpp
// and statements.cpp.
#pragma once

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "resolver.h"
#include "xreftables.h"

namespace site {

enum class Section { None, Interface, Implementation, Program };

// A parameter as a heading writes it: its name's piece and what it declares.
struct NamedParam {
    std::size_t name = 0;
    Param param;
};

// A routine's heading: "class function TFoo.Bar<T>(const A: Integer; B: string = ''): Boolean;".
struct Heading {
    Code code = cProcedure;
    std::vector<std::size_t> parts;  // the name's: Bar, or TFoo and Bar, or TOuter, TInner and Bar
    std::vector<NamedParam> params;
    bool hasParams = false;  // a parameter list, "()" too
    NameKey signature = 0;   // the list's text, as a key
    TypeRef result;
    bool overload = false;
    bool noBody = false;  // forward or external
};

// The walker of one reading's pieces (see walker.h). The first pass makes
// declarations; the second hands every expression and type to a binder.
class Walker {
public:
    Walker(const Analysis& analysis, const ModuleReading& reading, std::vector<Made>& made)
        : a_(analysis), view_(reading.pieces, analysis.files), module_(reading.module), mode_(reading.mode),
          scopedEnums_(reading.scopedEnums), made_(&made)
    {
    }
    Walker(const Analysis& analysis, const ModuleReading& reading, std::size_t readingIndex,
           const std::vector<UsesEntry>& uses, std::vector<Note>& notes)
        : a_(analysis), view_(reading.pieces, analysis.files), module_(reading.module), mode_(reading.mode),
          scopedEnums_(reading.scopedEnums)
    {
        binder_.emplace(analysis, reading, readingIndex, uses, notes);
    }

    // First pass: the module's uses clauses, implicit ones first.
    std::vector<UsesEntry> uses;

    void Run()
    {
        Header();
        while (view_.Has(p_))
            TopLevel();
    }

private:
    bool Linking() const { return binder_.has_value(); }
    // Whether {$SCOPEDENUMS ON} holds at piece i.
    bool ScopedEnums(std::size_t i) const
    {
        const auto after = std::upper_bound(scopedEnums_.begin(), scopedEnums_.end(), i,
                                            [](std::size_t at, const auto& change) { return at < change.first; });
        return after != scopedEnums_.begin() && std::prev(after)->second;
    }
    bool Has(std::size_t i) const { return view_.Has(i); }
    bool IsWord(std::size_t i) const { return view_.IsWord(i); }
    bool IsName(std::size_t i) const { return view_.IsName(i); }
    bool Is(std::size_t i, Code code) const { return view_.Is(i, code); }
    bool Sym(std::size_t i, char symbol) const { return view_.Sym(i, symbol); }
    NameKey Key(std::size_t i) const { return view_.Key(i); }
    bool IsRoutineStart(std::size_t i) const
    {
        return Has(i) && (IsRoutineCode(view_.At(i).code) ||
                          (view_.At(i).code == cClass && Has(i + 1) && IsRoutineCode(view_.At(i + 1).code)));
    }
    bool IsSectionWord(std::size_t i) const;

    // --- declaring

    // The name at i declared as kind (owner: a type's declaration, -1 at
    // unit level); its Made in the first pass, its number in the second.
    void Declare(std::size_t i, DeclarationKind kind, int owner, bool enumeration = false);
    Made* Last() { return !Linking() && lastDeclared_ >= 0 ? &(*made_)[static_cast<std::size_t>(lastDeclared_)] : nullptr; }
    // Passes the piece at p_, binding what starts there in the second pass.
    void Step();
    void SkipTo(char symbol)
    {
        while (Has(p_) && !Sym(p_, symbol))
            ++p_;
    }
    std::vector<std::size_t> NameList();

    // --- the grammar
    void Header();
    void ImplicitUses();
    void TopLevel();
    void Uses();
    void Exports();
    void Through(bool stopAtEquals = false);
    TypeRef TypeExpression();
    TypeRef TypeAfterColon();
    TypeRef NamedType();
    std::vector<NameKey> GenericParameters();
    void ProceduralType(TypeRef* result = nullptr);
    void SkipDirectives();
    void TypeSection(int owner);
    std::vector<NameKey> Ancestors();
    void TypeDefinition(std::size_t name, int owner);
    void StructuredType(std::size_t name, int owner);
    void RecordType(std::size_t name, int owner);
    void EnumerationType(std::size_t name, int owner);
    void Body(int owner);
    bool BodyItem(int owner, int& part);
    void TypeAndEnd(const std::vector<std::size_t>& names);
    void StepToListEnd(char separator);
    std::vector<std::size_t> FieldNames(int owner);
    void Fields(int owner);
    void VariantPart(int owner);
    void FieldsInParentheses(int owner);
    void Property(int owner);
    NameKey Parameters(std::vector<NamedParam>* params);
    void ParameterGroup(std::vector<NamedParam>* params);
    Heading ReadHeading(bool member);
    void MemberRoutine(int owner);
    void ConstSection(int owner, DeclarationKind kind);
    void VarSection();
    void Routine(bool nested);
    int DeclareRoutine(const Heading& heading, bool nested);
    int BindHeading(const Heading& heading, int& methodOf);
    int Overload(const std::vector<int>& routines, const Heading& heading) const;
    int BodyOf(const std::vector<int>& waiting, const Heading& heading) const;
    void RoutineBody();
    void LocalTypes();
    void Block();
    void Statements(int depth);
    bool Special(Code code);
    void InlineVariables();
    void StatementPiece();
    bool AtStatementStart(std::size_t i) const;
    void With(std::vector<std::size_t>& withCounts);
    void Handler();

    const Analysis& a_;
    const PieceView view_;
    const int module_;
    const std::string& mode_;
    const std::vector<std::pair<std::size_t, bool>>& scopedEnums_;
    std::vector<Made>* made_ = nullptr;
    std::optional<Binder> binder_;
    std::size_t p_ = 0;
    Section section_ = Section::Program;
    int inRoutine_ = 0;
    int inBody_ = 0;
    Visibility visibility_ = Visibility::Public;  // of the members declared in the body being read        // class or record bodies around p_
    bool noBody_ = false;   // the last directives had forward or external
    bool overload_ = false;  // the last directives had overload
    int lastDeclared_ = -1;
    // First pass: the unit-level routines made so far, by name, to tell a
    // body from a new routine.
    std::unordered_map<NameKey, std::vector<int>> routinesMade_;
    std::unordered_set<int> awaitingBody_;  // those declared without a body yet
};

}  // namespace site
