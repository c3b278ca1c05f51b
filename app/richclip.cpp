#include "richclip.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

namespace {

// The engine options of the HTML part, whatever format the user chose: the
// inline listing alone. Colours on every span and on the <pre> survive a paste
// where style sheets do not.
TOutputOptions ClipboardHtmlOptions()
{
    TOutputOptions options;
    options.Format = TOutputFormat::Inline;
    options.Fragment = true;
    return options;
}

}  // namespace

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

std::unique_ptr<QMimeData> ClipboardResult(const QByteArray& page, std::string_view listing)
{
    // Bytes, not texts: a text would keep the page once more, twice the size.
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/plain"), page);
    // Browsers put the same declaration in front of a copied selection; without
    // it some readers of text/html take the bytes for Latin-1.
    QByteArray html = "<meta charset=\"utf-8\">";
    // A word processor merges the first pasted line into the paragraph at the
    // cursor, which drops the <pre>'s background from that line: light text of
    // a dark scheme would vanish. Inside a div of the same colours it keeps them.
    const std::string_view style = ListingStyle(listing);
    html.reserve(qsizetype(listing.size() + style.size()) + 64);
    if (!style.empty()) {
        html += "<div style=\"";
        html.append(style.data(), qsizetype(style.size()));
        html += "\">";
    }
    html.append(listing.data(), qsizetype(listing.size()));
    if (!style.empty())
        html += "</div>";
    data->setData(QStringLiteral("text/html"), html);
    return data;
}
