#include "walker.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

namespace site {
namespace {

enum class Section { None, Interface, Implementation, Program };

// The parser of one module's pieces, in one of two passes: the first declares
// (unit-level names, the members of types, the uses clauses), the second
// links every identifier it can resolve, knowing all declarations. It follows
// what declarations, scopes and blocks need; the rest of the text passes by.
class Walker {
public:

    // pieces: the module's as Expand gives them, for both passes.
    // First pass: made receives the declarations.
    Walker(const Analysis& analysis, const ModuleReading& reading, std::vector<Made>& made)
        : a_(analysis), module_(reading.module), mode_(reading.mode), made_(&made), pieces_(reading.pieces)
    {
    }
    // Second pass: notes receives the links.
    // readingIndex: the reading's place among all readings; uses: the
    // reading's uses clauses as the first pass found them.
    Walker(const Analysis& analysis, const ModuleReading& reading, std::size_t readingIndex,
           const std::vector<UsesEntry>& uses, std::vector<Note>& notes)
        : a_(analysis), module_(reading.module), mode_(reading.mode), notes_(&notes), pieces_(reading.pieces),
          reading_(readingIndex), knownUses_(&uses)
    {
    }

    // First pass: the module's uses clauses, implicit ones first.
    std::vector<UsesEntry> uses;

    void Run()
    {
        Header();
        while (p_ < pieces_.size())
            TopLevel();
    }

private:
    bool Linking() const { return notes_ != nullptr; }

    // --- looking at pieces

    bool Has(std::size_t i) const { return i < pieces_.size(); }
    std::string_view Text(std::size_t i) const { return Has(i) ? a_.Text(*pieces_[i]) : std::string_view(); }
    bool IsWord(std::size_t i) const { return Has(i) && pieces_[i]->code != cNone; }
    bool Is(std::size_t i, Code code) const { return Has(i) && pieces_[i]->code == code; }
    bool Sym(std::size_t i, char symbol) const { return Has(i) && pieces_[i]->symbol == symbol; }
    bool Assign(std::size_t i) const { return Sym(i, static_cast<char>('=' + 128)); }
    // A word that can be a name: not one of those reserved everywhere.
    bool IsName(std::size_t i) const { return IsWord(i) && !pieces_[i]->reserved; }
    bool IsRoutineStart(std::size_t i) const
    {
        return Has(i) && (IsRoutineCode(pieces_[i]->code) || (pieces_[i]->code == cClass && Has(i + 1) &&
                                                             IsRoutineCode(pieces_[i + 1]->code)));
    }
    bool IsSectionWord(std::size_t i) const
    {
        if (!Has(i))
            return false;
        switch (pieces_[i]->code) {
        case cType: case cVar: case cConst: case cResourcestring: case cThreadvar: case cLabel: case cBegin:
        case cImplementation: case cInitialization: case cFinalization: case cUses: case cAsm: case cProcedure:
        case cFunction: case cConstructor: case cDestructor: case cOperator:
            return true;
        default:
            return pieces_[i]->code == cExports;
        }
    }

    // --- declaring, scopes, linking

    // The name at i declared as kind (owner: a type's declaration, -1 at unit level).
    void Declare(std::size_t i, DeclarationKind kind, int owner, bool enumeration = false)
    {
        if (!Has(i))
            return;
        const Piece& piece = *pieces_[i];
        if (Linking()) {
            lastDeclared_ = a_.DeclaredAt(piece.file, piece.offset);
            return;
        }
        Made made;
        made.file = piece.file;
        made.offset = piece.offset;
        made.length = piece.length;
        made.kind = kind;
        made.key = piece.name;
        made.owner = owner;
        made.enumeration = enumeration;
        made.exported = section_ == Section::Interface;
        if (made.exported && owner < 0)
            exportedNames_.insert(made.key);
        lastDeclared_ = static_cast<int>(made_->size());
        made_->push_back(std::move(made));
    }

    void MarkType(int declared, std::vector<NameKey> ancestors = {})
    {
        if (!Linking() && declared >= 0) {
            (*made_)[declared].isType = true;
            (*made_)[declared].ancestors = std::move(ancestors);
        }
    }

    void Local(std::size_t i)
    {
        if (IsWord(i) && !scopes_.empty())
            scopes_.back().push_back(pieces_[i]->name);
    }

    bool IsLocal(NameKey key) const
    {
        for (const auto& scope : scopes_)
            if (std::find(scope.begin(), scope.end(), key) != scope.end())
                return true;
        return false;
    }

    void LinkTo(std::size_t i, Resolution target)
    {
        if (target.declaration >= 0 && !a_.VisibleIn(target.declaration, reading_))
            return;
        const Piece& piece = *pieces_[i];
        if (piece.kind == ekIdentifier)
            notes_->push_back({piece.file, piece.offset, piece.length, target});
    }

    static int First(const KeyTable& table, NameKey key) { return table.Find(key); }

