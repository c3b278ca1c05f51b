/*
 * Walks the pieces of a Pascal source section by section, with p_ as the position its methods
 * share and move. The same walk serves two passes: collecting, through CollectDeclarations,
 * records declarations and used units; linking, through CollectLinks, finds declarations again by
 * file and offset and hands names to binder_. TopLevel picks the method for the construct at p_,
 * and what it does not know goes to Step, whose stride depends on the pass.
 */
#include "walker.h"

#include <algorithm>

#include "walkergrammar.h"

namespace site {

// Through stops at these words outside brackets, so a declaration lacking its ";" does not run on
// into the next section. "interface" is not among them: in Pascal it can begin a type as well as a
// section.
bool Walker::IsSectionWord(std::size_t i) const
{
    if (!Has(i))
        return false;
    switch (view_.At(i).code) {
    case cType: case cVar: case cConst: case cResourcestring: case cThreadvar: case cLabel: case cBegin:
    case cImplementation: case cInitialization: case cFinalization: case cUses: case cAsm: case cProcedure:
    case cFunction: case cConstructor: case cDestructor: case cOperator: case cExports:
        return true;
    default:
        return false;
    }
}

void Walker::Declare(std::size_t i, DeclarationKind kind, int owner, bool enumeration)
{
    if (!Has(i))
        return;
    const Piece& piece = view_.At(i);
    // Linking adds nothing and takes the number DeclaredAt gives for this spot. When collecting,
    // lastDeclared_ is instead the index in made_, so its meaning depends on the pass.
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
    // Only members of a body take the current visibility; enumeration values and declarations
    // without an owner (-1) keep Made's initial one.
    if (inBody_ > 0 && owner >= 0 && !enumeration)
        made.visibility = visibility_;
    lastDeclared_ = static_cast<int>(made_->size());
    made_->push_back(std::move(made));
}

void Walker::Step()
{
    if (Linking() && (IsName(p_) || Is(p_, cInherited) || Sym(p_, '@'))) {
        // Expression may pass many pieces at once. If it has not moved, one piece is passed
        // anyway, so that loops built on Step come to an end.
        const std::size_t end = binder_->Expression(p_);
        p_ = end > p_ ? end : p_ + 1;
        return;
    }
    ++p_;
}

// Returns the positions of the names and leaves p_ on the piece after the list: "A, B: Integer"
// gives two positions, with p_ at the ":". With no name at p_ the result is empty and p_ stays.
std::vector<std::size_t> Walker::NameList()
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

void Walker::Header()
{
    if (!Is(p_, cUnit) && !Is(p_, cProgram) && !Is(p_, cLibrary) && !Is(p_, cPackage))
        return;
    // Must be read before SkipTo leaves the keyword. A unit is in no section until "interface"
    // comes, and Declare exports only what stands in that one.
    section_ = Is(p_, cUnit) ? Section::None : Section::Program;
    SkipTo(';');
    ++p_;
    if (!Linking())
        ImplicitUses();
}

// System is used by every unit but itself; objpas under the objfpc and
// delphi modes.
void Walker::ImplicitUses()
{
    const auto add = [&](std::string_view name) {
        const NameKey key = KeyOf(name);
        if (a_.modules[static_cast<std::size_t>(module_)].key == key)
            return;
        const auto isUnit = [&](int candidate) {
            return candidate != module_ && a_.modules[static_cast<std::size_t>(candidate)].isUnit;
        };
        const int file = UnitFile(a_.index, std::string(name), module_, isUnit, a_.options.unitFolders);
        // A unit that is not found is still recorded, with -1 and the files UnitFilesNamed gives
        // for its name.
        if (file >= 0 && file != module_)
            uses.push_back({key, file});
        else if (file < 0)
            uses.push_back({key, -1, UnitFilesNamed(a_.index, std::string(name), isUnit)});
    };
    add("system");
    if (mode_ == "objfpc" || mode_ == "delphi" || mode_ == "delphiunicode")
        add("objpas");
}

void Walker::TopLevel()
{
    switch (Has(p_) ? view_.At(p_).code : cNone) {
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
        // Owner -1 marks what is declared here as belonging to no type.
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
    case cExports:
        Exports();
        return;
    case cGeneric:
        // Only the word itself is passed; the next call deals with what follows it.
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
        // The closing "end." moves p_ past the last piece, so nothing after it is read. An "end"
        // without the point is merely stepped over.
        if (Sym(p_ + 1, '.')) {
            p_ = view_.Size();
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

void Walker::Uses()
{
    ++p_;
    while (Has(p_) && !Sym(p_, ';')) {
        if (!IsWord(p_)) {
            ++p_;
            continue;
        }
        const std::size_t first = p_;
        NameKey key = Key(p_);
        std::string name = Folded(view_.Text(p_));
        std::size_t last = p_;
        // Gathers a dotted name whole, as key and as folded text. For "A.B.C", last ends four
        // pieces after first, the points being pieces of their own.
        while (Sym(last + 1, '.') && IsWord(last + 2)) {
            last += 2;
            key = Dotted(key, Key(last));
            name += '.';
            name += Folded(view_.Text(last));
        }
        p_ = last + 1;
        int file = -1;
        if (Is(p_, cIn) && Has(p_ + 1) && view_.At(p_ + 1).kind == ekString) {
            std::string_view path = view_.Text(p_ + 1);
            // Cuts off the quotes. The path is then taken from the folder of the file in which the
            // name stands.
            if (path.size() >= 2)
                path = path.substr(1, path.size() - 2);
            if (const auto place = Normalized(FolderOf(a_.files[static_cast<std::size_t>(view_.At(first).file)].path), path))
                file = a_.index.AtPath(*place);
            p_ += 2;
        }
        // Reached without an "in" path, or when that path led to no file: the name decides.
        if (file < 0)
            file = UnitFile(
                a_.index, name, view_.At(first).file,
                [&](int candidate) { return a_.modules[static_cast<std::size_t>(candidate)].isUnit; },
                a_.options.unitFolders);
        // A module is not to use itself, so such an entry counts as not found.
        if (file == module_)
            file = -1;
        // Collecting records the entry, with candidate files if none was settled on. Linking ties
        // each word of the name to the file, going by twos to pass over the points.
        if (!Linking())
            uses.push_back({key, file,
                            file >= 0 ? std::vector<int>() : UnitFilesNamed(a_.index, name, [&](int candidate) {
                                return candidate != module_ &&
                                       a_.modules[static_cast<std::size_t>(candidate)].isUnit;
                            })});
        else if (file >= 0)
            for (std::size_t j = first; j <= last; j += 2)
                binder_->LinkToFile(j, file);
    }
    ++p_;
}

// "exports P, Q name 'q' index 3 resident;": each item's routine, no more.
void Walker::Exports()
{
    ++p_;
    while (Has(p_) && !Sym(p_, ';')) {
        // When linking, this Step binds the routine; the loop after it passes the item's other
        // words unbound.
        if (IsName(p_))
            Step();
        while (Has(p_) && !Sym(p_, ',') && !Sym(p_, ';'))
            ++p_;
        if (Sym(p_, ','))
            ++p_;
    }
    ++p_;
}

// Passes what starts at p_ up to the ";" that ends it, at bracket depth 0,
// binding on the way (or up to "=" with stopAtEquals). Records and objects
// inside are read as anonymous bodies.
void Walker::Through(bool stopAtEquals)
{
    // Never falls below zero, so a stray closing bracket does not switch off the tests made at
    // depth 0.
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
        // Tells the type in "F: procedure" from a routine that begins after an unfinished
        // declaration. It has to be tested before IsSectionWord, which would stop at both.
        const bool typeStarts = p_ > 0 && (Sym(p_ - 1, ':') || Sym(p_ - 1, '=') || Is(p_ - 1, cOf));
        if (depth == 0 && typeStarts && (Is(p_, cProcedure) || Is(p_, cFunction))) {
            ProceduralType();
            continue;
        }
        if (depth == 0 && (Is(p_, cEnd) || IsSectionWord(p_)))
            return;
        // A record constant's field names, "(X: 1; Y: 2)", are no uses of
        // what the scope calls so (nor is a parameter's name).
        if (depth > 0 && IsName(p_) && Sym(p_ + 1, ':') && (Sym(p_ - 1, '(') || Sym(p_ - 1, ';'))) {
            // A depth above 0 means this call has already passed a bracket, so the piece before p_
            // exists.
            p_ += 2;
            continue;
        }
        Step();
    }
}

ModuleDeclarations CollectDeclarations(const Analysis& analysis, const ModuleReading& reading)
{
    ModuleDeclarations declarations;
    Walker walker(analysis, reading, declarations.made);
    // The walker fills declarations.made directly, but keeps uses in itself, to be moved out after
    // the run.
    walker.Run();
    // Held until every module's are merged: without the room they grew into.
    declarations.made.shrink_to_fit();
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
