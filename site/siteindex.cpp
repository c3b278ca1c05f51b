/*
 * Builds an HTML table of links and byte sizes as one string, on top of two separate encoders.
 * Text shown to the reader goes through AppendText, which checks UTF-8 and escapes markup; link
 * targets go through AppendAddress, which works on raw bytes and needs no valid UTF-8. IndexPage
 * sends the same page name through both, so a name with broken bytes still links correctly while
 * its label shows replacement characters. Nothing here keeps state between calls, and the append
 * functions leave what the string already holds.
 */
#include "siteindex.h"

namespace site {
namespace {

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t Utf8Length(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // The second byte's range is narrowed for some leads below, to refuse overlong forms,
    // surrogates and values above U+10FFFF; later bytes always use 80 to BF.
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80)
        return 1;
    // C0 and C1 could only begin overlong forms of ASCII, and 80 to BF are continuation bytes, so
    // none of them is a lead.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    // The length test must come first: it keeps byte(i + 1) inside the text when a sequence is cut
    // off at the end.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

// A byte that stands for itself in HTML text.
bool IsPlainAscii(unsigned char c)
{
    // Tab and newline fail this test too, so AppendText turns them into U+FFFD. An apostrophe
    // passes unescaped, so the result fits double-quoted attributes but not single-quoted ones.
    return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"';
}

void AppendCell(std::string& html, std::uint64_t number)
{
    html += "<td class=\"size\">";
    html += std::to_string(number);
    html += "</td>";
}

}  // namespace

void AppendText(std::string& html, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        // Plain ASCII goes as it is, a run at a time.
        std::size_t plain = i;
        while (plain < text.size() && IsPlainAscii(static_cast<unsigned char>(text[plain])))
            ++plain;
        if (plain > i) {
            html.append(text.substr(i, plain - i));
            i = plain;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8Length(text, i);
        if (c == '&')
            html += "&amp;";
        else if (c == '<')
            html += "&lt;";
        else if (c == '>')
            html += "&gt;";
        else if (c == '"')
            html += "&quot;";
        else if (length == 0 || c < 0x20 || c == 0x7F)
            html += "\xEF\xBF\xBD";
        else
            html.append(text.substr(i, length));
        // A bad byte advances by one, so the byte after it is judged afresh: C3 followed by "A"
        // gives one U+FFFD and then "A".
        i += length == 0 ? 1 : length;
    }
}

std::string PageAddress(std::string_view page)
{
    std::string address;
    address.reserve(page.size());
    AppendAddress(address, page);
    return address;
}

void AppendAddress(std::string& address, std::string_view page)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (char ch : page) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c) || c == '/') {
            address += ch;
        } else {
            // The unsigned value keeps both table indexes within 0 to 15: byte E9 gives 14 and 9,
            // written "%E9".
            address += '%';
            address += digits[c >> 4];
            address += digits[c & 0xF];
        }
    }
}

std::string IndexPage(std::string_view title, const std::vector<IndexEntry>& entries, std::string_view pageSuffix)
{
    std::string html =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
    AppendText(html, title);
    html += "</title>\n<style>\n"
            "body { font-family: sans-serif; }\n"
            "table { border-collapse: collapse; }\n"
            "th, td { padding: 0.1em 0.8em; text-align: left; }\n"
            "td.size, th.size { text-align: right; font-variant-numeric: tabular-nums; }\n"
            "tfoot td { border-top: 1px solid; }\n"
            "</style>\n</head>\n<body>\n<h1>";
    AppendText(html, title);
    html += "</h1>\n<table>\n<thead><tr><th>File</th><th class=\"size\">Source bytes</th>"
            "<th class=\"size\">Page bytes</th></tr></thead>\n<tbody>\n";
    std::uint64_t sources = 0, pages = 0;
    for (const IndexEntry& entry : entries) {
        // Shortens a view for the label only; the link below still uses the whole entry.page, so
        // "a/b.pp.html" is shown as "a/b.pp".
        std::string_view name = entry.page;
        if (name.ends_with(pageSuffix))
            name.remove_suffix(pageSuffix.size());
        html += "<tr><td><a href=\"";
        html += PageAddress(entry.page);
        html += "\">";
        AppendText(html, name);
        html += "</a></td>";
        AppendCell(html, entry.sourceSize);
        AppendCell(html, entry.pageSize);
        html += "</tr>\n";
        sources += entry.sourceSize;
        pages += entry.pageSize;
    }
    // With no entries the table body stays empty and this row reads "0 files" with zero totals.
    html += "</tbody>\n<tfoot><tr><td>";
    html += std::to_string(entries.size());
    html += entries.size() == 1 ? " file" : " files";
    html += "</td>";
    AppendCell(html, sources);
    AppendCell(html, pages);
    html += "</tr></tfoot>\n</table>\n</body>\n</html>\n";
    return html;
}

}  // namespace site
