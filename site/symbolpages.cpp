/*
 * Writes the symbol index as static pages and script data files, passing each finished file with
 * its name to the taker. For each part, the listed declarations are gathered first, then their
 * uses are spread over size-limited files, and only then is the part's entry data written, because
 * the entries say which files hold their uses. The part pages are bare frames that a script fills
 * from this data. Once all parts are done, their summaries feed the filter's name files and the
 * root index page. Data files name pages by small numbers, and each carries its own table to
 * resolve them.
 */
#include "symbolpages.h"

#include <algorithm>
#include <unordered_map>

#include "scriptdata.h"
#include "sitescript.h"
#include "siteindex.h"
#include "sourcetree.h"
#include "workpool.h"

namespace site {
namespace {

// A file of uses, or of names, is closed once it holds this many bytes; an
// entry's uses larger than that come in several, the later loaded on asking.
constexpr std::size_t DataFileBytes = 256 * 1024;
// A page with more uses of one declaration than this comes in several
// groups, which the data files can then share out.
constexpr std::size_t LinesInGroup = 400;

// The pages a data file names, by their number in it: each file's address
// from the site's root and its place as text, once.
class PageTable {
public:
    // The sources and the frame are kept by reference and must outlive the table.
    PageTable(const SymbolSources& sources, const SiteFrame& frame) : sources_(sources), frame_(frame) {}

    // Numbers run from 0 in the order files are first asked for: files 7, 3, 7 give 0, 1, 0. A
    // number means something only beside the table that gave it.
    std::size_t Number(int file)
    {
        // The size is read before the push below, so a new file's number is its own position in
        // files_. Adding to files_ anywhere else would break that match.
        const auto [at, added] = numbers_.try_emplace(file, files_.size());
        if (added)
            files_.push_back(file);
        return at->second;
    }

