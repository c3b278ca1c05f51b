#include "indexpages.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "siteindex.h"
#include "converter/tessivohtml.h"

namespace site {
namespace {



// A character's place in the order of names: ASCII letters folded, the
// Latin-1 letters (U+00C0..U+00FF, two bytes in UTF-8) as their plain letter.
// Gives the key and the bytes it took.
std::pair<int, std::size_t> SortKey(std::string_view text, std::size_t i)
{
    // Where char is signed, a byte such as 0xC3 would be negative and fail the comparisons below,
    // hence the unsigned copy.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 'A' && c <= 'Z')
        return {c - 'A' + 'a', 1};
    // The lead byte 0xC3 with a second byte 0x80..0xBF covers U+00C0..U+00FF. The size check keeps
    // a name cut off after 0xC3 from being read past its end.
    if (c == 0xC3 && i + 1 < text.size()) {
        // U+00C0 + n for n = 0..63: À..ÿ, their plain letters (0 where there is none).
        static constexpr char Plain[] = "aaaaaaaceeeeiiii"
                                        "dnooooo\0ouuuuyts"
                                        "aaaaaaaceeeeiiii"
                                        "dnooooo\0ouuuuyty";
        // "É" is C3 89, so index 9 of the table gives 'e' and two bytes are used up. "×" is C3 97,
        // whose entry 23 is 0, so it falls through and its two bytes are ordered one at a time.
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second >= 0x80 && second <= 0xBF && Plain[second - 0x80] != 0)
            return {Plain[second - 0x80], 2};
    }
    // Bytes from 0x80 up become 0x180..0x1FF and so sort after all ASCII, accented letters folded
    // above included. NaturalKey relies on no key exceeding 0x1FF.
    return {c < 0x80 ? c : 0x100 + c, 1};
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string Repeat(std::string_view piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A crumb's address climbs "../" once per folder up to its index, so that
// the crumbs of a page n folders deep would take n * n bytes. Beyond this
// many folders up (the root apart) a crumb holds the count instead, which a
// line of script turns into its address; without script it is text.
constexpr std::size_t CrumbClimbs = 16;
constexpr std::string_view ClimbScript =
    "<script>document.querySelectorAll(\".tv-crumbs a[data-up]\").forEach(function(a){"
    "a.href=\"../\".repeat(+a.dataset.up)+\"index.html\"})</script>";

// What every index page carries in its <style>, before the site's colours.
constexpr std::string_view IndexRulesText =
    "body{font-family:system-ui,sans-serif;line-height:1.45;margin:0 auto;max-width:64rem;padding:0 1rem 2rem}\n"
    "a{text-decoration:none}a:hover,a:focus{text-decoration:underline}\n"
    ".tv-crumbs ol{list-style:none;display:flex;flex-wrap:wrap;margin:.8rem 0 0;padding:0}\n"
    ".tv-crumbs li+li::before{content:\"/\";padding:0 .4em;opacity:.6}\n"
    "h1{font-size:1.5rem;margin:.3rem 0 1rem;overflow-wrap:anywhere}\n"
    ".tv-table{overflow-x:auto}\n"
    "table{border-collapse:collapse;width:100%}\n"
    "th,td{padding:.2em .6em;text-align:left;vertical-align:top}\n"
    "td:first-child{overflow-wrap:anywhere}\n"
    ".size{text-align:right;white-space:nowrap;font-variant-numeric:tabular-nums}\n"
    "thead th{border-bottom:1px solid}tfoot td{border-top:1px solid}\n"
    ".tv-find{margin:1.2rem 0 .4rem}.tv-find input{font:inherit;width:min(30rem,100%);box-sizing:border-box}\n"
    "#tv-all{columns:20rem;padding-left:1.2rem;overflow-wrap:anywhere}\n"
    "@media (max-width:30rem){body{padding:0 .5rem}th,td{padding:.2em .3em}}\n"
    "@media print{.tv-find{display:none}}\n";

// A few lines that hide the pages a filter text does not match; without
// script every page stays in the list.
constexpr std::string_view FilterScript =
    "<script>\n"
    "(function(){var f=document.getElementById('tv-filter'),l=document.getElementById('tv-all'),"
    "n=document.getElementById('tv-count');if(!f||!l)return;var items=l.getElementsByTagName('li');"
    "f.addEventListener('input',function(){var q=f.value.toLowerCase(),shown=0;"
    "for(var i=0;i<items.length;i++){var m=items[i].textContent.toLowerCase().indexOf(q)>=0;"
    "items[i].hidden=!m;if(m)shown++;}"
    "n.textContent=q?shown+(shown==1?' file matches':' files match'):'';});})();\n"
    "</script>\n";

// What IndexPages gathers about one folder before any page is rendered. The counts and sizes cover
// the whole subtree, while files holds just the pages directly inside.
struct Folder {
    // A set, because each page below a subfolder inserts that subfolder's name again.
    std::set<std::string> folders;  // names of the folders inside
    // Points into the page list given to IndexPages, which must stay unchanged while these are
    // used.
    std::vector<const PageEntry*> files;
    std::uint64_t fileCount = 0;  // with those of the folders inside
    std::uint64_t sourceBytes = 0;
    std::uint64_t pageBytes = 0;
};

// The result is a view into place, so the text behind it has to outlive it.
std::string_view LastPart(std::string_view place)
{
    const std::size_t slash = place.rfind('/');
    return slash == std::string_view::npos ? place : place.substr(slash + 1);
}

// Goes from "a/b/c" to "a/b", "a" and then "", the root. The parent of "" is "" again, so a loop
// climbing with this needs its own stop at the root.
std::string_view Parent(std::string_view place)
{
    const std::size_t slash = place.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : place.substr(0, slash);
}

std::string Counted(std::uint64_t count, std::string_view one, std::string_view many)
{
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

// Appends to html without clearing it. The title goes through AppendText, while the frame's texts
// are inserted as they are. Of the style rules the site's come last, so at equal specificity they
// override the shared ones and the page's own.
void AppendPageStart(std::string& html, std::string_view title, const SiteFrame& frame, std::string_view rules)
{
    html += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    AppendText(html, title);
    html += "</title>\n<meta name=\"generator\" content=\"TessivoHTML by ";
    html += AuthorCredit;
    html += "\">\n<style>\n";
    html += IndexRulesText;
    html += rules;
    html += frame.styleRules;
    html += "</style>\n";
    html += frame.header;
    html += "</head>\n<body class=\"tv-p\">\n";
    html += frame.bodyStart;
}



// Walks both names in step, comparing digit runs by value and other characters by SortKey. The
// first difference decides. Identical names give false both ways, as std::sort requires.
bool NaturalLess(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Only digits on both sides are compared as numbers; a digit against another character
        // goes by its SortKey below.
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::size_t endA = i, endB = j;
            while (endA < a.size() && IsDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsDigit(b[endB]))
                ++endB;
            std::string_view x = a.substr(i, endA - i), y = b.substr(j, endB - j);
            // One digit is kept, so "000" is compared as "0" and not as an empty run.
            while (x.size() > 1 && x.front() == '0')
                x.remove_prefix(1);
            while (y.size() > 1 && y.front() == '0')
                y.remove_prefix(1);
            // Without leading zeros the longer run is the larger number: "10" has two digits and
            // "9" one, so 9 comes first. Nothing is converted to an integer, so a long run cannot
            // overflow.
            if (x.size() != y.size())
                return x.size() < y.size();
            // Runs of equal length compare as text just as they do as numbers.
            if (x != y)
                return x < y;
            // The values are equal, but the runs may differ in length, as in "a01b" and "a1b", so
            // each side skips to its own end.
            i = endA;
            j = endB;
            continue;
        }
        const auto [keyA, lengthA] = SortKey(a, i);
        const auto [keyB, lengthB] = SortKey(b, j);
        if (keyA != keyB)
            return keyA < keyB;
        i += lengthA;
        j += lengthB;
    }
    // One name ran out first, and the shorter one goes first: "unit" before "unit2".
    if ((i < a.size()) != (j < b.size()))
        return j < b.size();
    return a < b;  // names equal but for case or zeros: the bytes decide
}

std::string NaturalKey(std::string_view name)
{
    // Each character as two bytes, its place in the order plus 256 (so that
    // no character starts with a zero byte); a run of digits as a digit
    // would stand among the characters, then the length of its value without
    // leading zeros in four bytes, then that value's digits. After a zero
    // byte, the name's own bytes settle names that are equal but for case or
    // zeros.
    std::string key;
    // A starting size only: a single digit takes seven bytes in the key, so names with many short
    // numbers grow beyond it.
    key.reserve(name.size() * 2 + 1 + name.size());
    for (std::size_t i = 0; i < name.size();) {
        if (IsDigit(name[i])) {
            std::size_t end = i;
            while (end < name.size() && IsDigit(name[end]))
                ++end;
            // Drops leading zeros but keeps the last digit, as NaturalLess does; the two must
            // agree for the keys to give its order.
            std::size_t first = i;
            while (end - first > 1 && name[first] == '0')
                ++first;
            const std::size_t length = end - first;
            // These two bytes are what a plain '0' would get below, so a number meets letters and
            // punctuation where a digit belongs.
            key += '\x01';
            key += '0';
            // The highest byte goes first, so comparing bytes compares lengths. "2" becomes 01 30
            // 00 00 00 01 32 and "10" becomes 01 30 00 00 00 02 31 30, which puts 2 first at the
            // sixth byte.
            for (int shift = 24; shift >= 0; shift -= 8)
                key += static_cast<char>((length >> shift) & 0xFF);
            key.append(name.substr(first, length));
            i = end;
            continue;
        }
        const auto [order, length] = SortKey(name, i);
        // The first byte is 1 for ASCII and folded letters and 2 for other bytes: 'A' gives 01 61,
        // and a byte E2 gives 02 E2.
        key += static_cast<char>((order >> 8) + 1);
        key += static_cast<char>(order & 0xFF);
        i += length;
    }
    // Lower than the first byte of any character, so a name that begins another sorts before it,
    // and the raw bytes after it count only when all before was equal.
    key += '\0';
    key.append(name);
    return key;
}

std::string ReadableSize(std::uint64_t bytes)
{
    if (bytes < 1024)
        return Counted(bytes, "byte", "bytes");
    static constexpr const char* Units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // Stops at the last unit, so larger sizes stay in TB. 5242880 bytes start as 5120 KB and
    // become "5.0 MB" after one more division.
    while (value >= 1024 && unit + 1 < std::size(Units)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, Units[unit]);
    return text;
}

std::string Breadcrumbs(std::string_view place, const SiteFrame& frame, bool isFolder, TPageCharset charset)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start < place.size();) {
        const std::size_t slash = std::min(place.find('/', start), place.size());
        parts.push_back(place.substr(start, slash - start));
        start = slash + 1;
    }
    // The folder the page is in, counted from the root.
    const std::size_t depth = isFolder ? parts.size() : parts.empty() ? 0 : parts.size() - 1;
    std::string html = "<nav class=\"tv-crumbs\" aria-label=\"Breadcrumbs\"><ol>";
    bool climbs = false;  // some crumb gets its address from the script
    const auto item = [&](std::string_view name, std::size_t level, bool current) {
        const std::size_t up = depth - level;
        if (current) {
            html += "<li aria-current=\"page\">";
            AppendText(html, name, charset);
        } else if (level == 0 || up <= CrumbClimbs) {
            html += "<li><a href=\"";
            html += Repeat("../", up);
            html += "index.html\">";
            AppendText(html, name, charset);
            html += "</a>";
        } else {
            html += "<li><a data-up=\"";
            html += std::to_string(up);
            html += "\">";
            AppendText(html, name, charset);
            html += "</a>";
            climbs = true;
        }
        html += "</li>";
    };
    item(frame.treeName, 0, parts.empty());
    for (std::size_t k = 0; k < parts.size(); ++k)
        item(parts[k], k + 1, k + 1 == parts.size());
    html += "</ol></nav>";
    if (climbs)
        html += ClimbScript;
    return html;
}

