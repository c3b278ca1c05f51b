/*
 * Prepares the listings of a site and writes its symbol index. The constructor does the analysis:
 * it reads the sources, cross-references them and leaves each page's text, links, inactive ranges
 * and outline in pages_. Prepare then moves these into a converter, so they are there for one call
 * per page. The Index made on the way outlives the cross-reference, which Beside frees, and
 * SymbolIndexSaved writes its files from it once it is known which pages were written. Without the
 * Modern reading there is no analysis, and Prepare loads each source itself.
 */
#include "sitebuild.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <unordered_set>

#include "fileio/fileio.h"
#include "pieces.h"
#include "headings.h"
#include "linetexts.h"
#include "siteindex.h"
#include "sitescript.h"
#include "converter/sourcefile.h"
#include "symbolindex.h"
#include "symbolpages.h"
#include "workpool.h"
#include "xref.h"

namespace fs = std::filesystem;

namespace site {
namespace {

std::string_view FileNameOf(std::string_view place)
{
    const std::size_t slash = place.rfind('/');
    return slash == std::string_view::npos ? place : place.substr(slash + 1);
}

// A colour's red, green and blue (TColor keeps red in its lowest byte).
struct Rgb {
    unsigned red, green, blue;
    explicit Rgb(TColor color)
        : red(static_cast<std::uint32_t>(color) & 0xFF), green((static_cast<std::uint32_t>(color) >> 8) & 0xFF),
          blue((static_cast<std::uint32_t>(color) >> 16) & 0xFF)
    {
    }
    std::string Css() const
    {
        // A #, six digits and the closing NUL fill the array exactly; the masks in the constructor
        // keep each part to two digits.
        char text[8];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
        return text;
    }
    // 0 (black) to 1 (white), as the eye weighs the three.
    double Luminance() const { return (0.2126 * red + 0.7152 * green + 0.0722 * blue) / 255; }
    // Moved towards another colour by sixteenths, as a listing marks a line.
    std::string Towards(const Rgb& other, int sixteenths) const
    {
        // Signed arithmetic, since the other colour's part may be the smaller one. From 255
        // towards 0 by 3 sixteenths: -765 / 16 is -47, which gives 208.
        const auto mix = [&](unsigned a, unsigned b) {
            return static_cast<unsigned>(static_cast<int>(a) + (static_cast<int>(b) - static_cast<int>(a)) * sixteenths / 16);
        };
        char text[8];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", mix(red, other.red), mix(green, other.green),
                      mix(blue, other.blue));
        return text;
    }
};

// Without pageColours only the rule for links is written, so that a listing keeps the page colours
// it has from its scheme. The whitespace element's colour serves as the page's background and the
// identifier's as its text.
void AppendColours(std::string& rules, const TElementTable& table, bool pageColours)
{
    const Rgb background(table[ekWhitespace].Color);
    const bool darkBackground = background.Luminance() < 0.4;
    if (pageColours)
        rules += ".tv-p{color:" + Rgb(table[ekIdentifier].Color).Css() + ";background:" + background.Css() + "}\n";
    // Links readable on the page's background, visited ones too (a
    // listing's own rules keep the look of its links' tokens).
    rules += std::string(".tv-p a:any-link{color:") + (darkBackground ? "#8ab4f8" : "#0b57d0") + "}\n";
    if (pageColours) {
        rules += std::string("thead th,tfoot td{border-color:") + (darkBackground ? "#5f6368" : "#bdc1c6") + "}\n";
        // The entry a link leads to, marked as a listing marks its line.
        rules += ".tv-target{background:" + background.Towards(Rgb(table[ekIdentifier].Color), 3) + "}\n";
    }
}

// The body gives up its margin, and the header and the listing each bring the same side padding,
// so they stay in line. A long line scrolls inside the pre and does not widen the page.
constexpr std::string_view ListingFrameRules =
    "body.tv-p{margin:0}\n"
    "header,main>:not(pre){font-family:system-ui,sans-serif;padding:0 1rem}\n"
    "main>pre.tv{margin:0;padding:0 1rem 1rem;overflow-x:auto}\n"
    ".tv-crumbs ol{list-style:none;display:flex;flex-wrap:wrap;margin:0;padding:.8rem 0 0}\n"
    ".tv-crumbs li+li::before{content:\"/\";padding:0 .4em;opacity:.6}\n"
    ".tv-crumbs a{text-decoration:none}.tv-crumbs a:hover,.tv-crumbs a:focus{text-decoration:underline}\n"
    "header h1{font-size:1.25rem;margin:.3rem 0 .8rem;overflow-wrap:anywhere}\n"
    "@media print{.tv-crumbs{display:none}}\n";

// The search goes on behind the text just put in, so a replacement that contains what is not
// replaced again. what must not be empty: an empty one is found at every position and the loop
// would not end.
std::string ReplaceAll(std::string text, std::string_view what, std::string_view with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The address of a page's source: a --source-url template with {path}
// replaced by the place, its bytes that a URL cannot hold percent-encoded
// ({line} stays).
std::string SourceAddress(std::string_view source, std::string_view place)
{
    return ReplaceAll(std::string(source), "{path}", PageAddress(place));
}

}  // namespace

std::string ExpandTitle(std::string_view title, std::string_view path, std::string_view name, TPageCharset charset)
{
    std::string text;
    text.reserve(title.size() + path.size());
    // A single pass over the template: a path that happens to contain {name} is not expanded a
    // second time. The template's own characters are copied as they are; only the path and the
    // name go through AppendText. Both placeholders are six characters long.
    for (std::size_t i = 0; i < title.size();) {
        if (title.substr(i).starts_with("{path}")) {
            AppendText(text, path, charset);
            i += 6;
        } else if (title.substr(i).starts_with("{name}")) {
            AppendText(text, name, charset);
            i += 6;
        } else {
            text += title[i++];
        }
    }
    return text;
}

std::string TreeName(const std::vector<std::string>& folders)
{
    std::string name;
    for (const std::string& folder : folders) {
        std::error_code ec;
        // Made absolute and normal first, so that "." or "src/.." gets the name of the folder it
        // stands for. A normal path that ends in a slash has no file name, hence the step to its
        // parent: /work/src/ becomes /work/src and gives src.
        fs::path path = fs::absolute(fileio::PathOf(folder), ec).lexically_normal();
        if (!path.has_filename())
            path = path.parent_path();
        std::string part = fileio::NameOf(path.filename());
        if (part.empty())
            part = fileio::NameOf(path);  // the root folder itself
        if (!name.empty())
            name += ", ";
        name += part;
    }
    return name;
}

// From a/b/x.pas to a/c/y.pas the shared part is "a/"; one slash is left in b/x.pas, so the
// address is ../c/y.pas. An empty to gives just the way up to the root, which ExternalUnitLinks
// uses.
std::string RelativeAddress(std::string_view from, std::string_view to)
{
    // The folders both places share.
    std::size_t common = 0;
    // common moves only at a slash, because equal first letters of two names are no shared folder:
    // ab/x and ac/y have nothing in common.
    for (std::size_t i = 0; i < from.size() && i < to.size() && from[i] == to[i]; ++i)
        if (from[i] == '/')
            common = i + 1;
    std::string address;
    for (std::size_t i = common; i < from.size(); ++i)
        if (from[i] == '/')
            address += "../";
    address += to.substr(common);
    return PageAddress(address);
}

std::string FrameRules(const TElementTable& light, const TElementTable* dark, bool pageColours)
{
    std::string rules;
    AppendColours(rules, light, pageColours);
    // Printed in the light scheme: the dark one is for screens.
    if (dark) {
        // The dark rules have the same selectors as the light ones, so they have to come after
        // them to win where the media query holds.
        rules += "@media screen and (prefers-color-scheme: dark){\n";
        AppendColours(rules, *dark, pageColours);
        rules += "}\n";
    }
    return rules;
}

// Finds each folder's place in the site through the first converted source that lies directly in
// it; sources in its subfolders do not count. A folder without one is left out, so the result can
// be shorter than folders, and unknown takes the first such folder if it was empty before.
std::vector<std::string> FolderPlaces(const std::vector<std::string>& folders, const SourcePlan& plan,
                                      std::string_view pageSuffix, std::string& unknown)
{
    std::vector<std::string> places;
    for (const std::string& folder : folders) {
        std::error_code ec;
        const fs::path wanted = fs::weakly_canonical(fileio::PathOf(folder), ec);
        const auto job = std::find_if(plan.jobs.begin(), plan.jobs.end(), [&](const SourceJob& j) {
            std::error_code error;
            return j.kind == SourceJob::Kind::Convert && !j.page.empty() &&
                   fs::weakly_canonical(fileio::PathOf(j.input), error).parent_path() == wanted && !error;
        });
        if (ec || job == plan.jobs.end()) {
            if (unknown.empty())
                unknown = folder;
            continue;
        }
        // With the suffix .html, src/a.pas.html becomes src/a.pas and the place is src. A page at
        // the site's root has no slash and gives an empty place.
        std::string_view page = job->page;
        page.remove_suffix(std::min(page.size(), pageSuffix.size()));
        const std::size_t slash = page.rfind('/');
        places.emplace_back(slash == std::string_view::npos ? std::string_view() : page.substr(0, slash));
    }
    return places;
}

namespace {

// The names of the units a file's uses clauses name ("Shapes.Core" is one,
// its parts two tokens): each part's token and the whole name.
struct UnitName {
    std::vector<SourceToken> parts;
    std::string name;
};

// Only text is folded to lower case, so word has to be given in lower-case letters.
bool IsWord(std::string_view text, std::string_view word)
{
    return text.size() == word.size() &&
           std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) { return (a | 0x20) == b; });
}