    // A member of the type or of one of its ancestors in the tree.
    int Member(int type, NameKey key, int depth = 0) const
    {
        if (type < 0 || depth > 32)
            return -1;
        const TypeInfo* info = a_.TypeOf(type);
        if (!info)
            return -1;
        if (const int found = info->members.Find(key); found != -1)
            return found;  // Ambiguous too: an ancestor's is no better
        for (const int ancestor : info->resolvedAncestors)
            if (const int found = Member(ancestor, key, depth + 1); found != -1)
                return found;
        return -1;
    }

    bool OwnsMember(NameKey key) const
    {
        for (const int type : owners_)
            if (Member(type, key) != -1)
                return true;
        return false;
    }

    // What an unqualified identifier names here, or nothing.
    std::optional<Resolution> ResolveName(NameKey key) const
    {
        if (IsLocal(key) || withDepth_ > 0)
            return std::nullopt;
        for (auto type = owners_.rbegin(); type != owners_.rend(); ++type)
            if (const int member = Member(*type, key); member != -1)
                return member >= 0 ? std::optional(Resolution{-1, member}) : std::nullopt;
        const Module& module = a_.modules[module_];
        if (const int own = First(module.all, key); own != -1)
            return own >= 0 ? std::optional(Resolution{-1, own}) : std::nullopt;
        const std::span<const std::pair<int, int>> candidates = a_.exportedBy.Of(key);
        if (candidates.empty())
            return std::nullopt;
        // The last unit listed wins.
        int best = -1;
        std::ptrdiff_t bestPlace = -1;
        for (const auto& [unit, declaration] : candidates) {
            for (std::ptrdiff_t place = static_cast<std::ptrdiff_t>(knownUses_->size()) - 1; place > bestPlace; --place) {
                if ((*knownUses_)[static_cast<std::size_t>(place)].file == unit) {
                    best = declaration;
                    bestPlace = place;
                    break;
                }
            }
        }
        if (best < 0)
            return std::nullopt;
        return Resolution{-1, best};
    }

    // A unit named at i (dotted, perhaps): a uses unit or this unit itself;
    // its file and the index of its last piece.
    std::optional<std::pair<int, std::size_t>> UnitAt(std::size_t i) const
    {
        const Module& module = a_.modules[module_];
        NameKey name = 0;
        std::optional<std::pair<int, std::size_t>> best;
        for (std::size_t j = i; IsWord(j); j += 2) {
            name = j == i ? pieces_[j]->name : Dotted(name, pieces_[j]->name);
            if (module.isUnit && name == module.key)
                best = std::make_pair(module_, j);
            for (const UsesEntry& use : *knownUses_)
                if (use.key == name && use.file >= 0)
                    best = std::make_pair(use.file, j);
            if (!Sym(j + 1, '.'))
                break;
        }
        return best;
    }

    // An identifier used here: linked when it resolves. Follows what a name
    // before a "." leads into: a unit's interface, a type's members.
    void Reference(std::size_t i)
    {
        if (!Linking() || !IsWord(i) || i < handled_)
            return;
        const bool qualified = i >= 2 && Sym(i - 1, '.') && qualifierAt_ == i - 2;
        const Qualifier qualifier = qualified ? qualifier_ : Qualifier{};
        qualifierAt_ = std::string::npos;
        const NameKey key = pieces_[i]->name;
        if (!qualified && i >= 1 && Sym(i - 1, '.'))
            return;  // a member of something unknown
        if (!qualified && Sym(i + 1, '.') && !IsLocal(key) && withDepth_ == 0 && !OwnsMember(key)) {
            if (const auto unit = UnitAt(i); unit && Sym(unit->second + 1, '.')) {
                for (std::size_t j = i; j <= unit->second; j += 2)
                    LinkTo(j, {unit->first, -1});
                handled_ = unit->second + 1;
                qualifier_ = Qualifier{unit->first, -1};
                qualifierAt_ = unit->second;
                return;
            }
        }
        std::optional<Resolution> target;
        if (qualifier.unit >= 0) {
            const Module& unit = a_.modules[qualifier.unit];
            if (const int found = First(qualifier.unit == module_ ? unit.all : unit.exported, key); found >= 0)
                target = Resolution{-1, found};
        } else if (qualifier.type >= 0) {
            if (const int found = Member(qualifier.type, key); found >= 0)
                target = Resolution{-1, found};
        } else if (!qualified) {
            target = ResolveName(key);
        }
        if (!target)
            return;
        LinkTo(i, *target);
        if (a_.TypeOf(target->declaration)) {
            qualifier_ = Qualifier{-1, target->declaration};
            qualifierAt_ = i;
        }
    }

    // Passes the piece at p_, linking it when it is an identifier.
    void Step()
    {
        if (IsName(p_))
            Reference(p_);
        ++p_;
    }

    void SkipTo(char symbol)
    {
        while (Has(p_) && !Sym(p_, symbol))
            ++p_;
    }

    // --- the grammar, as far as declarations and scopes need it