namespace {

// Every folder that holds pages, with the folders and files it holds and
// its totals. Each folder is counted once, not once per page below it, so
// that a deep tree costs in proportion to its folders.
std::map<std::string, Folder> FoldersOf(const std::vector<PageEntry>& pages)
{
    std::map<std::string, Folder> folders;
    folders[""];
    for (const PageEntry& page : pages) {
        auto [at, added] = folders.try_emplace(std::string(Parent(page.place)));
        Folder& folder = at->second;
        folder.files.push_back(&page);
        ++folder.fileCount;
        folder.sourceBytes += page.sourceSize;
        folder.pageBytes += page.pageSize;
        // A new folder is one of its parent's, up to a folder known already.
        while (added && !at->first.empty()) {
            const std::string_view place = at->first;
            std::tie(at, added) = folders.try_emplace(std::string(Parent(place)));
            at->second.folders.insert(std::string(LastPart(place)));
        }
    }
    // A folder's place sorts after its parent's: from the last, each
    // folder's totals are whole when they go to its parent.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        if (folder->first.empty())
            continue;
        Folder& parent = folders.find(std::string(Parent(folder->first)))->second;
        parent.fileCount += folder->second.fileCount;
        parent.sourceBytes += folder->second.sourceBytes;
        parent.pageBytes += folder->second.pageBytes;
    }
    return folders;
}

