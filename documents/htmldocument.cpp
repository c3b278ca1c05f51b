#include "htmldocument.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

namespace documents {
namespace {

// The line of the first byte that is no UTF-8, or nothing.
std::optional<unsigned> FirstNonUtf8Line(std::string_view text)
{
    if (IsValidUtf8(text))
        return std::nullopt;
    unsigned line = 1;
    for (std::size_t at = 0;; ++line) {
        const std::size_t end = text.find('\n', at);
        if (!IsValidUtf8(text.substr(at, end == std::string_view::npos ? end : end - at)))
            return line;
        at = end + 1;
    }
}

bool IsUtf8Name(std::string_view charset)
{
    std::string lower(charset);
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower == "utf-8" || lower == "utf8";
}

void CheckEncoding(std::string_view html, const HtmlBlocks& found)
{
    if (!found.charset.empty() && !IsUtf8Name(found.charset))
        throw TessivoError("The document declares the character set \"" + found.charset +
                           "\"; Pascal code blocks are read in UTF-8 documents only");
    if (const std::optional<unsigned> line = FirstNonUtf8Line(html))
        throw TessivoError("The document is not UTF-8 text (line " + std::to_string(*line) +
                           "); Pascal code blocks are read in UTF-8 documents only");
}

// A document that declares no character set and is all ASCII reads the
// same in whatever one a browser guesses: its listings keep it so.
bool StaysAscii(std::string_view html, const HtmlBlocks& found)
{
    return found.charset.empty() &&
           std::all_of(html.begin(), html.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The listing with every character outside ASCII as a character reference.
// Its text is UTF-8 as the parser decoded it.
std::string AsciiListing(const std::string& listing)
{
    std::string out;
    out.reserve(listing.size());
    for (std::size_t at = 0; at < listing.size();) {
        const auto lead = static_cast<unsigned char>(listing[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (length == 1 || at + length > listing.size()) {
            out += listing[at++];
            continue;
        }
        std::uint32_t code = lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i)
            code = (code << 6) | (static_cast<unsigned char>(listing[at + i]) & 0x3F);
        char reference[16];
        const auto [last, error] = std::to_chars(reference, reference + sizeof reference, code, 16);
        out.append("&#x").append(reference, last).append(";");
        at += length;
    }
    return out;
}

std::string StyleText(const std::string& rules, std::string_view stylesheetHref)
{
    if (!stylesheetHref.empty())
        return "<link rel=\"stylesheet\" href=\"" + EscapedAttribute(stylesheetHref) + "\">\n";
    if (rules.empty())
        return {};
    return "<style>\n" + rules + "</style>\n";
}

struct Replacement {
    const HtmlCodeBlock* block;
    std::string listing;
};

// html with each listing in place of its block and the style put in at
// styleAt (a block's first byte, or the head's end); edit says where.
std::string Splice(std::string_view html, const std::vector<Replacement>& replacements, std::size_t styleAt,
                   const std::string& style, HtmlEdit& edit)
{
    std::string out;
    out.reserve(html.size() + style.size() + html.size() / 2);
    std::size_t kept = 0;  // html is copied up to here
    bool styled = false;
    for (const Replacement& replacement : replacements) {
        if (!styled && styleAt <= replacement.block->begin) {
            out.append(html.substr(kept, styleAt - kept));
            if (!style.empty()) {
                edit.insertedBegin = out.size();
                out.append(style);
                edit.insertedEnd = out.size();
            }
            kept = styleAt;
            styled = true;
        }
        out.append(html.substr(kept, replacement.block->begin - kept));
        edit.listings.push_back(out.size());
        out.append(replacement.listing);
        kept = replacement.block->end;
    }
    out.append(html.substr(kept));
    return out;
}

}  // namespace

HighlightedDocument HighlightDocument(std::string_view html, BlockLister& lister, std::string_view stylesheetHref)
{
    const ParsedHtml parsed(html);
    HtmlBlocks found = parsed.PascalBlocks();
    HighlightedDocument result;
    result.notes = std::move(found.notes);
    result.html = html;
    if (found.blocks.empty())
        return result;
    CheckEncoding(html, found);

    const bool ascii = StaysAscii(html, found);
    std::vector<Replacement> replacements;
    int seen = 0;  // which numbers the blocks' ids
    for (const HtmlCodeBlock& block : found.blocks) {
        try {
            const BlockName name{++seen, block.id};
            std::string listing = lister.Listing(block.text, name, block.numberLines);
            replacements.push_back({&block, ascii ? AsciiListing(listing) : std::move(listing)});
        } catch (const TessivoError& e) {
            result.notes.push_back({block.line, std::string(e.what()) + "; the block is left as it is"});
        }
    }
    if (!replacements.empty())
        result.rules = lister.Rules();
    const std::string style = StyleText(result.rules, stylesheetHref);
    // The checks of FindPascalBlocks see what markup does; the parse of the
    // result settles it: a block after which the rest reads otherwise stays.
    while (!replacements.empty()) {
        const std::size_t styleAt = found.headEnd ? *found.headEnd : replacements.front().block->begin;
        HtmlEdit edit;
        std::string edited = Splice(html, replacements, styleAt, style, edit);
        std::vector<const HtmlCodeBlock*> blocks;
        for (const Replacement& replacement : replacements)
            blocks.push_back(replacement.block);
        const std::optional<std::size_t> differs = parsed.FirstDifference(blocks, edited, edit);
        if (!differs) {
            result.html = std::move(edited);
            break;
        }
        const auto culprit = replacements.begin() + static_cast<std::ptrdiff_t>(*differs == 0 ? 0 : *differs - 1);
        result.notes.push_back({culprit->block->line, "this Pascal block is left as it is: the document around it "
                                                      "would read otherwise without its markup"});
        replacements.erase(culprit);
    }
    result.blocks = static_cast<int>(replacements.size());
    if (replacements.empty())
        result.rules.clear();
    std::sort(result.notes.begin(), result.notes.end());
    return result;
}

}  // namespace documents