    void Header()
    {
        if (!Is(p_, cUnit) && !Is(p_, cProgram) && !Is(p_, cLibrary) && !Is(p_, cPackage))
            return;
        section_ = Is(p_, cUnit) ? Section::None : Section::Program;
        SkipTo(';');
        ++p_;
        if (!Linking())
            ImplicitUses();
    }

    // System is used by every unit but itself; objpas under the objfpc and
    // delphi modes.
    void ImplicitUses()
    {
        const auto add = [&](std::string_view name) {
            const NameKey key = KeyOf(name);
            if (a_.modules[module_].key == key)
                return;
            const int file = UnitFile(
                a_.index, std::string(name), module_, [&](int candidate) { return a_.modules[candidate].isUnit; },
                a_.options.unitFolders);
            if (file >= 0 && file != module_)
                uses.push_back({key, file});
        };
        add("system");
        if (mode_ == "objfpc" || mode_ == "delphi" || mode_ == "delphiunicode")
            add("objpas");
    }

    void TopLevel()
    {
        switch (Has(p_) ? pieces_[p_]->code : cNone) {
        case cInterface:
            section_ = Section::Interface;
            ++p_;
            return;
        case cImplementation:
            section_ = Section::Implementation;
            ++p_;
            return;
        case cUses:
        case cContains:
        case cRequires:
            Uses();
            return;
        case cType:
            ++p_;
            TypeSection(-1);
            return;
        case cConst:
            ++p_;
            ConstSection(-1, DeclarationKind::Constant);
            return;
        case cResourcestring:
            ++p_;
            ConstSection(-1, DeclarationKind::ResourceString);
            return;
        case cVar:
        case cThreadvar:
            ++p_;
            VarSection();
            return;
        case cLabel:
            SkipTo(';');
            ++p_;
            return;
        case cGeneric:
            ++p_;
            return;
        case cBegin:
        case cAsm:
            Block();
            return;
        case cInitialization:
        case cFinalization:
            ++p_;
            Statements(0);
            return;
        case cEnd:
            if (Sym(p_ + 1, '.')) {
                p_ = pieces_.size();
                return;
            }
            break;
        default:
            if (IsRoutineStart(p_)) {
                Routine(false);
                return;
            }
            break;
        }
        Step();
    }

    void Uses()
    {
        ++p_;
        while (Has(p_) && !Sym(p_, ';')) {
            if (!IsWord(p_)) {
                ++p_;
                continue;
            }
            const std::size_t first = p_;
            NameKey key = pieces_[p_]->name;
            std::string name = Folded(Text(p_));
            std::size_t last = p_;
            while (Sym(last + 1, '.') && IsWord(last + 2)) {
                last += 2;
                key = Dotted(key, pieces_[last]->name);
                name += '.';
                name += Folded(Text(last));
            }
            p_ = last + 1;
            int file = -1;
            if (Is(p_, cIn) && Has(p_ + 1) && pieces_[p_ + 1]->kind == ekString) {
                std::string_view path = Text(p_ + 1);
                if (path.size() >= 2)
                    path = path.substr(1, path.size() - 2);
                if (const auto place = Normalized(FolderOf(a_.files[pieces_[first]->file].path), path))
                    file = a_.index.AtPath(*place);
                p_ += 2;
            }
            if (file < 0)
                file = UnitFile(
                    a_.index, name, pieces_[first]->file, [&](int candidate) { return a_.modules[candidate].isUnit; },
                    a_.options.unitFolders);
            if (file == module_)
                file = -1;
            if (!Linking())
                uses.push_back({key, file});
            else if (file >= 0)
                for (std::size_t j = first; j <= last; j += 2)
                    LinkTo(j, {file, -1});
        }
        ++p_;
    }

    // Names up to ":" or "=", separated by commas.
    std::vector<std::size_t> NameList()
    {
        std::vector<std::size_t> names;
        while (IsName(p_)) {
            names.push_back(p_++);
            if (!Sym(p_, ','))
                break;
            ++p_;
        }
        return names;
    }

    // Passes what starts at p_ up to the ";" that ends it, at bracket depth 0,
    // linking on the way (or up to "=" with stopAtEquals). Records and objects
    // inside (an array of record...) are read as anonymous bodies.
    void Through(bool stopAtEquals = false)
    {
        int depth = 0;
        while (Has(p_)) {
            if (depth == 0 && (Sym(p_, ';') || (stopAtEquals && Sym(p_, '='))))
                return;
            if (Sym(p_, '(') || Sym(p_, '['))
                ++depth;
            else if (Sym(p_, ')') || Sym(p_, ']'))
                depth = std::max(0, depth - 1);
            if (depth == 0 && (Is(p_, cRecord) || Is(p_, cObject))) {
                ++p_;
                Body(-1);
                continue;
            }
            const bool typeStarts = p_ > 0 && (Sym(p_ - 1, ':') || Sym(p_ - 1, '=') || Is(p_ - 1, cOf));
            if (depth == 0 && typeStarts && (Is(p_, cProcedure) || Is(p_, cFunction))) {
                ProceduralType();
                continue;
            }
            if (depth == 0 && (Is(p_, cEnd) || IsSectionWord(p_)))
                return;
            Step();
        }
    }

