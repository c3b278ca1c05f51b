/*
 * Builds the symbols page as a list of strings to be written in the order given. SymbolsPage has
 * ListOrder sort the declarations' indexes, encodes each file's address and place once, then
 * writes the entries in parts on the pool's threads, with the page's head before them and its
 * scripts after. Each task fills only its own slots, so the shared vectors need no lock. Uses stay
 * out of the visible markup: AppendEntry packs them into an attribute, which Script unpacks with
 * the help of tvPages when an entry is opened.
 */
#include "symbols.h"

#include <algorithm>
#include <charconv>

#include "tessivohtml.h"
#include "workpool.h"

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

// An inline details keeps a closed list of uses on its entry's line; the tv-uses rule is for the
// div that Script adds to an opened one.
constexpr std::string_view SymbolRules =
    "#tv-symbols ul{list-style:none;padding-left:0}\n"
    "#tv-symbols li{margin:.15em 0;overflow-wrap:anywhere}\n"
    "#tv-symbols i{opacity:.7;font-size:.9em}\n"
    "details{display:inline}summary{cursor:pointer;display:inline;opacity:.8;font-size:.9em}\n"
    ".tv-uses{font-size:.9em;margin:.2em 0 .4em 1.5em}\n"
    ".tv-letters a{display:inline-block;min-width:1.6em;text-align:center}\n";

// Gives the heading an entry falls under: ASCII letters in upper case, and '_' for all else, an
// empty name included. So "abs" and "Abs" give 'A', while "_x" and "9p" give '_'. SymbolsPage
// writes the result into ids and links unescaped, which holds as long as nothing but A to Z and
// '_' can come out.
char Initial(const std::string& name)
{
    const char c = name.empty() ? '_' : name[0];
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return c;
    return '_';
}

void AppendNumber(std::string& html, std::size_t number)
{
    // A 64-bit number has at most 20 digits, so to_chars cannot run out of room. It writes no
    // terminating null, hence the append by range.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    html.append(digits, end);
}

// What the entries of a file's declarations share: the address of its page
// and its place as text.
struct FileText {
    // Already encoded for a link and with the page suffix, so AppendEntry adds only '#' and the
    // anchor.
    std::string address;
    // Escaped as HTML text; it serves as the unit's visible name and as the first half of an
    // entry's id.
    std::string place;
};

// One entry of the list.
void AppendEntry(std::string& html, const std::vector<FileText>& files, const Declaration& d,
                 std::string_view idPrefix)
{
    // Neither index is checked here, so a declaration's file and unit must both lie within places.
    const FileText& file = files[d.file];
    const FileText& unit = files[d.unit];
    html += "<li id=\"";
    html += file.place;  // SymbolId's, escaped
    html += ':';
    AppendText(html, d.anchor);
    // The link must stay the first child of its li: the filter searches firstChild's text, so it
    // matches owner and name but not the kind or the unit.
    html += "\"><a href=\"";
    html += file.address;
    html += '#';
    html += idPrefix;
    AppendAddress(html, d.anchor);
    html += "\">";
    if (!d.owner.empty()) {
        AppendText(html, d.owner);
        html += '.';
    }
    AppendText(html, d.name);
    html += "</a> <i>";
    html += KindName(d.kind);
    html += "</i> <a href=\"";
    html += unit.address;
    html += "\">";
    html += unit.place;
    html += "</a>";
    if (!d.usedBy.empty()) {
        std::size_t pages = 0;
        html += " <details data-u=\"";
        // Each turn takes one run of uses in the same file, and the inner loop does the advancing.
        // Uses at file and line (3, 10), (3, 12), (5, 7) become "3:10,12;5:7" and "used 3 times in
        // 2 pages". The uses of one file must be neighbours in usedBy, or its page is written and
        // counted once per run.
        for (std::size_t u = 0; u < d.usedBy.size();) {
            const int page = d.usedBy[u].file;
            if (u > 0)
                html += ';';
            AppendNumber(html, static_cast<std::size_t>(page));
            html += ':';
            for (bool first = true; u < d.usedBy.size() && d.usedBy[u].file == page; ++u, first = false) {
                if (!first)
                    html += ',';
                AppendNumber(html, static_cast<std::size_t>(d.usedBy[u].line));
            }
            ++pages;
        }
        html += "\"><summary>used ";
        AppendNumber(html, d.usedBy.size());
        html += d.usedBy.size() == 1 ? " time" : " times";
        if (pages > 1) {
            html += " in ";
            AppendNumber(html, pages);
            html += " pages";
        }
        html += "</summary></details>";
    }
    html += "</li>\n";
}

