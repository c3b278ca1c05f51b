#include "symbols.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

#include "tessivohtml.h"

namespace site {
namespace {

// The filter over the declarations, and the uses of a declaration written
// out when its list is opened: they travel as "page:line,line;page:line",
// pages by their number in tvPages, so that a tree's hundreds of thousands
// of uses do not make a page of tens of megabytes.
constexpr std::string_view Script =
    "<script>\n"
    "(function(){var f=document.getElementById('tv-filter'),l=document.getElementById('tv-symbols'),"
    "n=document.getElementById('tv-count');"
    "l.addEventListener('toggle',function(e){var d=e.target;if(!d.open||d.dataset.done)return;d.dataset.done=1;"
    "var out=document.createElement('div');out.className='tv-uses';"
    "d.dataset.u.split(';').forEach(function(g,k){var p=g.split(':'),page=tvPages[+p[0]],name=page;"
    "try{name=decodeURIComponent(page);}catch(x){}"
    "if(k)out.appendChild(document.createTextNode('; '));"
    "out.appendChild(document.createTextNode(name.replace(/\\.html$/,'')+':'));"
    "p[1].split(',').forEach(function(line){out.appendChild(document.createTextNode(' '));"
    "var a=document.createElement('a');a.href=page+'#'+tvLine+line;a.textContent=line;out.appendChild(a);});});"
    "d.appendChild(out);},true);"
    "if(!f)return;var items=l.getElementsByTagName('li'),heads=l.getElementsByTagName('h2');"
    "f.addEventListener('input',function(){var q=f.value.toLowerCase(),shown=0;"
    "for(var i=0;i<items.length;i++){var m=items[i].firstChild.textContent.toLowerCase().indexOf(q)>=0;"
    "items[i].hidden=!m;if(m)shown++;}"
    "for(var h=0;h<heads.length;h++)heads[h].hidden=!!q;"
    "n.textContent=q?shown+(shown==1?' declaration matches':' declarations match'):'';});})();\n"
    "</script>\n";

constexpr std::string_view SymbolRules =
    "#tv-symbols ul{list-style:none;padding-left:0}\n"
    "#tv-symbols li{margin:.15em 0;overflow-wrap:anywhere}\n"
    "#tv-symbols i{opacity:.7;font-size:.9em}\n"
    "details{display:inline}summary{cursor:pointer;display:inline;opacity:.8;font-size:.9em}\n"
    ".tv-uses{font-size:.9em;margin:.2em 0 .4em 1.5em}\n"
    ".tv-letters a{display:inline-block;min-width:1.6em;text-align:center}\n";

char Initial(const std::string& name)
{
    const char c = name.empty() ? '_' : name[0];
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return c;
    return '_';
}

// One entry of the list.
void AppendEntry(std::string& html, const std::vector<std::string>& places, const Declaration& d,
                 const SiteFrame& frame)
{
    html += "<li id=\"";
    AppendText(html, SymbolId(places[d.file], d.anchor));
    html += "\"><a href=\"";
    html += PageAddress(places[d.file] + frame.pageSuffix);
    html += '#';
    html += PageAddress(frame.idPrefix + d.anchor);
    html += "\">";
    AppendText(html, d.owner.empty() ? d.name : d.owner + "." + d.name);
    html += "</a> <i>";
    html += KindName(d.kind);
    html += "</i> <a href=\"";
    html += PageAddress(places[d.unit] + frame.pageSuffix);
    html += "\">";
    AppendText(html, places[d.unit]);
    html += "</a>";
    if (!d.usedBy.empty()) {
        std::size_t pages = 0;
        html += " <details data-u=\"";
        for (std::size_t u = 0; u < d.usedBy.size();) {
            const int file = d.usedBy[u].file;
            if (u > 0)
                html += ';';
            html += std::to_string(file);
            html += ':';
            for (bool first = true; u < d.usedBy.size() && d.usedBy[u].file == file; ++u, first = false) {
                if (!first)
                    html += ',';
                html += std::to_string(d.usedBy[u].line);
            }
            ++pages;
        }
        html += "\"><summary>used ";
        html += std::to_string(d.usedBy.size());
        html += d.usedBy.size() == 1 ? " time" : " times";
        if (pages > 1) {
            html += " in ";
            html += std::to_string(pages);
            html += " pages";
        }
        html += "</summary></details>";
    }
    html += "</li>\n";
}

}  // namespace

std::string SymbolId(std::string_view place, std::string_view anchor)
{
    std::string id(place);
    id += ':';
    id += anchor;
    return id;
}

std::string SymbolsPage(const std::vector<std::string>& places, const std::vector<Declaration>& declarations,
                        const SiteFrame& frame)
{
    std::vector<std::size_t> order(declarations.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::string> shown(declarations.size());
    for (std::size_t i = 0; i < declarations.size(); ++i)
        shown[i] = declarations[i].owner.empty() ? declarations[i].name
                                                 : declarations[i].name + " " + declarations[i].owner;
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        if (NaturalLess(shown[x], shown[y]))
            return true;
        return !NaturalLess(shown[y], shown[x]) && x < y;
    });