    // Call this after the last Number() for the same output, since a file numbered later would be
    // missing from both arrays. The two arrays run in parallel: entry k of each describes the same
    // file.
    void Append(std::string& json) const
    {
        json += "\"pages\":[";
        for (std::size_t k = 0; k < files_.size(); ++k) {
            if (k > 0)
                json += ',';
            // ASCII, with nothing for a script's string to escape.
            json += '"';
            json += PageAddress(sources_.places[static_cast<std::size_t>(files_[k])] + frame_.pageSuffix);
            json += '"';
        }
        json += "],\"places\":[";
        for (std::size_t k = 0; k < files_.size(); ++k) {
            if (k > 0)
                json += ',';
            AppendJsonString(json, sources_.places[static_cast<std::size_t>(files_[k])]);
        }
        json += ']';
    }

private:
    const SymbolSources& sources_;
    const SiteFrame& frame_;
    // The two are inverses: numbers_ maps a file to its position, files_ a position back to its
    // file.
    std::unordered_map<int, std::size_t> numbers_;
    std::vector<int> files_;
};

// An empty written list means that every file has a page; otherwise it is indexed by file number
// and so needs an element for each file.
bool Shown(const SymbolSources& sources, int file)
{
    return sources.written.empty() || sources.written[static_cast<std::size_t>(file)];
}

// Both files must have pages because an entry refers to both by page number. References,
// descendants and entries go through this same test, so nothing links to an entry that was left
// out.
bool Listed(const SymbolSources& sources, const Declaration& d)
{
    return Shown(sources, d.file) && Shown(sources, d.unit);
}

// A declaration another entry names: [shown, part, id], or [shown] for one
// without an entry (or without a declaration in the tree).
void AppendRef(std::string& json, const SymbolSources& sources, const TypeRef& ref)
{
    json += '[';
    // The sign is tested first, as a negative number must not reach the array. The plain name
    // comes from the reference itself, while a listed declaration is shown with its owner.
    if (ref.declaration < 0 || !Listed(sources, sources.declarations[static_cast<std::size_t>(ref.declaration)])) {
        AppendJsonString(json, ref.name);
    } else {
        const auto d = static_cast<std::size_t>(ref.declaration);
        AppendJsonString(json, ShownName(sources.declarations[d]));
        json += ',';
        AppendJsonString(json, sources.index.Parts()[sources.index.PartOf(d)].name);
        json += ',';
        AppendJsonString(json, sources.index.IdOf(d));
    }
    json += ']';
}

// A class's ancestors as far as the tree knows them, its interfaces and the
// type it helps: {"a":[...],"i":[...],"f":...}.
void AppendTypeInfo(std::string& json, const SymbolSources& sources, const TypeHeading& heading)
{
    json += "{\"a\":[";
    // Declarations already passed on the way up; they guard against headings that name each other
    // in a circle.
    std::vector<int> seen;
    const TypeHeading* step = &heading;
    // Follows only the first ancestor of each heading, for at most 64 steps. The walk also ends at
    // a type without a heading or without ancestors.
    for (bool first = true; step && !step->ancestors.empty() && seen.size() < 64; first = false) {
        const TypeRef& parent = step->ancestors.front();
        if (!first)
            json += ',';
        AppendRef(json, sources, parent);
        // The parent is written before this test, so an ancestor unknown to the tree still shows
        // by name as the last one. In a circle where A descends from B and B from A, the list for
        // A is B, A, B and then stops.
        if (parent.declaration < 0 || std::find(seen.begin(), seen.end(), parent.declaration) != seen.end())
            break;
        seen.push_back(parent.declaration);
        step = sources.headings.TypeOf(static_cast<std::size_t>(parent.declaration));
    }
    json += "],\"i\":[";
    // Starts at 1 because element 0 is the parent class handled above. Only the type's own
    // interfaces are given, not those of its ancestors.
    for (std::size_t k = 1; k < heading.ancestors.size(); ++k) {
        if (k > 1)
            json += ',';
        AppendRef(json, sources, heading.ancestors[k]);
    }
    json += ']';
    if (!heading.helped.name.empty()) {
        json += ",\"f\":";
        AppendRef(json, sources, heading.helped);
    }
    json += '}';
}

// One entry's uses, page by page: the page's file, and the rest of its
// group ",line,text,line,text..." once the page has its number in the data
// file it goes into.
struct UseGroup {
    int file;
    // Begins with a comma, because the page number is put in front of it later.
    std::string lines;
};

// Count receives the number of lines listed, not of raw uses. The groups come back in the order of
// usedBy, with the groups of one file next to each other.
std::vector<UseGroup> UseGroups(const SymbolSources& sources, const Declaration& d, std::size_t& count)
{
    std::vector<UseGroup> groups;
    count = 0;
    for (std::size_t u = 0; u < d.usedBy.size();) {
        const int file = d.usedBy[u].file;
        // A run is made of neighbouring uses, so the uses of one file have to be adjacent in
        // usedBy for its page to appear, and be counted, once.
        std::size_t end = u;
        while (end < d.usedBy.size() && d.usedBy[end].file == file)
            ++end;
        if (Shown(sources, file)) {
            int last = 0;
            // Starting full makes the first listed line open a group, so no group is ever empty. A
            // file with 900 different lines gives groups of 400, 400 and 100.
            std::size_t inGroup = LinesInGroup;
            for (; u < end; ++u) {
                const int line = d.usedBy[u].line;
                if (line == last)
                    continue;  // two uses on one line show it once
                last = line;
                if (inGroup == LinesInGroup) {
                    groups.push_back({file, {}});
                    inGroup = 0;
                }
                ++inGroup;
                std::string& lines = groups.back().lines;
                lines += ',';
                AppendJsonNumber(lines, static_cast<std::size_t>(line));
                lines += ',';
                AppendJsonString(lines, sources.lines.Of(file, line));
                ++count;
            }
        }
        // Needed for a file without a page, whose run the block above does not step through.
        u = end;
    }
    return groups;
}

// What the part's data tells of one declaration. The counts stay 0 until UseFiles::Add fills them
// in, which must happen before AppendEntry reads them.
struct Entry {
    std::size_t declaration;
    std::size_t firstChunk = 0;  // 1-based; 0: no uses
    std::size_t chunks = 0;
    std::size_t uses = 0;
    std::size_t usePages = 0;
};

// The part's files of uses, filled one after the other; what an entry adds
// goes into the file open, and into new ones once that is full.
class UseFiles {
public:
    UseFiles(const SymbolSources& sources, const SiteFrame& frame) : sources_(sources), frame_(frame) {}