// Collects the names from each uses clause. "uses Shapes.Core, Utils in 'utils.pas';" gives
// Shapes.Core with two parts and Utils with one. The pieces must come without whitespace and
// comments, since a piece of a kind not expected here ends the clause. A name is added only at the
// piece behind it, so one cut off by the end of the source is dropped.
std::vector<UnitName> UsedUnits(std::string_view source, const std::vector<Piece>& pieces)
{
    std::vector<UnitName> units;
    const auto text = [&](const Piece& t) { return source.substr(t.offset, t.length); };
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].kind != ekReservedWord || !IsWord(text(pieces[i]), "uses"))
            continue;
        UnitName unit;
        // Runs on the outer loop's counter, so the search for the next clause goes on behind this
        // one.
        for (++i; i < pieces.size(); ++i) {
            const Piece& t = pieces[i];
            if (t.kind == ekDirective)
                continue;
            if (t.kind == ekIdentifier) {
                unit.parts.push_back({t.kind, t.offset, t.length});
                unit.name += text(t);
                continue;
            }
            if (t.kind == ekReservedWord && IsWord(text(t), "in")) {
                ++i;  // the file's name
                continue;
            }
            if (t.kind == ekSymbol && text(t) == ".") {
                unit.name += '.';
                continue;
            }
            if (!unit.parts.empty())
                units.push_back(std::move(unit));
            // A moved-from unit has no defined content, so it is set empty before the next name is
            // collected.
            unit = {};
            if (t.kind != ekSymbol || text(t) != ",")
                break;
        }
    }
    return units;
}