// The root's list of every page of the tree, in natural order of their places.
void AppendAllPages(std::string& html, const std::vector<PageEntry>& pages, const SiteFrame& frame)
{
    if (frame.symbols)
        html += "<p><a href=\"symbols.html\">Every declaration of the tree, A to Z</a></p>\n";
    html += "<section aria-labelledby=\"tv-all-heading\"><h2 id=\"tv-all-heading\">All files</h2>\n"
            "<ul id=\"tv-all\">\n";
    std::vector<const PageEntry*> all;
    for (const PageEntry& page : pages)
        all.push_back(&page);
    std::sort(all.begin(), all.end(),
              [](const PageEntry* x, const PageEntry* y) { return NaturalLess(x->place, y->place); });
    for (const PageEntry* page : all) {
        html += "<li><a href=\"";
        html += PageAddress(page->place + frame.pageSuffix);
        html += "\">";
        AppendText(html, page->place);
        html += "</a></li>\n";
    }
    html += "</ul></section>\n";
}

void AppendRow(std::string& html, std::string_view address, std::string_view name, std::string_view after,
               std::uint64_t sourceBytes, std::uint64_t pageBytes, bool folder)
{
    html += folder ? "<tr class=\"tv-dir\"><td><a href=\"" : "<tr><td><a href=\"";
    html += address;
    html += "\">";
    AppendText(html, name);
    html += after;
    html += "</td><td class=\"size\">";
    html += ReadableSize(sourceBytes);
    html += "</td><td class=\"size\">";
    html += ReadableSize(pageBytes);
    html += "</td></tr>\n";
}