    // The entry argument is the position among the part's listed entries and becomes the key in
    // the data file, so it must match the order in which the entries are written. An entry with
    // neither uses nor descendants takes no file and keeps its zeros.
    void Add(std::size_t entry, Entry& e)
    {
        const Declaration& d = sources_.declarations[e.declaration];
        const std::vector<int>& descendants = sources_.headings.DescendantsOf(e.declaration);
        const std::vector<UseGroup> groups = UseGroups(sources_, d, e.uses);
        if (groups.empty() && descendants.empty())
            return;
        // Counts pages and not groups: a large page's groups are adjacent, so only a change of
        // file adds one.
        for (std::size_t g = 0; g < groups.size(); ++g)
            e.usePages += g == 0 || groups[g].file != groups[g - 1].file;
        Open(false);
        // Taken after Open, so this is the 1-based number of the file now being filled, the same
        // number that ends the file's name.
        e.firstChunk = files_.size();
        // The second half of the condition lets an entry with descendants but no uses through
        // once. It gets an empty list of uses, and the break then ends the loop.
        for (std::size_t g = 0; g < groups.size() || e.firstChunk == files_.size();) {
            // Fetched anew on each pass, because Open may move the files in memory and leave an
            // older reference dangling.
            File& file = files_.back();
            std::string uses;
            // The first group goes in whatever its size, so each pass makes progress even when one
            // group exceeds the limit. With 200,000 bytes in the file, a group of 50,000 fits, but
            // a next one of 20,000 would make about 270,000, over the 262,144 allowed, and goes to
            // a new file.
            for (; g < groups.size() && (uses.empty() || file.bytes + uses.size() + groups[g].lines.size() < DataFileBytes);
                 ++g) {
                uses += uses.empty() ? "[" : ",[";
                // The number comes from this file's own table, so a page whose groups fall into
                // two files may have a different number in each.
                AppendJsonNumber(uses, file.pages.Number(groups[g].file));
                (uses += groups[g].lines) += ']';
            }
            // Only the text of uses is counted; page tables and descendants come on top of the
            // limit.
            file.bytes += uses.size();
            file.uses.push_back({entry, std::move(uses)});
            if (g < groups.size())
                Open(true);  // the rest goes on in the next file
            else
                break;
        }
        // Both ends count: starting in file 3 and ending in file 5 makes 3 chunks.
        e.chunks = files_.size() - e.firstChunk + 1;
        std::string list;
        for (const int descendant : descendants)
            if (Listed(sources_, sources_.declarations[static_cast<std::size_t>(descendant)])) {
                list += list.empty() ? "" : ",";
                // The name can stay empty, as the check above ensures that AppendRef takes it from
                // the declaration.
                AppendRef(list, sources_, {descendant, {}});
            }
        // Descendants go into the entry's first file even when its uses run on into others, so
        // loading that one file is enough to show them.
        if (!list.empty())
            files_[e.firstChunk - 1].descendants.push_back({entry, std::move(list)});
    }

    std::size_t Count() const { return files_.size(); }

    // Call this only after the last Add, since later entries may still put uses and pages into an
    // open file.
    std::string Json(std::size_t k) const
    {
        const File& file = files_[k];
        std::string json = "{";
        file.pages.Append(json);
        for (const auto& [name, list] : {std::pair{"uses", &file.uses}, std::pair{"desc", &file.descendants}}) {
            json += ",\"";
            json += name;
            json += "\":{";
            for (std::size_t i = 0; i < list->size(); ++i) {
                if (i > 0)
                    json += ',';
                json += '"';
                AppendJsonNumber(json, (*list)[i].first);
                json += "\":[";
                json += (*list)[i].second;
                json += ']';
            }
            json += '}';
        }
        json += '}';
        return json;
    }

private:
    struct File {
        // A PageTable holds references, so a File cannot be made without one.
        explicit File(PageTable table) : pages(std::move(table)) {}
        PageTable pages;
        std::vector<std::pair<std::size_t, std::string>> uses;
        std::vector<std::pair<std::size_t, std::string>> descendants;
        std::size_t bytes = 0;
    };