// Links to the other site for the units a file uses that are not in the
// tree (none linked), in offset order. Every part of a dotted name leads to
// the whole name.
std::vector<TTokenLink> ExternalUnitLinks(const std::vector<Link>& known, std::string_view source,
                                          const std::vector<Piece>& pieces, std::string_view place,
                                          std::string_view site)
{
    std::vector<TTokenLink> links;
    // A relative address is the other site's from this site's root.
    std::string address = site.find("://") == std::string_view::npos ? RelativeAddress(place, "") : std::string();
    // Nothing is put between the site and the page's name, so site has to end in a slash. For the
    // place a/b.pas, ../rtl/ becomes ../../rtl/symbols.html#unit: and the unit's name follows.
    address += site;
    address += "symbols.html#unit:";
    for (const UnitName& unit : UsedUnits(source, pieces)) {
        const std::uint32_t at = unit.parts.front().offset;
        // Needs known in offset order. The first link at or behind the unit's first part decides:
        // if it starts no later than the last part, some part of the name is linked already and
        // the whole unit is passed over.
        const auto link = std::lower_bound(known.begin(), known.end(), at,
                                           [](const Link& l, std::uint32_t o) { return l.offset < o; });
        if (link != known.end() && link->offset <= unit.parts.back().offset)
            continue;  // in the tree
        std::string lower = unit.name;
        // Folds only A to Z, so the bytes of other characters in a name stay whole for
        // PageAddress.
        for (char& c : lower)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        const std::string href = address + PageAddress(lower);
        for (const SourceToken& part : unit.parts)
            links.push_back({part.offset, part.length, href, {}});
    }
    return links;
}

}  // namespace