// The table of a folder's index: its folders, then its files, then its totals.
void AppendTable(std::string& html, const std::string& place, const Folder& folder,
                 const std::map<std::string, Folder>& folders, const SiteFrame& frame)
{
    html += "<div class=\"tv-table\"><table>\n<thead><tr><th scope=\"col\">Name</th>"
            "<th scope=\"col\" class=\"size\">Source</th><th scope=\"col\" class=\"size\">Page</th></tr>"
            "</thead>\n<tbody>\n";
    std::vector<std::string> inside(folder.folders.begin(), folder.folders.end());
    std::sort(inside.begin(), inside.end(), [](const std::string& x, const std::string& y) { return NaturalLess(x, y); });
    for (const std::string& name : inside) {
        const Folder& sub = folders.at(place.empty() ? name : place + "/" + name);
        AppendRow(html, PageAddress(name) + "/index.html", name,
                  "/</a> <small>" + Counted(sub.fileCount, "file", "files") + "</small>", sub.sourceBytes,
                  sub.pageBytes, true);
    }
    std::vector<const PageEntry*> files = folder.files;
    std::sort(files.begin(), files.end(),
              [](const PageEntry* x, const PageEntry* y) { return NaturalLess(LastPart(x->place), LastPart(y->place)); });
    for (const PageEntry* file : files) {
        const std::string_view name = LastPart(file->place);
        AppendRow(html, PageAddress(std::string(name) + frame.pageSuffix), name, "</a>", file->sourceSize,
                  file->pageSize, false);
    }
    html += "</tbody>\n<tfoot><tr><td>";
    if (!inside.empty())
        html += Counted(inside.size(), "folder", "folders") + ", ";
    html += Counted(files.size(), "file", "files");
    if (!inside.empty())
        html += " here, " + Counted(folder.fileCount, "file", "files") + " in all";
    html += "</td><td class=\"size\">";
    html += ReadableSize(folder.sourceBytes);
    html += "</td><td class=\"size\">";
    html += ReadableSize(folder.pageBytes);
    html += "</td></tr></tfoot>\n</table></div>\n";
}

}  // namespace

void IndexPages(const std::vector<PageEntry>& pages, const SiteFrame& frame, const PageTaker& take, WorkPool& pool)
{
    const std::map<std::string, Folder> folders = FoldersOf(pages);
    std::vector<const std::pair<const std::string, Folder>*> each;
    each.reserve(folders.size());
    for (const auto& entry : folders)
        each.push_back(&entry);
    pool.ForEach(each.size(), [&](std::size_t i) {
        const auto& [place, folder] = *each[i];
        const bool root = place.empty();
        std::string html;
        const std::string title = root ? frame.treeName : frame.treeName + "/" + place;
        AppendPageStart(html, title, frame);
        html += "<header>";
        html += Breadcrumbs(place, frame, true);
        html += "<h1>";
        AppendText(html, title);
        html += "</h1></header>\n<main>\n";
        if (root) {
            html += "<div class=\"tv-find\"><label for=\"tv-filter\">Find a file</label> "
                    "<input id=\"tv-filter\" type=\"search\" placeholder=\"part of a name\" "
                    "aria-describedby=\"tv-count\" autocomplete=\"off\"> <span id=\"tv-count\" "
                    "aria-live=\"polite\"></span></div>\n";
        }
        AppendTable(html, place, folder, folders, frame);
        if (root)
            AppendAllPages(html, pages, frame);
        html += "</main>\n";
        html += frame.bodyEnd;
        if (root)
            html += FilterScript;
        html += "</body>\n</html>\n";
        take(place, std::move(html));
    });
}

}  // namespace site