    // A file to add to: the last one while it has room, or a new one.
    void Open(bool fresh)
    {
        // The test looks at what is already there, so a file just under the limit still takes the
        // next entry's first group and may end above it.
        if (fresh || files_.empty() || files_.back().bytes >= DataFileBytes)
            files_.emplace_back(PageTable(sources_, frame_));
    }

    const SymbolSources& sources_;
    const SiteFrame& frame_;
    std::vector<File> files_;
};

// An entry is an array read by position: six fields that are always there, then optional ones cut
// off after the last that says something. Adding or moving a field changes the format for the
// script that reads it.
void AppendEntry(std::string& json, const SymbolSources& sources, const Entry& e, PageTable& pages)
{
    const Declaration& d = sources.declarations[e.declaration];
    json += '[';
    AppendJsonString(json, d.name);
    json += ',';
    AppendJsonString(json, d.owner);
    json += ',';
    AppendJsonNumber(json, static_cast<std::size_t>(d.kind));
    json += ',';
    AppendJsonNumber(json, pages.Number(d.file));
    json += ',';
    AppendJsonNumber(json, pages.Number(d.unit));
    json += ',';
    AppendJsonNumber(json, static_cast<std::size_t>(std::max(d.line, 0)));
    // What is most often as expected is left out at the end: the anchor
    // "Owner.Name", the id the anchor, no heading, no uses.
    std::size_t kept = json.size();
    // Moves the cut to just behind the field last written, so call it right after writing the
    // field.
    const auto field = [&](bool given) {
        if (given)
            kept = json.size();
    };
    const std::string& id = sources.index.IdOf(e.declaration);
    // Compares length and both ends instead of building the string: owner TList and name Add
    // expect 5 + 1 + 3 = 9 characters, as in "TList.Add".
    const bool ownAnchor = d.anchor.size() != d.name.size() + (d.owner.empty() ? 0 : d.owner.size() + 1) ||
                           !d.anchor.ends_with(d.name) || !d.anchor.starts_with(d.owner);
    json += ',';
    AppendJsonString(json, ownAnchor ? std::string_view(d.anchor) : std::string_view());
    field(ownAnchor);
    json += ',';
    AppendJsonString(json, id == d.anchor ? std::string_view() : std::string_view(id));
    field(id != d.anchor);
    json += ',';
    AppendJsonString(json, sources.headings.Signature(e.declaration));
    field(!sources.headings.Signature(e.declaration).empty());
    // Zeros before a kept value stay, to hold its position. A type without uses but with 3
    // descendants, kept in the part's second file, gives 0,0,2,1,3.
    for (const std::size_t n : {e.uses, e.usePages, e.firstChunk, e.chunks,
                                sources.headings.DescendantsOf(e.declaration).size()}) {
        json += ',';
        AppendJsonNumber(json, n);
        field(n != 0);
    }
    json += ',';
    if (const TypeHeading* heading = sources.headings.TypeOf(e.declaration)) {
        AppendTypeInfo(json, sources, *heading);
        field(true);
    } else {
        json += '0';
    }
    // Drops everything after the last given field, commas included. If only the signature is
    // given, the empty anchor and id before it remain; if nothing is, the entry ends after its
    // line number.
    json.resize(kept);
    json += ']';
}

// Reads the first and the last entry, so the part must not be empty; the index makes no empty
// parts.
std::string PartTitle(const SymbolSources& sources, const SymbolPart& part, std::string_view tree)
{
    const auto& order = sources.index.Order();
    return "Symbols of " + std::string(tree) + ": " + ShownName(sources.declarations[order[part.begin]]) + " to " +
           ShownName(sources.declarations[order[part.end - 1]]);
}

// The page of one part: its frame; the entries come from its data.
std::string PartPage(const SymbolSources& sources, std::size_t p, const SiteFrame& frame)
{
    const std::vector<SymbolPart>& parts = sources.index.Parts();
    const SymbolPart& part = parts[p];
    std::string html;
    const std::string title = PartTitle(sources, part, frame.treeName);
    AppendPageStart(html, title, frame, SymbolPageRules());
    html += "<header><nav class=\"tv-crumbs\" aria-label=\"Breadcrumbs\"><ol><li><a href=\"../index.html\">";
    AppendText(html, frame.treeName);
    html += "</a></li><li><a href=\"../";
    html += SymbolsPageName;
    // The part's name goes in unescaped here and below, as it is just a capital letter or
    // underscore followed by digits.
    html += "\">Symbols</a></li><li aria-current=\"page\">";
    html += part.name;
    html += "</li></ol></nav><h1>";
    AppendText(html, title);
    html += "</h1></header>\n<main>\n<nav class=\"tv-near\" aria-label=\"Parts\">";
    if (p > 0)
        html += "<a href=\"" + parts[p - 1].name + ".html\" rel=\"prev\">Previous part</a> ";
    // Leads to the initial's heading on the index page, whose id IndexPage builds in the same way;
    // change both together.
    html += "<a href=\"../";
    html += SymbolsPageName;
    html += "#tv-";
    html += part.initial;
    html += "\">All parts of ";
    html += part.initial;
    html += "</a>";
    if (p + 1 < parts.size())
        html += " <a href=\"" + parts[p + 1].name + ".html\" rel=\"next\">Next part</a>";
    html += "</nav>\n<ul id=\"tv-entries\" data-part=\"" + part.name + "\" data-prefix=\"";
    AppendText(html, frame.idPrefix);
    html += "\"></ul>\n<noscript><p>The entries of this part are listed when script runs.</p></noscript>\n</main>\n";
    html += frame.bodyEnd;
    // Deferred scripts run in document order, so the site's script is in place before the part's
    // data arrives.
    html += "<script src=\"../" + std::string(SiteScriptName) + "\" defer></script>\n<script src=\"" + part.name +
            ".js\" defer></script>\n</body>\n</html>\n";
    return html;
}

// The filter's names of a part: each name the part shows, once for the
// entries of one name that follow each other, [shown, kind, id, count] (id
// "" when it is the name, count left out when 1).
std::string PartNames(const SymbolSources& sources, const std::vector<Entry>& entries)
{
    std::string json;
    for (std::size_t k = 0; k < entries.size();) {
        const Declaration& d = sources.declarations[entries[k].declaration];
        const std::string shown = ShownName(d);
        std::size_t same = k + 1;
        // Compares only neighbours, which suffices because the index's order puts equal names side
        // by side. Kind and id are those of the first of them.
        while (same < entries.size() && ShownName(sources.declarations[entries[same].declaration]) == shown)
            ++same;
        json += json.empty() ? "[" : ",[";
        AppendJsonString(json, shown);
        json += ',';
        AppendJsonNumber(json, static_cast<std::size_t>(d.kind));
        const std::string& id = sources.index.IdOf(entries[k].declaration);
        // The id is also written, as "", when only the count is needed, so that the count stays
        // the fourth field.
        if (id != shown || same - k > 1) {
            json += ',';
            AppendJsonString(json, id == shown ? std::string() : id);
        }
        if (same - k > 1) {
            json += ',';
            AppendJsonNumber(json, same - k);
        }
        json += ']';
        k = same;
    }
    return json;
}

// Kept after a part's files are handed over, because the name files and the index page are made
// from all parts together.
struct PartSummary {
    std::size_t entries = 0;
    std::string names;  // PartNames
};

// A part's page, its data and its files of uses.
PartSummary PartFiles(const SymbolSources& sources, std::size_t p, const SiteFrame& frame,
                      const SymbolFileTaker& take)
{
    const SymbolPart& part = sources.index.Parts()[p];
    const std::string folder = std::string(SymbolsFolder) + "/";
    // Positions in this list are the entry numbers used by both the part's data and its files of
    // uses, so it must not be reordered or thinned out after this.
    std::vector<Entry> entries;
    for (std::size_t k = part.begin; k < part.end; ++k)
        if (Listed(sources, sources.declarations[sources.index.Order()[k]]))
            entries.push_back({sources.index.Order()[k]});
    UseFiles uses(sources, frame);
    for (std::size_t k = 0; k < entries.size(); ++k)
        uses.Add(k, entries[k]);
    // Separate from the tables in the files of uses; the same page may have another number there.
    PageTable pages(sources, frame);
    std::string json = "{\"entries\":[";
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (k > 0)
            json += ",\n";
        AppendEntry(json, sources, entries[k], pages);
    }
    json += "],";
    // Comes after the loop because AppendEntry is what fills the table.
    pages.Append(json);
    json += '}';
    take(folder + part.name + ".js", ScriptData(part.name, json));
    for (std::size_t k = 0; k < uses.Count(); ++k) {
        // Counted from 1 to match firstChunk: an entry with firstChunk 2 in part T3 starts in
        // "T3-u2".
        const std::string name = part.name + "-u" + std::to_string(k + 1);
        take(folder + name + ".js", ScriptData(name, uses.Json(k)));
    }
    take(folder + part.name + ".html", PartPage(sources, p, frame));
    return {entries.size(), PartNames(sources, entries)};
}

// The filter's name lists, a file of parts after the other: "names1" holds
// {"parts":[["A1",[names...]],...]}. Gives how many files there are.
std::size_t NameFiles(const std::vector<SymbolPart>& parts, const std::vector<PartSummary>& summaries,
                      const SymbolFileTaker& take)
{
    std::size_t files = 0;
    std::string json;
    const auto close = [&] {
        const std::string name = "names" + std::to_string(++files);
        take(std::string(SymbolsFolder) + "/" + name + ".js", ScriptData(name, "{\"parts\":[" + json + "]}"));
        json.clear();
    };
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (!json.empty())
            json += ",\n";
        json += "[\"" + parts[p].name + "\",[" + summaries[p].names + "]]";
        // Tested after a part is added, so a part's names are never split over two files, and a
        // file may exceed the limit by up to one part.
        if (json.size() >= DataFileBytes)
            close();
    }
    // Writes what is left, and for a tree without parts a single file with an empty list, so
    // "names1" always exists.
    if (!json.empty() || files == 0)
        close();
    return files;
}