// What the symbol index is made of, kept from the analysis until the
// listings are written.
struct SiteBuild::Index {
    // A declaration's number is its position here. The links, ofFile and the symbol index all
    // refer to declarations by that number, so the order must stay as it is once they are made.
    std::vector<Declaration> declarations;
    SymbolIndex symbols;
    Headings headings;
    LineTexts lines;
    // Per file, its declarations by offset.
    std::vector<std::vector<std::uint32_t>> ofFile;
};

SiteBuild::SiteBuild(const TTessivoHTML& prototype, const SourcePlan& plan, const SiteFrame& frame,
                     std::uint64_t maxSize, WorkPool& pool, SiteFiles& siteFiles,
                     const CrossReferenceOptions& xrefOptions)
    : prototype_(prototype), frame_(frame), maxSize_(maxSize), pool_(pool), files_(siteFiles)
{
    std::vector<const SourceJob*> jobs;
    for (const SourceJob& job : plan.jobs)
        if (job.kind == SourceJob::Kind::Convert && !job.page.empty())
            jobs.push_back(&job);
    pages_.resize(jobs.size());
    // pages_, jobs and the tokens below share one numbering, and ReadSources relies on it. PlaceOf
    // takes the suffix from frame_, which is set by then.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        pages_[i].place = PlaceOf(*jobs[i]);
        pageOf_.emplace(pages_[i].place, i);
    }
    // The listings' rules are the site's shared style sheet's: the frame's
    // (a listing has its page colours from the scheme's rules already) and,
    // in css without a sheet of the user's, the scheme's.
    const TOutputOptions& options = prototype.OutputOptions();
    const TElementTable* dark = options.DarkScheme ? &*options.DarkScheme : nullptr;
    // Prepare goes by this flag too: with it the converter's own stylesheet address points at the
    // shared sheet, without it the link to the sheet goes into the added header.
    schemeInSheet_ = options.Format == TOutputFormat::Css && !frame_.ownStyleSheet;
    if (schemeInSheet_) {
        TOutputOptions site = options;
        site.Site = true;
        site.MarkInactive = true;  // as every page of a site
        siteSheet_ = StyleSheetText(prototype.Elements(), site);
    }
    siteSheet_ += std::string(ListingFrameRules) + std::string(ListingToolRules()) +
                  FrameRules(prototype.Elements(), dark, false);
    crossReferenced_ = prototype.OutputOptions().Reading == TReading::Modern;
    frame_.symbols = crossReferenced_;
    // From here on index_, xref_, sources_ and places_ stay empty in the other readings, so
    // methods that use them have to check first, as Beside and SymbolIndexSaved do.
    if (!crossReferenced_)
        return;

    std::vector<std::vector<SourceToken>> tokens(jobs.size());
    ReadSources(jobs, tokens, pool);
    std::vector<SourceFile> files;
    std::vector<std::size_t> pageOfFile;
    std::vector<std::string_view> texts;
    // Files are numbered apart from pages, because a source that could not be read gets no file.
    // With the second of three pages unreadable, files 0 and 1 are pages 0 and 2, and pageOfFile
    // holds {0, 2}. places_ goes by file number.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (!pages_[i].read)
            continue;
        files.push_back({pages_[i].place, pages_[i].text, std::move(tokens[i])});
        pageOfFile.push_back(i);
        places_.push_back(pages_[i].place);
        texts.push_back(pages_[i].text);
    }
    tokens.clear();
    auto xref = std::make_unique<CrossReference>(files, xrefOptions, pool);

    index_ = std::make_unique<Index>();
    index_->declarations = xref->TakeDeclarations();
    const std::vector<Declaration>& declarations = index_->declarations;
    index_->symbols = SymbolIndex(places_, declarations, pool);
    index_->headings = Headings(files, *xref, declarations, pool);
    index_->lines = LineTexts(texts, declarations, pool);
    index_->ofFile.resize(files.size());
    for (std::size_t d = 0; d < declarations.size(); ++d)
        index_->ofFile[static_cast<std::size_t>(declarations[d].file)].push_back(static_cast<std::uint32_t>(d));
    // Each call sorts only its own file's list and just reads the declarations, so no lock is
    // needed. LinkPage searches these lists by offset and depends on this order.
    pool.ForEach(files.size(), [&](std::size_t f) {
        std::sort(index_->ofFile[f].begin(), index_->ofFile[f].end(), [&](std::uint32_t x, std::uint32_t y) {
            return declarations[x].offset < declarations[y].offset;
        });
    });
    // page.links is only a waiting place for these links: LinkPage takes them out, fills the list
    // afresh and merges them back in.
    if (!frame_.externalUnits.empty())
        pool.ForEach(pageOfFile.size(), [&](std::size_t f) {
            Page& page = pages_[pageOfFile[f]];
            page.links = ExternalUnitLinks(xref->LinksOf(static_cast<int>(f)), files[f].text,
                                           xref->PiecesOf(static_cast<int>(f)), page.place, frame_.externalUnits);
        });
    // The pages' links are made without them, from the analysis's results.
    xref->DropPieces(pool);
    pool.ForEach(pageOfFile.size(), [&](std::size_t f) { LinkPage(f, pages_[pageOfFile[f]], *xref); });
    // Moved into the object so that they outlast the constructor; Beside frees them.
    xref_ = std::move(xref);
    sources_ = std::move(files);
}

