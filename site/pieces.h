// A source file as the cross-reference's walker reads it: its tokens cut into
// pieces (a word, a literal, one symbol, a directive that shapes the text),
// blanks and comments left out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names.h"
#include "converter/tessivohtml.h"
#include "xref.h"
#include "xrefwords.h"

namespace site {

class FileIndex;

// A word, a literal, one symbol (":=" and ".." count as one), or a
// directive (code cDirective, or cInclude with the included file in name).
// A tree has one for every few bytes of its sources: the flags are bits, so
// that a piece takes 24 bytes.
struct Piece {
    std::int32_t file = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    TElementKind kind = ekWhitespace;
    Code code = cNone;
    bool reserved : 1 = false;
    bool directive : 1 = false;
    bool specifier : 1 = false;  // a property's
    char symbol = 0;   // a one-character symbol; '=' + 128 for ":=", '.' + 128 for ".."
    NameKey name = 0;  // words: their key; include markers: the file
};
static_assert(sizeof(NameKey) != 8 || sizeof(Piece) == 24);

inline constexpr char AssignSymbol = static_cast<char>('=' + 128);
inline constexpr char RangeSymbol = static_cast<char>('.' + 128);

// A reading's pieces looked at by index; past the end there is nothing.
class PieceView {
public:
    PieceView(const std::vector<const Piece*>& pieces, const std::vector<SourceFile>& files)
        : pieces_(pieces), files_(files)
    {
    }

    std::size_t Size() const { return pieces_.size(); }
    bool Has(std::size_t i) const { return i < pieces_.size(); }
    const Piece& At(std::size_t i) const { return *pieces_[i]; }
    std::string_view Text(std::size_t i) const
    {
        return Has(i) ? files_[static_cast<std::size_t>(pieces_[i]->file)].text.substr(pieces_[i]->offset,
                                                                                         pieces_[i]->length)
                      : std::string_view();
    }
    bool IsWord(std::size_t i) const { return Has(i) && pieces_[i]->code != cNone && pieces_[i]->kind != ekDirective; }
    bool Is(std::size_t i, Code code) const { return Has(i) && pieces_[i]->code == code; }
    bool Sym(std::size_t i, char symbol) const { return Has(i) && pieces_[i]->symbol == symbol; }
    bool Assign(std::size_t i) const { return Sym(i, AssignSymbol); }
    // A word that can be a name: not one of those reserved everywhere.
    bool IsName(std::size_t i) const { return IsWord(i) && !pieces_[i]->reserved; }
    bool IsLiteral(std::size_t i) const
    {
        return Has(i) && (pieces_[i]->kind == ekString || pieces_[i]->kind == ekNumber);
    }
    NameKey Key(std::size_t i) const { return Has(i) ? pieces_[i]->name : 0; }

private:
    const std::vector<const Piece*>& pieces_;
    const std::vector<SourceFile>& files_;
};

// The pieces of the file of that number, its include directives' files
// found through index (and in the include folders, places of the tree).
std::vector<Piece> CutPieces(const SourceFile& source, int file, const FileIndex& index,
                             const std::vector<std::string>& includeFolders);

// Where each line of a text starts (CR LF, LF and CR end lines).
std::vector<std::uint32_t> LineStarts(std::string_view text);

}  // namespace site
