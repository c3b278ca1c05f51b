// The cross-references of a Pascal source tree: which file each unit name and
// include directive leads to, every unit-level declaration (types, classes
// and their members, routines, constants, variables, resource strings,
// enumeration values) with an anchor at its name, and every identifier that
// names one, resolved the way Pascal scopes names. Toolkit-free; works on the
// token stream of the modern reading. When a name could mean something else
// (a local of the same name, a with statement, a member of an unknown type),
// it is not linked: a wrong link is worse than none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "converter/conditionals.h"
#include "converter/tessivohtml.h"

namespace site {

// One token of a source as the modern reading cuts it.
struct SourceToken {
    TElementKind kind = ekWhitespace;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

struct SourceFile {
    std::string path;  // its place in the tree, '/'-separated: "rtl/objpas/sysutils/sysutils.pp"
    std::string_view text;
    std::vector<SourceToken> tokens;
};

enum class DeclarationKind : std::uint8_t {
    Type,
    Class,
    Record,
    Interface,
    Object,
    Enumeration,
    EnumerationValue,
    Constant,
    Variable,
    ResourceString,
    Procedure,
    Function,
    Constructor,
    Destructor,
    Operator,
    Property,
    Field,
};

// "type", "class", "enumeration value", "resource string"...
std::string_view KindName(DeclarationKind kind);

struct Use {
    int file = 0;
    int line = 0;  // 1-based
};

struct Declaration {
    std::string name;   // as written
    std::string owner;  // the type a member belongs to, as written; empty at unit level
    DeclarationKind kind = DeclarationKind::Type;
    int file = 0;  // where its name is written (an include file, perhaps)
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    int line = 0;
    int unit = 0;        // the file of the unit (or program) it belongs to
    std::string anchor;  // its id on the page of file
    std::vector<Use> usedBy;  // the places that link to it, in file and line order
};

// A token that links somewhere: to a declaration (an index of
// Declarations()), or to the page of file itself (declaration -1: a unit
// named in a uses clause, an included file).
struct Link {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    int file = 0;
    int declaration = -1;
};

// A declaration's name on its own page.
struct Anchor {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::string id;
};

class WorkPool;
struct Analysis;

struct CrossReferenceOptions {
    // The target and symbols each unit is read with, as the compiler would.
    TConditionalOptions conditions;
    // Folders of the tree ('/'-separated places, "" the root) where units
    // and include files are looked for after the using file's own folder,
    // in this order, before the rest of the tree.
    std::vector<std::string> unitFolders;
    std::vector<std::string> includeFolders;
};

struct Piece;

class CrossReference {
public:
    // Analyses the whole tree on the pool's threads; files keep their order,
    // and their texts must outlive the analysis. Their tokens are given back
    // as they are read (the tree's tokens and what the analysis makes of
    // them would be twice the memory).
    CrossReference(std::vector<SourceFile>& files, const CrossReferenceOptions& options, WorkPool& pool);
    ~CrossReference();
    CrossReference(CrossReference&&) noexcept;
    CrossReference& operator=(CrossReference&&) noexcept;

    // Sorted by offset, not overlapping.
    const std::vector<Link>& LinksOf(int file) const { return links_[file]; }
    const std::vector<Anchor>& AnchorsOf(int file) const { return anchors_[file]; }
    // The text of the file no unit that reads it compiles, sorted. A file no
    // unit reads has none.
    const std::vector<TTextRange>& InactiveOf(int file) const { return inactive_[file]; }
    // Every declaration, in file and offset order.
    const std::vector<Declaration>& Declarations() const { return declarations_; }
    // The same, given up: Declarations() is empty after it.
    std::vector<Declaration> TakeDeclarations() { return std::move(declarations_); }
    // The file's words, literals, symbols and directives as the analysis
    // read them (pieces.h), in offset order, until DropPieces.
    const std::vector<Piece>& PiecesOf(int file) const;
    // Gives the pieces back (most of the analysis's memory), on the pool.
    void DropPieces(WorkPool& pool);

private:
    std::vector<std::vector<Link>> links_;
    std::vector<std::vector<Anchor>> anchors_;
    std::vector<std::vector<TTextRange>> inactive_;
    std::vector<Declaration> declarations_;
    // What the analysis built, hundreds of thousands of blocks on a large
    // tree: kept until the cross-reference goes, so that the caller chooses
    // when, and on which thread, that memory is given back.
    std::unique_ptr<Analysis> analysis_;
};

// The file a unit name leads to from the file from: "a.b" is a.b.pas, .pp or
// .p in any case; in the same folder first, then the nearest. -1 for none.
// Exposed for tests.
int FindUnitFile(const std::vector<SourceFile>& files, int from, std::string_view unit);

}  // namespace site