// The units of the tree by name (in lower case), for sites that link their
// uses of this tree's units here: {"pages":[...],"places":[...],"units":[["name",[page...]],...]}.
void UnitsFile(const SymbolSources& sources, const SiteFrame& frame, const SymbolFileTaker& take)
{
    std::vector<std::pair<std::string, int>> units;
    for (std::size_t f = 0; f < sources.places.size(); ++f) {
        const std::string& place = sources.places[f];
        if (!Shown(sources, static_cast<int>(f)))
            continue;
        const std::string name = UnitNameOf(place);
        if (!name.empty())
            units.emplace_back(name, static_cast<int>(f));
    }
    // Brings equal names together for the grouping below, and puts the files of one name in order
    // of their number.
    std::sort(units.begin(), units.end());
    PageTable pages(sources, frame);
    std::string list;
    for (std::size_t k = 0; k < units.size();) {
        list += list.empty() ? "[" : ",[";
        AppendJsonString(list, units[k].first);
        list += ",[";
        // Advances the outer k, so the next round starts at the next name. A unit name found in
        // two places becomes one item with two pages.
        for (std::size_t first = k; k < units.size() && units[k].first == units[first].first; ++k) {
            if (k > first)
                list += ',';
            AppendJsonNumber(list, pages.Number(units[k].second));
        }
        list += "]]";
    }
    std::string json = "{";
    // The table stands first in the output but is written after the list, whose building gave out
    // the numbers.
    pages.Append(json);
    json += ",\"units\":[" + list + "]}";
    take(std::string(SymbolsFolder) + "/units.js", ScriptData("units", json));
}

