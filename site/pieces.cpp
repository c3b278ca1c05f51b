#include "pieces.h"

#include "filesearch.h"

namespace site {

// The include directive's file name, or nothing: {$I name}, {$INCLUDE 'a b.inc'},
// (*$i name*); not the switches {$I+} and {$I-}, nor {$I %DATE%}.
std::optional<std::string> IncludedName(std::string_view directive)
{
    const std::size_t start = directive.starts_with("(*") ? 3 : 2;
    const std::size_t close = directive.ends_with("*)") ? directive.size() - 2
                              : directive.ends_with("}") ? directive.size() - 1
                                                         : directive.size();
    if (close <= start)
        return std::nullopt;
    std::size_t word = start;
    while (word < close && (directive[word] | 0x20) >= 'a' && (directive[word] | 0x20) <= 'z')
        ++word;
    const std::string name = Folded(directive.substr(start, word - start));
    if ((name != "i" && name != "include") || word >= close || (directive[word] != ' ' && directive[word] != '\t'))
        return std::nullopt;
    std::string_view argument = directive.substr(word, close - word);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!argument.empty() && blank(argument.front()))
        argument.remove_prefix(1);
    while (!argument.empty() && blank(argument.back()))
        argument.remove_suffix(1);
    if (argument.size() >= 2 && argument.front() == '\'' && argument.back() == '\'')
        argument = argument.substr(1, argument.size() - 2);
    if (argument.empty() || argument.front() == '%' || argument.front() == '+' || argument.front() == '-')
        return std::nullopt;
    return std::string(argument);
}

// The directive's word, folded: "ifdef" for {$IFDEF X}.
std::string DirectiveWord(std::string_view directive)
{
    const std::size_t start = directive.starts_with("(*") ? 3 : 2;
    std::size_t end = start;
    while (end < directive.size() &&
           (((directive[end] | 0x20) >= 'a' && (directive[end] | 0x20) <= 'z') || directive[end] == '_'))
        ++end;
    return Folded(directive.substr(start, std::min(end, directive.size()) - start));
}

std::vector<Piece> CutPieces(const SourceFile& source, int file, const FileIndex& index)
{
    std::vector<Piece> out;
    out.reserve(source.tokens.size() / 2);
    for (const SourceToken& token : source.tokens) {
        const std::string_view text = source.text.substr(token.offset, token.length);
        Piece piece{file, token.offset, token.length, token.kind};
        switch (token.kind) {
        case ekWhitespace:
        case ekComment:
        case ekAssembler:
            continue;
        case ekDirective: {
            const std::string word = DirectiveWord(text);
            if (word == "if" || word == "ifdef" || word == "ifndef" || word == "ifopt" || word == "ifc") {
                piece.code = cIf;
            } else if (word == "else" || word == "elseif" || word == "elsif" || word == "elsec") {
                piece.code = cElseBranch;
            } else if (word == "endif" || word == "ifend" || word == "endc") {
                piece.code = cEndIf;
            } else if (word == "mode") {
                piece.code = cMode;
            } else if (const std::optional<std::string> name = IncludedName(text)) {
                const int target = IncludedFile(index, *name, file);
                if (target < 0 || target == file)
                    continue;
                piece.code = cInclude;
                piece.name = static_cast<NameKey>(target);
            } else {
                continue;
            }
            out.push_back(piece);
            continue;
        }
        case ekSymbol:
            for (std::size_t i = 0; i < text.size();) {
                const bool pair = i + 1 < text.size() &&
                                  ((text[i] == ':' && text[i + 1] == '=') || (text[i] == '.' && text[i + 1] == '.'));
                const std::uint32_t n = pair ? 2 : 1;
                Piece symbol{file, token.offset + static_cast<std::uint32_t>(i), n, ekSymbol};
                symbol.symbol = pair ? static_cast<char>(text[i + 1] + 128) : text[i];
                out.push_back(symbol);
                i += n;
            }
            continue;
        case ekIdentifier:
        case ekReservedWord: {
            piece.name = KeyOf(text);
            const WordInfo info = InfoOf(piece.name);
            piece.code = info.code;
            piece.reserved = info.reserved;
            piece.directive = info.directive;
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
