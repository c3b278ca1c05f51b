#include "blocklisting.h"

#include <algorithm>

namespace documents {
namespace {

constexpr std::string_view StyleStart = "<style>\n";
constexpr std::string_view StyleEnd = "</style>\n";

// The characters an id and an address both take as they are.
bool FitForAnId(std::string_view id)
{
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.' || c == ':';
    });
}

// The prefix of one block's ids: "block<n>-", or its own id and "-" when
// that id takes no escaping in an address.
std::string BlockIdPrefix(const BlockName& name)
{
    if (FitForAnId(name.id))
        return std::string(name.id) + "-";
    return "block" + std::to_string(name.number) + "-";
}

}  // namespace

std::string EscapedAttribute(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

BlockLister::BlockLister(const TTessivoHTML& prototype) : options_(prototype.OutputOptions())
{
    if (options_.Format != TOutputFormat::Inline && options_.Format != TOutputFormat::Css)
        throw TessivoError("Code blocks are written in the inline or the css format, not " +
                           std::string(FormatName(options_.Format)));
    options_.Fragment = true;
    options_.Site = false;
    options_.StylesheetHref.clear();
    options_.HighlightLines.clear();
    converter_.SetElements(prototype.Elements());
}

std::string BlockLister::Listing(std::string_view text, const BlockName& name, bool numbered)
{
    TOutputOptions options = options_;
    options.LineNumbers = options_.LineNumbers || numbered;
    options.IdPrefix = options_.IdPrefix + BlockIdPrefix(name);
    converter_.SetOutputOptions(options);
    converter_.SetPlain(std::string(text));
    if (!converter_.Convert())
        throw TessivoError("Conversion was stopped");
    std::string listing = converter_.HTML();
    // A fragment is its rules' <style>, when it needs one, then the <pre>:
    // the rules go to the document once instead.
    std::string rules;
    if (listing.starts_with(StyleStart)) {
        const std::size_t end = listing.find(StyleEnd);
        rules = listing.substr(StyleStart.size(), end - StyleStart.size());
        listing.erase(0, end + StyleEnd.size());
    }
    (options.LineNumbers ? numberedRules_ : rules_) = std::move(rules);
    if (!name.id.empty())
        listing.insert(std::string_view("<pre").size(), " id=\"" + EscapedAttribute(name.id) + "\"");
    return listing;
}

std::string BlockLister::SharedRules()
{
    if (numberedRules_.empty())
        Listing({}, BlockName{}, true);
    return numberedRules_;
}

}  // namespace documents