// The declarations in the order of the list: by name (then owner) in
// natural order, those of one name in the order they were declared.
std::vector<std::size_t> ListOrder(const std::vector<Declaration>& declarations, WorkPool& pool)
{
    struct Item {
        // Lets most of the sorting get by without reaching into keys: only items whose first eight
        // bytes agree need the strings.
        std::uint64_t head;  // the key's first bytes, most significant first
        std::uint32_t index;
    };
    std::vector<std::string> keys(declarations.size());
    std::vector<Item> items(declarations.size());
    constexpr std::size_t Chunk = 4096;
    // The division rounds up: 4097 declarations make two chunks, and an empty list makes none. A
    // chunk writes only the keys and items of its own range.
    pool.ForEach((declarations.size() + Chunk - 1) / Chunk, [&](std::size_t chunk) {
        std::string shown;
        for (std::size_t i = chunk * Chunk; i < std::min(declarations.size(), (chunk + 1) * Chunk); ++i) {
            const Declaration& d = declarations[i];
            shown = d.name;
            if (!d.owner.empty()) {
                shown += ' ';
                shown += d.owner;
            }
            keys[i] = NaturalKey(shown);
            // Packed with the first byte highest, so that comparing two integers orders them as
            // their bytes would. Keys shorter than eight bytes are filled up with zeros, and a tie
            // this causes is left to the full comparison in less.
            std::uint64_t head = 0;
            for (std::size_t k = 0; k < 8; ++k)
                head = (head << 8) | (k < keys[i].size() ? static_cast<unsigned char>(keys[i][k]) : 0u);
            // Indexes are kept in 32 bits, which bounds the number of declarations that can be
            // sorted here.
            items[i] = {head, static_cast<std::uint32_t>(i)};
        }
    });
    const auto less = [&](const Item& x, const Item& y) {
        if (x.head != y.head)
            return x.head < y.head;
        if (const int order = keys[x.index].compare(keys[y.index]); order != 0)
            return order < 0;
        // With the index as the last resort no two items are equal, so std::sort, which is not
        // stable, still keeps the order of declaration, and the number of slices cannot change the
        // result.
        return x.index < y.index;
    };
    // Sorted in slices on every core, then merged pairwise.
    const std::size_t slices = std::clamp<std::size_t>(items.size() / 8192, 1, pool.Threads());
    // Slice k runs from bounds[k] to bounds[k + 1]. For 20000 items and at least two threads,
    // bounds is 0, 10000, 20000; below 16384 items there is one slice and nothing to merge.
    std::vector<std::size_t> bounds(slices + 1);
    for (std::size_t k = 0; k <= slices; ++k)
        bounds[k] = items.size() * k / slices;
    pool.ForEach(slices, [&](std::size_t k) {
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(bounds[k]),
                  items.begin() + static_cast<std::ptrdiff_t>(bounds[k + 1]), less);
    });
    std::vector<Item> merged(items.size());
    // Each round merges neighbouring runs out of items into merged, then swaps the two vectors,
    // until a single run is left between two bounds.
    while (bounds.size() > 2) {
        const std::size_t pairs = (bounds.size() - 1) / 2;
        pool.ForEach(pairs, [&](std::size_t k) {
            const auto at = [&](std::size_t b) { return static_cast<std::ptrdiff_t>(bounds[b]); };
            std::merge(items.begin() + at(2 * k), items.begin() + at(2 * k + 1), items.begin() + at(2 * k + 1),
                       items.begin() + at(2 * k + 2), merged.begin() + at(2 * k), less);
        });
        // With an odd number of runs the last has no partner. It must be copied all the same, or
        // the swap would put old contents of merged in its place.
        if ((bounds.size() - 1) % 2 != 0)
            std::copy(items.begin() + static_cast<std::ptrdiff_t>(bounds[bounds.size() - 2]), items.end(),
                      merged.begin() + static_cast<std::ptrdiff_t>(bounds[bounds.size() - 2]));
        items.swap(merged);
        std::vector<std::size_t> next;
        // Every second bound starts a merged run. Five runs have six bounds, of which numbers 0, 2
        // and 4 are kept; the end is then added for the run that was copied, which leaves three
        // runs. With an even number of runs the end is already among those kept.
        for (std::size_t b = 0; b < bounds.size(); b += 2)
            next.push_back(bounds[b]);
        if (next.back() != items.size())
            next.push_back(items.size());
        bounds = std::move(next);
    }
    std::vector<std::size_t> order(items.size());
    for (std::size_t k = 0; k < items.size(); ++k)
        order[k] = items[k].index;
    return order;
}

}  // namespace

