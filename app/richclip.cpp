#include "richclip.h"

#include <QMimeData>
#include <QString>

TOutputOptions ClipboardHtmlOptions()
{
    TOutputOptions options;
    options.Format = TOutputFormat::Inline;
    options.Fragment = true;
    return options;
}

std::string InlineListing(const TElementTable& table, const std::string& plain, TReading reading)
{
    TTessivoHTML converter;
    converter.SetElements(table);
    TOutputOptions options = ClipboardHtmlOptions();
    options.Reading = reading;
    converter.SetOutputOptions(options);
    converter.SetPlain(plain);
    converter.Convert();
    return converter.HTML();
}

namespace {

// The style attribute of the listing's <pre>, empty when it has none.
std::string_view ListingStyle(std::string_view listing)
{
    constexpr std::string_view start = "<pre style=\"";
    if (!listing.starts_with(start))
        return {};
    listing.remove_prefix(start.size());
    return listing.substr(0, listing.find('"'));
}

}  // namespace

std::unique_ptr<QMimeData> ClipboardResult(std::string_view page, std::string_view listing)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromUtf8(page.data(), qsizetype(page.size())));
    // Browsers put the same declaration in front of a copied selection; without
    // it some readers of text/html take the bytes for Latin-1.
    std::string html = "<meta charset=\"utf-8\">";
    // A word processor merges the first pasted line into the paragraph at the
    // cursor, which drops the <pre>'s background from that line: light text of
    // a dark scheme would vanish. Inside a div of the same colours it keeps them.
    const std::string_view style = ListingStyle(listing);
    if (!style.empty()) {
        html += "<div style=\"";
        html += style;
        html += "\">";
    }
    html += listing;
    if (!style.empty())
        html += "</div>";
    data->setHtml(QString::fromUtf8(html.data(), qsizetype(html.size())));
    return data;
}