    // The entries are written in parts on every core: a tree has tens of
    // thousands of them.
    constexpr std::size_t PartSize = 2048;
    std::vector<std::string> parts((order.size() + PartSize - 1) / PartSize);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t part; (part = next.fetch_add(1)) < parts.size();) {
            std::string& html = parts[part];
            const std::size_t end = std::min(order.size(), (part + 1) * PartSize);
            char current = part == 0 ? 0 : Initial(declarations[order[part * PartSize - 1]].name);
            for (std::size_t k = part * PartSize; k < end; ++k) {
                const Declaration& d = declarations[order[k]];
                if (Initial(d.name) != current) {
                    if (current != 0)
                        html += "</ul>\n";
                    current = Initial(d.name);
                    html += "<h2 id=\"tv-";
                    html += current;
                    html += "\">";
                    html += current;
                    html += "</h2>\n<ul>\n";
                }
                AppendEntry(html, places, d, frame);
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        const unsigned threads = std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()),
                                                    static_cast<unsigned>(parts.size()));
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
    }

    std::string html;
    std::size_t size = 0;
    for (const std::string& part : parts)
        size += part.size();
    html.reserve(size + places.size() * 48 + 8192);
    const std::string title = "Symbols of " + frame.treeName;
    html += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    AppendText(html, title);
    html += "</title>\n<meta name=\"generator\" content=\"TessivoHTML by ";
    html += AuthorCredit;
    html += "\">\n<style>\n";
    html += IndexStyleRules();
    html += SymbolRules;
    html += frame.styleRules;
    html += "</style>\n";
    html += frame.header;
    html += "</head>\n<body class=\"tv-p\">\n";
    html += frame.bodyStart;
    html += "<header><nav class=\"tv-crumbs\" aria-label=\"Breadcrumbs\"><ol><li><a href=\"index.html\">";
    AppendText(html, frame.treeName);
    html += "</a></li><li aria-current=\"page\">Symbols</li></ol></nav><h1>";
    AppendText(html, title);
    html += "</h1></header>\n<main>\n<div class=\"tv-find\"><label for=\"tv-filter\">Find a declaration</label> "
            "<input id=\"tv-filter\" type=\"search\" placeholder=\"part of a name\" aria-describedby=\"tv-count\" "
            "autocomplete=\"off\"> <span id=\"tv-count\" aria-live=\"polite\"></span></div>\n"
            "<noscript><p>The places that use a declaration are listed when script runs.</p></noscript>\n";
    std::string letters;
    for (const std::size_t i : order)
        if (letters.empty() || letters.back() != Initial(declarations[i].name))
            letters += Initial(declarations[i].name);
    html += "<nav class=\"tv-letters\" aria-label=\"Initials\">";
    for (const char letter : letters) {
        html += "<a href=\"#tv-";
        html += letter;
        html += "\">";
        html += letter;
        html += "</a>";
    }
    html += "</nav>\n<div id=\"tv-symbols\">\n";
    for (const std::string& part : parts)
        html += part;
    if (!order.empty())
        html += "</ul>\n";
    html += "</div>\n</main>\n";
    html += frame.bodyEnd;
    // The pages the uses name, by number.
    html += "<script>var tvPages=[";
    for (std::size_t f = 0; f < places.size(); ++f) {
        if (f > 0)
            html += ',';
        html += '"';
        // The page's address: ASCII, with nothing for a script's string to escape.
        html += PageAddress(places[f] + frame.pageSuffix);
        html += '"';
    }
    html += "],tvLine=\"";
    // ASCII with nothing for a script's string to escape, as the addresses.
    html += PageAddress(frame.idPrefix + "L");
    html += "\";</script>\n";
    html += Script;
    html += "</body>\n</html>\n";
    return html;
}

}  // namespace site