// The id is returned unescaped. AppendEntry writes the same place, colon and anchor in escaped
// form, so a change to one must be made to the other or links miss their entries.
std::string SymbolId(std::string_view place, std::string_view anchor)
{
    std::string id(place);
    id += ':';
    id += anchor;
    return id;
}

std::vector<std::string> SymbolsPage(const std::vector<std::string>& places,
                                     const std::vector<Declaration>& declarations, const SiteFrame& frame,
                                     WorkPool& pool)
{
    const std::vector<std::size_t> order = ListOrder(declarations, pool);
    std::vector<FileText> files(places.size());
    for (std::size_t f = 0; f < places.size(); ++f) {
        AppendAddress(files[f].address, places[f]);
        AppendAddress(files[f].address, frame.pageSuffix);
        AppendText(files[f].place, places[f]);
    }
    const std::string idPrefix = PageAddress(frame.idPrefix);

    // The entries are written in parts on every core: a tree has tens of
    // thousands of them.
    constexpr std::size_t PartSize = 2048;
    // Rounded up as well: 5000 entries make three parts, the last with 904.
    std::vector<std::string> parts((order.size() + PartSize - 1) / PartSize);
    pool.ForEach(parts.size(), [&](std::size_t part) {
        std::string& html = parts[part];
        const std::size_t end = std::min(order.size(), (part + 1) * PartSize);
        // A later part starts from the initial of the entry just before it, as if it had written
        // that one itself. A letter that runs over the boundary thus gets no second heading, and
        // when the letter changes, this part closes the list an earlier one opened. Zero means
        // that no list is open yet.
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
            AppendEntry(html, files, d, idPrefix);
        }
    });

    std::string html;
    const std::string title = "Symbols of " + frame.treeName;
    AppendPageStart(html, title, frame, SymbolRules);
    html += "<header><nav class=\"tv-crumbs\" aria-label=\"Breadcrumbs\"><ol><li><a href=\"index.html\">";
    AppendText(html, frame.treeName);
    html += "</a></li><li aria-current=\"page\">Symbols</li></ol></nav><h1>";
    AppendText(html, title);
    html += "</h1></header>\n<main>\n<div class=\"tv-find\"><label for=\"tv-filter\">Find a declaration</label> "
            "<input id=\"tv-filter\" type=\"search\" placeholder=\"part of a name\" aria-describedby=\"tv-count\" "
            "autocomplete=\"off\"> <span id=\"tv-count\" aria-live=\"polite\"></span></div>\n"
            "<noscript><p>The places that use a declaration are listed when script runs.</p></noscript>\n";
    // Neighbours are compared just as for the headings, so each heading written has its link here.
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
    std::vector<std::string> pieces;
    // Two pieces more than the parts: the page's opening and its end.
    pieces.reserve(parts.size() + 2);
    pieces.push_back(std::move(html));
    for (std::string& part : parts)
        pieces.push_back(std::move(part));
    // A string moved from has an unspecified value, so it is cleared before it takes the page's
    // end.
    html.clear();
    // The parts close a list only when another heading follows, so the last list is still open,
    // unless there were no declarations.
    if (!order.empty())
        html += "</ul>\n";
    html += "</div>\n</main>\n";
    html += frame.bodyEnd;
    // The pages the uses name, by number.
    html += "<script>var tvPages=[";
    // Every place gets a slot, whether or not a use names it, because Script finds a page by the
    // file number AppendEntry wrote.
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
    // Script looks up the filter, the list and the count as soon as it runs, so it must come after
    // their markup.
    html += Script;
    html += "</body>\n</html>\n";
    pieces.push_back(std::move(html));
    return pieces;
}

}  // namespace site