// Defaulted here, where Index is complete, because the pointer that owns it can only delete a
// complete type.
SiteBuild::~SiteBuild() = default;

// Hands the freeing of the analysis to the runner as a task. The task holds this, so the object
// has to live until it has run. The swap with an empty vector gives the memory back, where clear
// would keep the capacity.
void SiteBuild::Beside(Scheduler& runner)
{
    if (!crossReferenced_)
        return;
    runner.Meanwhile([this] {
        xref_.reset();
        std::vector<SourceFile>().swap(sources_);
    });
}

// Every source read and cut into tokens; only the tokens that carry names
// are kept for the cross-references.
void SiteBuild::ReadSources(const std::vector<const SourceJob*>& jobs, std::vector<std::vector<SourceToken>>& tokens,
                            WorkPool& pool)
{
    // Each call writes only to its own page and its own token list, so the threads share nothing
    // that changes. An exception stays with its page: Prepare throws the message again for that
    // page, and the others go on. Tokens gathered before a failure do no harm, as the constructor
    // passes over pages that are not marked read.
    pool.ForEach(jobs.size(), [&](std::size_t i) {
        Page& page = pages_[i];
        try {
            TTessivoHTML reader;
            TOutputOptions options;
            options.Reading = TReading::Modern;
            reader.SetOutputOptions(options);
            page.text = fileio::ReadFile(jobs[i]->input, maxSize_);
            if (IsHTMLDocument(page.text))
                throw TessivoError(std::string(HTMLSourceRefusal));
            reader.SetPlain(page.text);
            for (const TToken& token : reader.Tokens())
                if (token.Kind != ekWhitespace && token.Kind != ekComment && token.Kind != ekAssembler)
                    tokens[i].push_back({token.Kind, token.Offset, token.Length});
            page.read = true;
        } catch (const std::exception& e) {
            page.failure = e.what();
            page.text.clear();
        }
    });
}