// "12,345".
std::string CountText(std::size_t n)
{
    const std::string digits = std::to_string(n);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes wherever the digits still to come are a multiple of three: in 1234567 that
        // is before the 2, with six left, and before the 5, with three left.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

// symbols.html: the initials, each with its parts, and the filter.
std::string IndexPage(const SymbolSources& sources, const std::vector<PartSummary>& summaries, std::size_t nameFiles,
                      const SiteFrame& frame)
{
    const std::vector<SymbolPart>& parts = sources.index.Parts();
    std::string html;
    const std::string title = "Symbols of " + frame.treeName;
    AppendPageStart(html, title, frame, SymbolPageRules());
    html += "<header><nav class=\"tv-crumbs\" aria-label=\"Breadcrumbs\"><ol><li><a href=\"index.html\">";
    AppendText(html, frame.treeName);
    html += "</a></li><li aria-current=\"page\">Symbols</li></ol></nav><h1>";
    AppendText(html, title);
    html += "</h1></header>\n<main>\n<div class=\"tv-find\"><label for=\"tv-filter\">Find a declaration</label> "
            "<input id=\"tv-filter\" type=\"search\" placeholder=\"part of a name\" aria-describedby=\"tv-count\" "
            "autocomplete=\"off\" data-names=\"";
    // Tells the script how many name files there are; they are numbered from 1 up to this.
    AppendJsonNumber(html, nameFiles);
    html += "\"> <span id=\"tv-count\" aria-live=\"polite\"></span></div>\n<ol id=\"tv-found\" hidden></ol>\n"
            "<noscript><p>The filter and the entries of the parts need script.</p></noscript>\n"
            "<nav class=\"tv-letters\" aria-label=\"Initials\">";
    for (std::size_t p = 0; p < parts.size(); ++p)
        if (p == 0 || parts[p].initial != parts[p - 1].initial)
            html += std::string("<a href=\"#tv-") + parts[p].initial + "\">" + parts[p].initial + "</a>";
    html += "</nav>\n<div id=\"tv-index\">\n";
    for (std::size_t p = 0; p < parts.size(); ++p) {
        // A change of initial closes the list before it, except at the very first part, and opens
        // the next. The last list is closed after the loop.
        if (p == 0 || parts[p].initial != parts[p - 1].initial)
            html += std::string(p == 0 ? "" : "</ul>\n") + "<h2 id=\"tv-" + parts[p].initial + "\">" +
                    parts[p].initial + "</h2>\n<ul class=\"tv-parts\">\n";
        const auto& order = sources.index.Order();
        html += "<li><a href=\"" + std::string(SymbolsFolder) + "/" + parts[p].name + ".html\">";
        AppendText(html, ShownName(sources.declarations[order[parts[p].begin]]));
        html += " to ";
        AppendText(html, ShownName(sources.declarations[order[parts[p].end - 1]]));
        // The count is of listed entries, which can be fewer than the part's range holds.
        html += "</a> <small>" + CountText(summaries[p].entries) + (summaries[p].entries == 1 ? " entry" : " entries") +
                "</small></li>\n";
    }
    html += parts.empty() ? "<p>The tree declares nothing.</p>\n" : "</ul>\n";
    html += "</div>\n</main>\n";
    html += frame.bodyEnd;
    html += "<script src=\"" + std::string(SiteScriptName) + "\" defer></script>\n</body>\n</html>\n";
    return html;
}

}  // namespace

// The taker is called from within the pool's work, so it must bear calls from several threads at
// once, and files of different parts come in no fixed order.
void SymbolFiles(const SymbolSources& sources, const SiteFrame& frame, WorkPool& pool, const SymbolFileTaker& take)
{
    const std::vector<SymbolPart>& parts = sources.index.Parts();
    std::vector<PartSummary> summaries(parts.size());
    // Each task writes only its own element of the presized vector, so no lock is needed. The
    // steps below read all of them and rely on ForEach returning only when every part is done.
    pool.ForEach(parts.size(), [&](std::size_t p) { summaries[p] = PartFiles(sources, p, frame, take); });
    const std::size_t nameFiles = NameFiles(parts, summaries, take);
    UnitsFile(sources, frame, take);
    take(std::string(SymbolsPageName), IndexPage(sources, summaries, nameFiles, frame));
}

}  // namespace site
