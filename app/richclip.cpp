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

std::string InlineListing(const TElementTable& table, const std::string& plain)
{
    TTessivoHTML converter;
    converter.SetElements(table);
    converter.SetOutputOptions(ClipboardHtmlOptions());
    converter.SetPlain(plain);
    converter.Convert();
    return converter.HTML();
}

std::unique_ptr<QMimeData> ClipboardResult(std::string_view page, std::string_view listing)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromUtf8(page.data(), qsizetype(page.size())));
    // Browsers put the same declaration in front of a copied selection; without
    // it some readers of text/html take the bytes for Latin-1.
    std::string html = "<meta charset=\"utf-8\">";
    html += listing;
    data->setHtml(QString::fromUtf8(html.data(), qsizetype(html.size())));
    return data;
}