// The links of one page (file f of the cross-reference), the outline's
// kinds of its anchors, each address made once.
void SiteBuild::LinkPage(std::size_t f, Page& page, const CrossReference& xref)
{
    // The links to another site's units, made while the analysis's pieces
    // were there.
    std::vector<TTokenLink> external = std::move(page.links);
    page.links = {};
    const std::vector<Declaration>& declarations = index_->declarations;
    const std::string& prefix = prototype_.OutputOptions().IdPrefix;
    page.inactive = xref.InactiveOf(static_cast<int>(f));
    // A declaration's name leads to its entry in the symbol index, with the
    // places that use it.
    const std::string toParts = RelativeAddress(page.place, std::string(SymbolsFolder) + "/");
    std::unordered_map<int, std::string> pageAddresses;
    const std::vector<Link>& links = xref.LinksOf(static_cast<int>(f));
    const std::vector<Anchor>& anchors = xref.AnchorsOf(static_cast<int>(f));
    page.links.reserve(links.size() + anchors.size());
    // On the same page the engine puts the id prefix before the anchor.
    const auto href = [&](const Link& l) {
        // Stays empty for a link into this same file that names no declaration. The loops below
        // leave such a link out, and a declared name takes its entry in the symbol index instead.
        std::string address;
        if (l.file != static_cast<int>(f)) {
            auto [known, added] = pageAddresses.try_emplace(l.file);
            if (added)
                known->second = RelativeAddress(page.place, places_[l.file] + frame_.pageSuffix);
            address = known->second;
        }
        if (l.declaration >= 0) {
            address += '#';
            if (l.file != static_cast<int>(f))
                AppendAddress(address, prefix);
            AppendAddress(address, declarations[l.declaration].anchor);
        }
        return address;
    };
    // The declarations of the file, in offset order as the anchors.
    const std::vector<std::uint32_t>& declared = index_->ofFile[f];
    // Links and anchors are both in offset order and are merged in one walk. Links at 10, 40 and
    // 70 with anchors at 40 and 50 give 10, 40, 50 and 70, where 40 has both the link's address
    // and the anchor's id.
    auto link = links.begin();
    for (const Anchor& anchor : anchors) {
        for (; link != links.end() && link->offset < anchor.offset; ++link)
            if (std::string address = href(*link); !address.empty())
                page.links.push_back({link->offset, link->length, std::move(address), {}});
        // A name that also links keeps the link.
        TTokenLink target{anchor.offset, anchor.length, {}, anchor.id};
        // The step past the link matters: the loops would otherwise add it a second time at the
        // same offset.
        if (link != links.end() && link->offset == anchor.offset)
            target.Href = href(*link++);
        const auto at = std::lower_bound(declared.begin(), declared.end(), anchor.offset,
                                         [&](std::uint32_t d, std::uint32_t o) { return declarations[d].offset < o; });
        const bool known = at != declared.end() && declarations[*at].offset == anchor.offset;
        // One letter per anchor in the same order, a question mark included, because PageHeader
        // takes the length as the number of declarations.
        page.outline += known ? OutlineLetter(declarations[*at].kind) : '?';
        if (target.Href.empty() && known) {
            const std::size_t d = *at;
            target.Href = toParts + index_->symbols.Parts()[index_->symbols.PartOf(d)].name + ".html#";
            AppendAddress(target.Href, index_->symbols.IdOf(d));
        }
        page.links.push_back(std::move(target));
    }
    for (; link != links.end(); ++link)
        if (std::string address = href(*link); !address.empty())
            page.links.push_back({link->offset, link->length, std::move(address), {}});
    if (external.empty())
        return;
    // Kept as a count and not as an iterator, since the insertion may move the list. The parts
    // before and behind it are each in offset order, which the merge requires.
    const std::size_t before = page.links.size();
    page.links.insert(page.links.end(), std::make_move_iterator(external.begin()),
                      std::make_move_iterator(external.end()));
    std::inplace_merge(page.links.begin(), page.links.begin() + static_cast<std::ptrdiff_t>(before), page.links.end(),
                       [](const TTokenLink& x, const TTokenLink& y) { return x.Offset < y.Offset; });
}