    // "procedure(Sender: TObject) of object" as a type: its parameters name nothing outside.
    void ProceduralType()
    {
        ++p_;
        scopes_.emplace_back();
        Parameters();
        scopes_.pop_back();
        if (Sym(p_, ':')) {
            ++p_;
            if (IsName(p_))
                Step();
        }
        if (Is(p_, cOf) && Is(p_ + 1, cObject))
            p_ += 2;
    }

    // The directives after a heading (or a variable, a type) at the ";" at
    // p_, each up to its own ";". Leaves p_ at the last ";".
    void SkipDirectives()
    {
        while (Sym(p_, ';')) {
            const std::size_t next = p_ + 1;
            if (Sym(next, '[')) {  // Free Pascal's bracketed directives
                p_ = next;
                SkipTo(']');
                ++p_;
                continue;
            }
            if (!Has(next) || !pieces_[next]->directive)
                return;
            // In a class body "public" starts a member section.
            if (!owners_.empty() && IsVisibilityCode(pieces_[next]->code))
                return;
            // "name := 1" is a statement, "x = 1" a constant: no directive.
            if (Sym(next + 1, '=') || Assign(next + 1) || Sym(next + 1, ':') || Sym(next + 1, ','))
                return;
            p_ = next;
            while (Has(p_) && !Sym(p_, ';')) {
                if (Is(p_, cForward) || Is(p_, cExternal))
                    noBody_ = true;
                ++p_;
            }
        }
    }

    void TypeSection(int owner)
    {
        while (Has(p_)) {
            if (Is(p_, cGeneric) && IsName(p_ + 1))
                ++p_;
            if (!(IsName(p_) && (Sym(p_ + 1, '=') || Sym(p_ + 1, '<'))))
                return;
            const std::size_t name = p_++;
            scopes_.emplace_back();
            if (Sym(p_, '<')) {
                for (++p_; Has(p_) && !Sym(p_, '>'); ++p_)
                    if (IsName(p_) && (Sym(p_ + 1, ',') || Sym(p_ + 1, '>') || Sym(p_ + 1, ':') || Sym(p_ + 1, ';')))
                        Local(p_);
                ++p_;
            }
            if (!Sym(p_, '=')) {
                scopes_.pop_back();
                return;
            }
            ++p_;
            TypeDefinition(name, owner);
            scopes_.pop_back();
            if (Sym(p_, ';'))
                SkipDirectives();
            if (Sym(p_, ';'))
                ++p_;
        }
    }

    // The ancestors in parentheses after class, object or interface: the
    // last part of each name.
    std::vector<NameKey> Ancestors()
    {
        std::vector<NameKey> names;
        if (!Sym(p_, '('))
            return names;
        ++p_;
        NameKey last = 0;  // no name has the key 0 but by a chance not worth a branch
        while (Has(p_) && !Sym(p_, ')')) {
            if (IsWord(p_)) {
                last = pieces_[p_]->name;
                Reference(p_);
            } else if (Sym(p_, ',') && last != 0) {
                names.push_back(last);
                last = 0;
            }
            ++p_;
        }
        if (last != 0)
            names.push_back(last);
        ++p_;
        return names;
    }

