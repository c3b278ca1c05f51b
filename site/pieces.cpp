/*
 * Turns a file's tokens into the flat list of pieces that the later readings step through. A first
 * pass counts the pieces so that the list is allocated once, and a second fills it: runs of
 * symbols are split, words get their key and their word codes, and include directives are resolved
 * to file numbers. Pieces hold offsets into the source, not text.
 */
#include "pieces.h"

#include "converter/conditionals.h"
#include "filesearch.h"

namespace site {
namespace {

bool TwoCharacterSymbol(std::string_view text, std::size_t i)
{
    return i + 1 < text.size() && ((text[i] == ':' && text[i + 1] == '=') || (text[i] == '.' && text[i + 1] == '.'));
}

// The pieces CutPieces makes of source, to hold them with no room to spare:
// they are most of the cross-reference's memory.
std::size_t PieceCount(const SourceFile& source)
{
    // Must count as CutPieces cuts: a change to what is skipped or split there belongs here too,
    // or the reserved room no longer matches.
    std::size_t count = 0;
    for (const SourceToken& token : source.tokens) {
        switch (token.kind) {
        case ekWhitespace:
        case ekComment:
        case ekAssembler:
            break;
        case ekSymbol: {
            const std::string_view text = source.text.substr(token.offset, token.length);
            // A symbol token may hold several symbols in a row: ");" counts as two, "):=" also as
            // two.
            for (std::size_t i = 0; i < text.size(); i += TwoCharacterSymbol(text, i) ? 2 : 1)
                ++count;
            break;
        }
        default:
            ++count;
        }
    }
    return count;
}

}  // namespace

std::vector<Piece> CutPieces(const SourceFile& source, int file, const FileIndex& index,
                             const std::vector<std::string>& includeFolders)
{
    std::vector<Piece> out;
    out.reserve(PieceCount(source));
    for (const SourceToken& token : source.tokens) {
        const std::string_view text = source.text.substr(token.offset, token.length);
        Piece piece{file, token.offset, token.length, token.kind};
        switch (token.kind) {
        case ekWhitespace:
        case ekComment:
        case ekAssembler:
            continue;
        case ekDirective: {
            // Every directive is kept for the conditional reading; an include
            // that names a file of the tree carries that file.
            piece.code = cDirective;
            if (const std::optional<std::string> name = IncludedFileName(text)) {
                const int target = IncludedFile(index, *name, file, includeFolders);
                // An include that finds no file, or the file itself, stays a plain cDirective,
                // which the conditional reading treats as a missing include.
                if (target >= 0 && target != file) {
                    piece.code = cInclude;
                    // The file number travels in the key's field; Reader::Read gets it back by a
                    // cast.
                    piece.name = static_cast<NameKey>(target);
                }
            }
            out.push_back(piece);
            continue;
        }
        case ekSymbol:
            for (std::size_t i = 0; i < text.size();) {
                const bool pair = TwoCharacterSymbol(text, i);
                const std::uint32_t n = pair ? 2 : 1;
                Piece symbol{file, token.offset + static_cast<std::uint32_t>(i), n, ekSymbol};
                // The added 128 keeps pairs apart from single symbols: ":=" does not match a test
                // for '=', nor ".." one for '.'.
                symbol.symbol = pair ? static_cast<char>(text[i + 1] + 128) : text[i];
                out.push_back(symbol);
                i += n;
            }
            continue;
        case ekIdentifier:
        case ekReservedWord: {
            // KeyOf drops the &, so the key alone cannot tell "&type" from "type". The word table
            // is therefore not asked, and the reserved and directive flags stay false.
            piece.name = KeyOf(text);
            // "&type" is a name like any other, never the word.
            if (text.starts_with('&')) {
                piece.code = cName;
                break;
            }
            const WordInfo info = InfoOf(piece.name);
            piece.code = info.code;
            piece.reserved = info.reserved;
            piece.directive = info.directive;
            piece.specifier = info.propertySpecifier;
            break;
        }
        default:
            break;
        }
        out.push_back(piece);
    }
    return out;
}

std::vector<std::uint32_t> LineStarts(std::string_view text)
{
    // The first line starts at 0 even in an empty text, and a final line end adds a start equal to
    // the text's size. "a\r\nb" gives 0 and 3.
    std::vector<std::uint32_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        if (text[i] == '\n' || text[i] == '\r')
            starts.push_back(static_cast<std::uint32_t>(i + 1));
    }
    return starts;
}

}  // namespace site