// The constructor and Prepare both get a page's key from here, so a job finds its page again:
// src/a.pas.html is src/a.pas with the suffix .html. A page without the suffix keeps its whole
// name.
std::string SiteBuild::PlaceOf(const SourceJob& job) const
{
    std::string_view page = job.page;
    if (page.ends_with(frame_.pageSuffix))
        page.remove_suffix(frame_.pageSuffix.size());
    return std::string(page);
}

// Fills a converter with what the constructor found for the job's page and empties the page on the
// way, so memory falls as the listings are made. The job has to be one of the plan's converted
// pages, or it throws.
void SiteBuild::Prepare(const SourceJob& job, TTessivoHTML& converter)
{
    const auto found = pageOf_.find(PlaceOf(job));
    if (found == pageOf_.end())
        throw TessivoError("\"" + job.input + "\" is no page of the site");
    Page& page = pages_[found->second];
    if (!page.failure.empty())
        throw TessivoError(page.failure);
    // The text analysed is the text shown: the offsets of the links and the inactive ranges were
    // counted in it, and a file changed on disk since then would not match them.
    if (crossReferenced_)
        converter.SetPlain(std::move(page.text));
    else
        LoadFromFile(converter, job.input, maxSize_);
    std::string().swap(page.text);

    // The source and the texts the user gave decide the charset; the names
    // are then written for it.
    const std::string sheet = RelativeAddress(page.place, SiteSheetName);
    if (schemeInSheet_) {
        TOutputOptions options = converter.OutputOptions();
        options.StylesheetHref = sheet;
        converter.SetOutputOptions(std::move(options));
        converter.SetAddHeader(frame_.header);
    } else {
        converter.SetAddHeader("<link rel=\"stylesheet\" href=\"" + sheet + "\">\n" + frame_.header);
    }
    // The template stands in until the charset is known, since PageCharset judges the converter as
    // it is at that moment. The expanded title then replaces it.
    converter.SetTitle(prototype_.Title());
    const TPageCharset charset = PageCharset(converter);
    const std::string_view title = prototype_.Title().empty() ? "{path}" : std::string_view(prototype_.Title());
    converter.SetTitle(ExpandTitle(title, page.place, FileNameOf(page.place), charset));
    converter.SetPageHeader(PageHeader(page, charset));
    converter.SetListingLabel("Source of " + page.place);
    converter.SetTokenLinks(std::move(page.links));
    std::vector<TTokenLink>().swap(page.links);
    converter.SetInactiveCode(std::move(page.inactive));
    std::vector<TTextRange>().swap(page.inactive);
    // Only now, because PageHeader above still needs the outline.
    std::string().swap(page.outline);
}

// A listing's header: its breadcrumbs and heading, its outline (which the
// site's script makes of the listing's anchors) and the script.
std::string SiteBuild::PageHeader(const Page& page, TPageCharset charset) const
{
    std::string header = Breadcrumbs(page.place, frame_, false, charset);
    header += "<h1>";
    AppendText(header, page.place, charset);
    header += "</h1>";
    // With neither an outline nor a source address there is no box of tools, but the page still
    // gets the script.
    if (page.outline.empty() && frame_.sourceUrl.empty())
        return header + "<script src=\"" + RelativeAddress(page.place, SiteScriptName) + "\" defer></script>";
    header += "<div class=\"tv-tools\">";
    if (!page.outline.empty()) {
        header += "<details class=\"tv-outline\" data-prefix=\"";
        AppendText(header, prototype_.OutputOptions().IdPrefix, charset);
        header += "\" data-k=\"" + page.outline + "\"><summary>Outline: ";
        header += std::to_string(page.outline.size());
        header += page.outline.size() == 1 ? " declaration" : " declarations";
        header += "</summary></details>";
    }
    if (!frame_.sourceUrl.empty()) {
        // The line menu puts each line's number for {line}.
        const std::string source = SourceAddress(frame_.sourceUrl, page.place);
        header += "<a class=\"tv-source\" href=\"";
        AppendText(header, ReplaceAll(source, "{line}", "1"), charset);
        header += "\" data-line=\"";
        AppendText(header, source, charset);
        header += "\">Source in the repository</a>";
    }
    header += "</div>";
    header += "<script src=\"" + RelativeAddress(page.place, SiteScriptName) + "\" defer></script>";
    return header;
}