    void TypeDefinition(std::size_t name, int owner)
    {
        if (Is(p_, cType))
            ++p_;
        if (Is(p_, cPacked) || Is(p_, cBitpacked))
            ++p_;
        if (Is(p_, cClass) || Is(p_, cObject) || Is(p_, cInterface) || Is(p_, cDispinterface)) {
            const Code code = pieces_[p_]->code;
            ++p_;
            if (Sym(p_, ';'))
                return;  // a forward declaration: the full one comes later
            if (code == cClass && Is(p_, cOf)) {
                Declare(name, DeclarationKind::Type, owner);
                Through();
                return;
            }
            while (Is(p_, cSealed) || Is(p_, cAbstract))
                ++p_;
            // A class of another runtime: external 'java.awt' name 'Frame'.
            if (Is(p_, cExternal)) {
                ++p_;
                if (Has(p_) && pieces_[p_]->kind == ekString)
                    ++p_;
                if (IsWord(p_) && Folded(Text(p_)) == "name") {
                    ++p_;
                    if (Has(p_) && pieces_[p_]->kind == ekString)
                        ++p_;
                }
            }
            std::vector<NameKey> ancestors;
            if (Is(p_, cHelper)) {
                ++p_;
                ancestors = Ancestors();
                if (Is(p_, cFor)) {
                    ++p_;
                    Step();
                }
            } else {
                ancestors = Ancestors();
            }
            const DeclarationKind kind = code == cClass    ? DeclarationKind::Class
                                         : code == cObject ? DeclarationKind::Object
                                                           : DeclarationKind::Interface;
            Declare(name, kind, owner);
            const int type = lastDeclared_;
            MarkType(type, std::move(ancestors));
            if (Sym(p_, ';'))
                return;  // "class(TParent);": no body of its own
            if (Sym(p_, '[')) {  // an interface's GUID
                SkipTo(']');
                ++p_;
            }
            Body(type);
            return;
        }
        if (Is(p_, cRecord)) {
            ++p_;
            Declare(name, DeclarationKind::Record, owner);
            const int type = lastDeclared_;
            MarkType(type);
            Body(type);
            return;
        }
        if (Sym(p_, '(')) {
            Declare(name, DeclarationKind::Enumeration, owner);
            const int type = lastDeclared_;
            MarkType(type);
            for (++p_; Has(p_) && !Sym(p_, ')');) {
                if (!IsName(p_)) {
                    ++p_;
                    continue;
                }
                // At the level of the type itself, and reached through it too: TColor.clRed.
                Declare(p_, DeclarationKind::EnumerationValue, type >= 0 && !Linking() ? type : owner, true);
                ++p_;
                int depth = 0;
                while (Has(p_) && !(depth == 0 && (Sym(p_, ',') || Sym(p_, ')')))) {
                    if (Sym(p_, '('))
                        ++depth;
                    else if (Sym(p_, ')'))
                        --depth;
                    Step();
                }
            }
            ++p_;
            return;
        }
        if (Is(p_, cProcedure) || Is(p_, cFunction) || Is(p_, cReference)) {
            Declare(name, DeclarationKind::Type, owner);
            if (Is(p_, cReference))
                p_ += 2;
            ++p_;
            scopes_.emplace_back();
            Parameters();
            if (Sym(p_, ':')) {
                ++p_;
                Through();
            }
            scopes_.pop_back();
            Through();
            return;
        }
        Declare(name, DeclarationKind::Type, owner);
        Through();
    }

    // A class, record, object or interface body, from after its heading
    // through its "end". owner: the type's declaration (-1: anonymous).
    void Body(int owner)
    {
        owners_.push_back(owner);
        enum class Part { Fields, Constants, Types };
        Part part = Part::Fields;
        while (Has(p_) && !Is(p_, cEnd)) {
            const Code code = pieces_[p_]->code;
            if (IsVisibilityCode(code) && !Sym(p_ + 1, ':') && !Sym(p_ + 1, ',')) {
                ++p_;
                part = Part::Fields;
            } else if (code == cClass && !IsRoutineStart(p_)) {
                ++p_;  // class var, class property
            } else if (code == cVar || code == cThreadvar) {
                ++p_;
                part = Part::Fields;
            } else if (code == cConst) {
                ++p_;
                part = Part::Constants;
            } else if (code == cType) {
                ++p_;
                part = Part::Types;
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
            } else if (part == Part::Types && IsName(p_) && (Sym(p_ + 1, '=') || Sym(p_ + 1, '<'))) {
                TypeSection(owner);
            } else if (part == Part::Constants && IsName(p_) && (Sym(p_ + 1, '=') || Sym(p_ + 1, ':'))) {
                ConstSection(owner, DeclarationKind::Constant);
            } else if (IsName(p_) && (Sym(p_ + 1, ':') || Sym(p_ + 1, ','))) {
                Fields(owner);
            } else if (IsSectionWord(p_)) {
                break;  // lost: the body ended without its "end"
            } else {
                Step();
            }
        }
        if (Is(p_, cEnd))
            ++p_;
        owners_.pop_back();
    }

    // The rest of a field or variable: ": Type", its directives, the ";".
    void TypeAndEnd()
    {
        if (Sym(p_, ':')) {
            ++p_;
            Through();
        }
        if (Sym(p_, ';'))
            SkipDirectives();
        if (Sym(p_, ';'))
            ++p_;
    }

    void Fields(int owner)
    {
        for (const std::size_t field : NameList())
            if (owner >= 0)
                Declare(field, DeclarationKind::Field, owner);
        TypeAndEnd();
    }

