// Helpers shared by the engine tests: reading the listing out of a document,
// a scheme that makes token boundaries visible, a progress recorder, and the
// token stream's lines read back.
#pragma once

#include "converter/tessivohtml.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace probe {

inline std::string Credit()
{
    return "TessivoHTML by Mirtavel (tessivohtml@mirtavel.example)";
}

inline std::string Header(std::string_view text = "Black", std::string_view bgcolor = "White")
{
    return "<HTML>\r\n<HEAD>\r\n<TITLE></TITLE>\r\n<META NAME=\"GENERATOR\" CONTENT=\"" + Credit()
        + "\">\r\n</HEAD>\r\n<BODY TEXT=\"" + std::string(text) + "\" BGCOLOR=\"" + std::string(bgcolor)
        + "\">\r\n<PRE>";
}

inline std::string Footer()
{
    return "</PRE></BODY>\r\n</HTML>";
}

// The text between the document's "<PRE>" and its last "</PRE>". Source bytes
// can never form either tag, since '<' always reaches the listing as "&lt;".
inline std::string Listing(const std::string& html)
{
    const auto open = html.find("<PRE>");
    const auto close = html.rfind("</PRE>");
    if (open == std::string::npos || close == std::string::npos || close < open + 5)
        return "<no listing in: " + html + ">";
    return html.substr(open + 5, close - open - 5);
}

// Every token element gets a colour of its own and strikeout. Strikeout is
// what makes the whitespace switch at the start of each step close the span,
// so two adjacent tokens of one element still show as two spans. Identifiers
// have the page colour and therefore no FONT tag.
inline void UseTokenScheme(TTessivoHTML& c)
{
    struct Entry {
        TElementKind kind;
        TColor color;
    };
    const Entry coloured[] = {
        {ekComment, 0x008000},       // Green
        {ekReservedWord, 0x800000},  // Navy
        {ekSymbol, 0x008080},        // Olive
        {ekString, 0x0000FF},        // Red
        {ekNumber, 0x800080},        // Purple
        {ekAssembler, 0xFF00FF},     // Fuchsia
        {ekDirective, 0x808000},     // Teal
    };
    for (const auto& e : coloured) {
        c.SetElementColor(e.kind, e.color);
        c.SetUseDefaultColor(e.kind, false);
        c.SetElementStyle(e.kind, esStrikeOut);
    }
    c.SetElementColor(ekIdentifier, 0x000000);
    c.SetUseDefaultColor(ekIdentifier, true);
    c.SetElementStyle(ekIdentifier, esStrikeOut);
    c.SetElementColor(ekWhitespace, 0xFFFFFF);
    c.SetUseDefaultColor(ekWhitespace, true);
    c.SetElementStyle(ekWhitespace, 0);
}

// Reads a listing written under UseTokenScheme back as "res[if] id[x]"
// (com, dir, res, id, sym, str, num, asm):
// one label[text] per token, whitespace bytes as they are. Anything that does
// not have the expected shape is kept and marked, so a failure shows it.
inline std::string Tokens(std::string_view s)
{
    constexpr std::string_view fontOpen = "<FONT COLOR=\"";
    constexpr std::string_view strikeOpen = "<STRIKE>";
    constexpr std::string_view strikeClose = "</STRIKE>";
    constexpr std::string_view fontClose = "</STRIKE></FONT>";
    constexpr std::pair<std::string_view, std::string_view> labels[] = {
        {"Green", "com"}, {"Navy", "res"}, {"Olive", "sym"}, {"Red", "str"}, {"Purple", "num"},
        {"Fuchsia", "asm"}, {"Teal", "dir"}};
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::string_view rest = s.substr(i);
        if (rest.starts_with(fontOpen)) {
            const auto nameEnd = s.find("\">", i + fontOpen.size());
            if (nameEnd == std::string_view::npos || !s.substr(nameEnd + 2).starts_with(strikeOpen))
                return out + "<?>" + std::string(rest);
            const std::string_view name = s.substr(i + fontOpen.size(), nameEnd - i - fontOpen.size());
            const auto textStart = nameEnd + 2 + strikeOpen.size();
            const auto textEnd = s.find(fontClose, textStart);
            if (textEnd == std::string_view::npos)
                return out + "<?>" + std::string(rest);
            std::string label(1, '?');
            label += name;
            for (const auto& [colour, kind] : labels)
                if (name == colour)
                    label = kind;
            out += label;
            out += "[";
            out += s.substr(textStart, textEnd - textStart);
            out += "]";
            i = textEnd + fontClose.size();
        } else if (rest.starts_with(strikeOpen)) {
            const auto textStart = i + strikeOpen.size();
            const auto textEnd = s.find(strikeClose, textStart);
            if (textEnd == std::string_view::npos)
                return out + "<?>" + std::string(rest);
            out += "id[" + std::string(s.substr(textStart, textEnd - textStart)) + "]";
            i = textEnd + strikeClose.size();
        } else if (rest.starts_with("<")) {
            return out + "<?>" + std::string(rest);
        } else {
            out += s[i++];
        }
    }
    return out;
}

// Converts source under the token scheme, in the classic page, and returns
// its tokens.
inline std::string Scan(std::string source, TReading reading = TReading::Classic)
{
    TTessivoHTML c;
    UseTokenScheme(c);
    TOutputOptions options;
    options.Reading = reading;
    c.SetOutputOptions(options);
    c.SetPlain(std::move(source));
    if (!c.Convert())
        return "<stopped>";
    return Tokens(Listing(c.HTML()));
}

// Converts source with the converter's current table and returns the listing.
inline std::string ListingOf(TTessivoHTML& c, std::string source)
{
    c.SetPlain(std::move(source));
    if (!c.Convert())
        return "<stopped>";
    return Listing(c.HTML());
}

inline void RecordProgress(TTessivoHTML& c, std::vector<int>& reports)
{
    c.SetOnProgress([&reports](TTessivoHTML&, int percent) { reports.push_back(percent); });
}

// The token stream of source in the reading; nothing when the run stopped.
inline std::optional<std::string> TokenStream(std::string source, TReading reading = TReading::Modern)
{
    TTessivoHTML c;
    TOutputOptions options;
    options.Format = TOutputFormat::Tokens;
    options.Reading = reading;
    c.SetOutputOptions(options);
    c.SetPlain(std::move(source));
    if (!c.Convert())
        return std::nullopt;
    return c.HTML();
}

// One line of the token stream: its kind, offset and length.
struct StreamToken {
    std::string_view kind;
    std::size_t offset = 0;
    std::size_t length = 0;
};

// The lines of a token stream ("kind\toffset\tlength\n"), in order.
inline std::vector<StreamToken> StreamTokens(std::string_view lines)
{
    std::vector<StreamToken> tokens;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = line.find('\t', tab1 + 1);
        StreamToken token{line.substr(0, tab1)};
        std::from_chars(line.data() + tab1 + 1, line.data() + tab2, token.offset);
        std::from_chars(line.data() + tab2 + 1, line.data() + line.size(), token.length);
        tokens.push_back(token);
    }
    return tokens;
}

}  // namespace probe