void SiteBuild::OtherPages(const std::vector<PageEntry>& written, const PageTaker& take) const
{
    IndexPages(
        written, frame_,
        [&](const std::string& folder, std::string html) {
            // The root folder has an empty name and must not get a slash in front: it gives
            // index.html, and src gives src/index.html.
            take(folder.empty() ? std::string("index.html") : folder + "/index.html", std::move(html));
        },
        pool_);
}

std::vector<std::pair<std::string, std::string>> SiteBuild::SharedFiles() const
{
    // Both names are the ones Prepare and PageHeader build relative addresses to, counted from the
    // site's root, so the files belong there.
    return {{std::string(SiteScriptName), SiteScript()}, {std::string(SiteSheetName), siteSheet_}};
}

// Ends in one of four ways: nothing done without an analysis, an old index kept, a folder that
// could not be made, or the files written, with the first failure noted if there was one.
SiteBuild::SavedIndex SiteBuild::SymbolIndexSaved(const std::vector<PageEntry>& written, bool keepOld)
{
    SavedIndex saved;
    if (!index_)
        return saved;
    // Holds views of the places in written and so must not outlive it.
    std::unordered_set<std::string_view> placesWritten;
    for (const PageEntry& page : written)
        placesWritten.insert(page.place);
    std::vector<bool> pageWritten(places_.size());
    for (std::size_t f = 0; f < places_.size(); ++f)
        pageWritten[f] = placesWritten.contains(places_[f]);
    const bool all = std::find(pageWritten.begin(), pageWritten.end(), false) == pageWritten.end();
    std::error_code ec;
    // After a run that wrote only some of the pages, an index that is already there stays
    // untouched if the caller asked for that. symlink_status does not follow a link, so even one
    // that leads nowhere counts as there.
    if (!all && keepOld && fs::exists(fs::symlink_status(fileio::PathOf(files_.FileOf(SymbolsPageName)), ec))) {
        saved.kept = true;
        return saved;
    }
    const std::string folder = files_.FileOf(SymbolsFolder);
    if (const std::string why = fileio::MakeFolder(folder); !why.empty()) {
        saved.failedFile = folder;
        saved.failure = "Cannot create the folder: " + why;
        return saved;
    }
    saved.folders.push_back(folder);
    // The parts are written on every thread; the index page comes last, once
    // what it leads to is there.
    std::mutex mutex;
    // When every page was written the list is passed empty; otherwise it tells for each file, in
    // the order of places_, whether its page is there.
    const SymbolSources sources{places_, index_->declarations, index_->symbols, index_->lines, index_->headings,
                                all ? std::vector<bool>() : pageWritten};
    SymbolFiles(sources, frame_, pool_, [&](const std::string& place, std::string text) {
        try {
            // Saving happens outside the lock, so the threads write at the same time; the lock
            // guards only saved. A failure is caught here, so the remaining files are still tried,
            // and only the first one is kept.
            files_.Save(place, text);
        } catch (const std::exception& e) {
            const std::lock_guard lock(mutex);
            if (saved.failure.empty()) {
                saved.failedFile = files_.FileOf(place);
                saved.failure = e.what();
            }
        }
    });
    return saved;
}

}  // namespace site