    // A record's variant part: "case Tag: Integer of 1: (A: Byte); 2: (B: Word);".
    void VariantPart(int owner)
    {
        ++p_;
        if (IsName(p_) && Sym(p_ + 1, ':')) {
            if (owner >= 0)
                Declare(p_, DeclarationKind::Field, owner);
            p_ += 2;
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

    void FieldsInParentheses(int owner)
    {
        for (const std::size_t field : NameList())
            if (owner >= 0)
                Declare(field, DeclarationKind::Field, owner);
        if (Sym(p_, ':'))
            ++p_;
        int depth = 0;
        while (Has(p_) && !(depth == 0 && (Sym(p_, ';') || Sym(p_, ')')))) {
            if (Sym(p_, '('))
                ++depth;
            else if (Sym(p_, ')'))
                --depth;
            if (Is(p_, cRecord)) {
                ++p_;
                Body(-1);
                continue;
            }
            Step();
        }
        if (Sym(p_, ';'))
            ++p_;
    }

    void Property(int owner)
    {
        ++p_;
        if (IsName(p_) && owner >= 0)
            Declare(p_, DeclarationKind::Property, owner);
        ++p_;
        if (Sym(p_, '[')) {
            scopes_.emplace_back();
            for (++p_; Has(p_) && !Sym(p_, ']');) {
                if (IsName(p_) && (Sym(p_ + 1, ':') || Sym(p_ + 1, ','))) {
                    for (const std::size_t name : NameList())
                        Local(name);
                    continue;
                }
                Step();
            }
            ++p_;
            scopes_.pop_back();
        }
        // The specifiers: their words are no names, what follows them may be.
        int depth = 0;
        while (Has(p_) && !(depth == 0 && Sym(p_, ';')) && !Is(p_, cEnd)) {
            if (Sym(p_, '(') || Sym(p_, '['))
                ++depth;
            else if (Sym(p_, ')') || Sym(p_, ']'))
                --depth;
            if (IsWord(p_) && pieces_[p_]->specifier && !Sym(p_ - 1, '.')) {
                ++p_;
                continue;
            }
            Step();
        }
        if (Sym(p_, ';') && Is(p_ + 1, cDefault) && Sym(p_ + 2, ';'))
            p_ += 2;
        if (Sym(p_, ';'))
            SkipDirectives();
        if (Sym(p_, ';'))
            ++p_;
    }

    // A routine's parameter list: its names local to the current scope. Gives
    // a key of its text, which tells overloads apart (0: no list).
    NameKey Parameters()
    {
        if (!Sym(p_, '('))
            return 0;
        const std::size_t open = p_;
        ++p_;
        int depth = 0;
        bool names = true;  // at the start of a group: modifiers, then names
        while (Has(p_)) {
            if (depth == 0 && Sym(p_, ')'))
                break;
            if (Sym(p_, '(') || Sym(p_, '['))
                ++depth;
            else if (Sym(p_, ')') || Sym(p_, ']'))
                --depth;
            if (depth == 0 && Sym(p_, ';')) {
                names = true;
                ++p_;
                continue;
            }
            if (names && (Is(p_, cConst) || Is(p_, cVar) || Is(p_, cOut) || Is(p_, cConstref))) {
                ++p_;
                continue;
            }
            if (names && IsName(p_)) {
                for (const std::size_t name : NameList())
                    Local(name);
                names = false;
                continue;
            }
            names = false;
            Step();
        }
        NameKey signature = 0x5bd1e995;
        for (std::size_t i = open + 1; i < p_ && i < pieces_.size(); ++i) {
            const Piece& piece = *pieces_[i];
            signature = Dotted(signature, piece.name != 0 ? piece.name
                                          : piece.symbol != 0 ? static_cast<NameKey>(static_cast<unsigned char>(piece.symbol))
                                                              : KeyOf(a_.Text(piece)));
        }
        ++p_;
        return signature;
    }

    static DeclarationKind RoutineKind(Code code)
    {
        switch (code) {
        case cFunction: return DeclarationKind::Function;
        case cConstructor: return DeclarationKind::Constructor;
        case cDestructor: return DeclarationKind::Destructor;
        case cOperator: return DeclarationKind::Operator;
        default: return DeclarationKind::Procedure;
        }
    }

    void MemberRoutine(int owner)
    {
        if (Is(p_, cClass))
            ++p_;
        const DeclarationKind kind = RoutineKind(pieces_[p_]->code);
        ++p_;
        int declared = -1;
        if (IsName(p_)) {
            // A method resolution clause: "procedure IFoo.Bar = Baz;".
            if (Sym(p_ + 1, '.')) {
                SkipTo(';');
                ++p_;
                return;
            }
            if (owner >= 0) {
                Declare(p_, kind, owner);
                declared = lastDeclared_;
            }
            ++p_;
        }
        scopes_.emplace_back();
        if (Sym(p_, '<')) {
            while (Has(p_) && !Sym(p_, '>'))
                Local(p_++);
            ++p_;
        }
        const NameKey signature = Parameters();
        if (!Linking() && declared >= 0)
            (*made_)[declared].signature = signature;
        if (Sym(p_, ':')) {
            ++p_;
            Through();
        }
        scopes_.pop_back();
        Through();
        if (Sym(p_, ';'))
            SkipDirectives();
        noBody_ = false;
        if (Sym(p_, ';'))
            ++p_;
    }

    void ConstSection(int owner, DeclarationKind kind)
    {
        while (IsName(p_) && (Sym(p_ + 1, '=') || Sym(p_ + 1, ':'))) {
            if (inRoutine_ > 0)
                Local(p_);
            else
                Declare(p_, kind, owner);
            ++p_;
            if (Sym(p_, ':')) {
                ++p_;
                Through(true);
            }
            if (Sym(p_, '=')) {
                ++p_;
                Through();
            }
            if (Sym(p_, ';'))
                SkipDirectives();
            if (Sym(p_, ';'))
                ++p_;
        }
    }

    void VarSection()
    {
        while (IsName(p_) && (Sym(p_ + 1, ':') || Sym(p_ + 1, ','))) {
            for (const std::size_t name : NameList()) {
                if (inRoutine_ > 0)
                    Local(name);
                else
                    Declare(name, DeclarationKind::Variable, -1);
            }
            TypeAndEnd();
        }
    }

    void Routine(bool nested)
    {
        if (Is(p_, cClass))
            ++p_;
        const Code code = pieces_[p_]->code;
        const DeclarationKind kind = RoutineKind(code);
        ++p_;
        // The name's parts: Bar, or TFoo.Bar, or TOuter.TInner.Bar.
        std::vector<std::size_t> parts;
        if (code == cOperator) {
            while (Has(p_) && !Sym(p_, '(') && !Sym(p_, ';'))
                ++p_;
        } else {
            while (IsWord(p_)) {
                parts.push_back(p_++);
                if (Sym(p_, '<')) {  // generic parameters of a method's type
                    SkipTo('>');
                    ++p_;
                }
                if (!Sym(p_, '.') || !IsWord(p_ + 1))
                    break;
                ++p_;
            }
        }
        scopes_.emplace_back();
        if (Sym(p_, '<')) {
            while (Has(p_) && !Sym(p_, '>'))
                Local(p_++);
            ++p_;
        }
        const NameKey signature = Parameters();
        if (IsName(p_) && Sym(p_ + 1, ':'))  // Free Pascal's named result: operator + (a, b: T) r: T
            Local(p_++);
        if (Sym(p_, ':')) {
            ++p_;
            Through();
        }
        Through();
        noBody_ = false;
        if (Sym(p_, ';'))
            SkipDirectives();

        int methodOf = -1;
        if (parts.size() == 1) {
            const Module& module = a_.modules[module_];
            const Piece& piece = *pieces_[parts[0]];
            const bool declaredHere = a_.DeclaredAt(piece.file, piece.offset) >= 0;
            if (nested) {
                // A name of the routine around it.
                if (scopes_.size() >= 2)
                    scopes_[scopes_.size() - 2].push_back(piece.name);
            } else if (section_ == Section::Implementation && Linking() && !declaredHere) {
                // The body of a routine the interface declared: the overload of that parameter list.
                const auto routines = module.exportedRoutines.find(piece.name);
                if (routines != module.exportedRoutines.end())
                    if (const int declared = Overload(routines->second, signature); declared >= 0)
                        LinkTo(parts[0], {-1, declared});
            } else if (section_ != Section::Implementation || Linking() || !ExportedHere(piece.name)) {
                Declare(parts[0], kind, -1);
                if (!Linking() && lastDeclared_ >= 0)
                    (*made_)[lastDeclared_].signature = signature;
            }
        } else if (parts.size() >= 2 && Linking()) {
            // A method's body: its type's name, then the member.
            Reference(parts[0]);
            int type = -1;
            if (const auto found = ResolveName(pieces_[parts[0]]->name); found && a_.TypeOf(found->declaration))
                type = found->declaration;
            for (std::size_t k = 1; k < parts.size() && type >= 0; ++k) {
                if (k + 1 < parts.size()) {
                    const int member = Member(type, pieces_[parts[k]]->name);
                    if (member >= 0)
                        LinkTo(parts[k], {-1, member});
                    type = a_.TypeOf(member) ? member : -1;
                    continue;
                }
                const TypeInfo* info = a_.TypeOf(type);
                const auto routines = info->routines.find(pieces_[parts[k]]->name);
                if (routines != info->routines.end())
                    if (const int declared = Overload(routines->second, signature); declared >= 0)
                        LinkTo(parts[k], {-1, declared});
            }
            methodOf = type;
        }
        const bool body = !noBody_ && section_ != Section::Interface && section_ != Section::None;
        noBody_ = false;
        if (Sym(p_, ';'))
            ++p_;
        if (body) {
            if (methodOf >= 0)
                owners_.push_back(methodOf);
            ++inRoutine_;
            RoutineBody();
            --inRoutine_;
            if (methodOf >= 0)
                owners_.pop_back();
        }
        scopes_.pop_back();
    }

    // First pass: whether the interface has declared this name already.
    bool ExportedHere(NameKey key) const { return exportedNames_.contains(key); }

    // Of a name's routines, the one a body with this parameter list belongs
    // to: the only one, or the overload of the same list; -1 when unsure.
    int Overload(const std::vector<int>& routines, NameKey signature) const
    {
        if (routines.size() == 1)
            return routines.front();
        int found = -1;
        for (const int routine : routines) {
            if (a_.signatureOf[routine] != signature)
                continue;
            if (found >= 0)
                return -1;
            found = routine;
        }
        return found;
    }

    // Local declarations, then the block.
    void RoutineBody()
    {
        while (Has(p_)) {
            switch (pieces_[p_]->code) {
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
                    Local(p_);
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
    void LocalTypes()
    {
        while (IsName(p_) && (Sym(p_ + 1, '=') || Sym(p_ + 1, '<'))) {
            Local(p_);
            SkipTo('=');
            ++p_;
            if (Is(p_, cPacked))
                ++p_;
            if (Is(p_, cClass) || Is(p_, cRecord) || Is(p_, cObject)) {
                ++p_;
                if (!Sym(p_, ';')) {
                    Ancestors();
                    Body(-1);
                }
            } else if (Sym(p_, '(')) {
                for (; Has(p_) && !Sym(p_, ')'); ++p_)
                    Local(p_);
                ++p_;
            }
            Through();
            if (Sym(p_, ';'))
                ++p_;
        }
    }

    // A block from its "begin" or "asm" through its "end".
    void Block()
    {
        ++p_;
        Statements(1);
    }

    // Statements up to the "end" that closes depth blocks; with depth 0,
    // those of an initialization section, up to the next section or "end.".
    void Statements(int depth)
    {
        struct With {
            int depth;
            bool block;  // its statement is a begin...end block
        };
        std::vector<With> withs;
        const auto endWiths = [&] {
            while (!withs.empty() && ((withs.back().block && depth < withs.back().depth) ||
                                      (!withs.back().block && depth <= withs.back().depth))) {
                withs.pop_back();
                --withDepth_;
            }
        };
        const auto leave = [&] {
            withDepth_ -= static_cast<int>(withs.size());
            withs.clear();
        };
        int pendingWiths = 0;
        while (Has(p_)) {
            const Code code = pieces_[p_]->code;
            if (depth == 0 && (code == cFinalization || code == cInitialization || (code == cEnd && Sym(p_ + 1, '.'))))
                return leave();
            switch (code) {
            case cEnd:
                ++p_;
                --depth;
                endWiths();
                if (depth <= 0)
                    return leave();
                continue;
            case cBegin:
            case cCase:
            case cTry:
            case cAsm:
                ++depth;
                ++p_;
                continue;
            case cRecord:
                ++depth;
                ++p_;
                continue;
            case cElse:
            case cUntil:
            case cExcept:
            case cFinally:
                endWiths();
                ++p_;
                continue;
            case cWith:
                ++pendingWiths;
                ++p_;
                continue;
            case cDo:
                ++p_;
                if (pendingWiths > 0) {
                    --pendingWiths;
                    const bool block = Is(p_, cBegin);
                    withs.push_back({block ? depth + 1 : depth, block});
                    ++withDepth_;
                }
                continue;
            case cOn:
                if (IsName(p_ + 1) && Sym(p_ + 2, ':')) {
                    Local(p_ + 1);
                    p_ += 3;
                    continue;
                }
                break;
            case cVar:  // inline variables
                if (IsName(p_ + 1)) {
                    ++p_;
                    for (const std::size_t name : NameList())
                        Local(name);
                    continue;
                }
                break;
            case cInherited:
                ++p_;
                if (IsName(p_))
                    ++p_;  // a member of an ancestor, not always known
                continue;
            case cGoto:
                p_ += 2;
                continue;
            case cProcedure:
            case cFunction:  // an anonymous routine: its parameters shadow from here on
                ++p_;
                Parameters();
                continue;
            default:
                break;
            }
            if (Sym(p_, ';')) {
                endWiths();
                ++p_;
                continue;
            }
            if (IsName(p_) && Sym(p_ + 1, ':') && IsLocal(pieces_[p_]->name)) {
                p_ += 2;  // a label
                continue;
            }
            Step();
        }
        leave();
    }

    const Analysis& a_;
    const int module_;
    const std::string& mode_;
    std::vector<Made>* made_ = nullptr;
    std::vector<Note>* notes_ = nullptr;
    const std::vector<const Piece*>& pieces_;
    std::size_t p_ = 0;
    Section section_ = Section::Program;
    std::vector<std::vector<NameKey>> scopes_;
    std::vector<int> owners_;  // the types whose members are in scope, innermost last
    int withDepth_ = 0;
    int inRoutine_ = 0;
    bool noBody_ = false;
    int lastDeclared_ = -1;

    struct Qualifier {
        int unit = -1;
        int type = -1;
    };
    Qualifier qualifier_;
    std::size_t qualifierAt_ = std::string::npos;
    std::size_t handled_ = 0;
    std::unordered_set<NameKey> exportedNames_;  // first pass: the interface's unit-level names
    std::size_t reading_ = 0;
    const std::vector<UsesEntry>* knownUses_ = nullptr;  // second pass
};

}  // namespace

ModuleDeclarations CollectDeclarations(const Analysis& analysis, const ModuleReading& reading)
{
    ModuleDeclarations declarations;
    Walker walker(analysis, reading, declarations.made);
    walker.Run();
    declarations.uses = std::move(walker.uses);
    return declarations;
}

std::vector<Note> CollectLinks(const Analysis& analysis, const ModuleReading& reading, std::size_t readingIndex,
                               const std::vector<UsesEntry>& uses)
{
    std::vector<Note> notes;
    Walker(analysis, reading, readingIndex, uses, notes).Run();
    return notes;
}

}  // namespace site
