/*
 * Builds the index page of a run as one string: a table with a linked row per entry and a footer
 * of totals. Each page name goes out in two forms, percent-encoded by AppendAddress for the link
 * and escaped by AppendText for the reader.
 */
#include "siteindex.h"

namespace site {
namespace {

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void AppendCell(std::string& html, std::uint64_t number)
{
    html += "<td class=\"size\">";
    html += std::to_string(number);
    html += "</td>";
}

}  // namespace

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
        // The cast keeps bytes from 0x80 up positive where char is signed; the shift below would
        // otherwise give a negative index into digits.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c) || c == '/') {
            address += ch;
        } else {
            address += '%';
            // The high half comes first: a space, 0x20, becomes "%20".
            address += digits[c >> 4];
            address += digits[c & 0xF];
        }
    }
}

// Entries are listed in the order given. With none, the table body is empty and the footer reads
// "0 files".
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
        std::string_view name = entry.page;
        // Only the shown name is shortened, "a/b.pp" for "a/b.pp.html"; the link keeps the whole
        // address. A name with another ending is shown whole.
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
