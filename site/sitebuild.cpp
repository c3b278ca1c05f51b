#include "sitebuild.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <unordered_set>

#include "fileio.h"
#include "siteindex.h"
#include "sourcefile.h"
#include "symbols.h"
#include "workpool.h"
#include "xref.h"

namespace fs = std::filesystem;

namespace site {
namespace {

constexpr std::string_view SymbolsPlace = "symbols.html";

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
        char text[8];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
        return text;
    }
    // 0 (black) to 1 (white), as the eye weighs the three.
    double Luminance() const { return (0.2126 * red + 0.7152 * green + 0.0722 * blue) / 255; }
};

void AppendColours(std::string& rules, const TElementTable& table, bool pageColours)
{
    const Rgb background(table[ekWhitespace].Color);
    const bool darkBackground = background.Luminance() < 0.4;
    if (pageColours)
        rules += ".tv-p{color:" + Rgb(table[ekIdentifier].Color).Css() + ";background:" + background.Css() + "}\n";
    // Links readable on the page's background, visited ones too; the links
    // of a listing keep the look of their token.
    rules += std::string(".tv-p a:any-link{color:") + (darkBackground ? "#8ab4f8" : "#0b57d0") + "}\n";
    rules += ".tv-p a.tv-ref:any-link{color:inherit}\n";
    if (pageColours)
        rules += std::string("thead th,tfoot td{border-color:") + (darkBackground ? "#5f6368" : "#bdc1c6") + "}\n";
}

constexpr std::string_view ListingFrameRules =
    "body.tv-p{margin:0}\n"
    "header,main>:not(pre){font-family:system-ui,sans-serif;padding:0 1rem}\n"
    "main>pre.tv{margin:0;padding:0 1rem 1rem;overflow-x:auto}\n"
    ".tv-crumbs ol{list-style:none;display:flex;flex-wrap:wrap;margin:0;padding:.8rem 0 0}\n"
    ".tv-crumbs li+li::before{content:\"/\";padding:0 .4em;opacity:.6}\n"
    ".tv-crumbs a{text-decoration:none}.tv-crumbs a:hover,.tv-crumbs a:focus{text-decoration:underline}\n"
    "header h1{font-size:1.25rem;margin:.3rem 0 .8rem;overflow-wrap:anywhere}\n"
    "@media print{.tv-crumbs{display:none}}\n";

// The declarations of the pages that are there, with their uses on them.
std::vector<Declaration> DeclaredOnPages(const std::vector<Declaration>& declarations, const std::vector<bool>& page)
{
    std::vector<Declaration> kept;
    for (const Declaration& d : declarations) {
        if (!page[static_cast<std::size_t>(d.file)] || !page[static_cast<std::size_t>(d.unit)])
            continue;
        Declaration& copy = kept.emplace_back(d);
        std::erase_if(copy.usedBy, [&](const Use& use) { return !page[static_cast<std::size_t>(use.file)]; });
    }
    return kept;
}

}  // namespace

std::string ExpandTitle(std::string_view title, std::string_view path, std::string_view name, TPageCharset charset)
{
    std::string text;
    text.reserve(title.size() + path.size());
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

std::string RelativeAddress(std::string_view from, std::string_view to)
{
    // The folders both places share.
    std::size_t common = 0;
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
        rules += "@media screen and (prefers-color-scheme: dark){\n";
        AppendColours(rules, *dark, pageColours);
        rules += "}\n";
    }
    return rules;
}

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
        std::string_view page = job->page;
        page.remove_suffix(std::min(page.size(), pageSuffix.size()));
        const std::size_t slash = page.rfind('/');
        places.emplace_back(slash == std::string_view::npos ? std::string_view() : page.substr(0, slash));
    }
    return places;
}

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
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        pages_[i].place = PlaceOf(*jobs[i]);
        pageOf_.emplace(pages_[i].place, i);
    }
    // A listing has its page colours from the scheme's rules already.
    const TOutputOptions& options = prototype.OutputOptions();
    listingHeader_ = "<style>\n" + std::string(ListingFrameRules) +
                     FrameRules(prototype.Elements(), options.DarkScheme ? &*options.DarkScheme : nullptr, false) +
                     "</style>\n" + frame_.header;
    crossReferenced_ = prototype.OutputOptions().Reading == TReading::Modern;
    frame_.symbols = crossReferenced_;
    if (!crossReferenced_)
        return;

    // Every source read and cut into tokens; only the tokens that carry
    // names are kept for the cross-references.
    std::vector<std::vector<SourceToken>> tokens(jobs.size());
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

    std::vector<SourceFile> files;
    std::vector<std::size_t> pageOfFile;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (!pages_[i].read)
            continue;
        files.push_back({pages_[i].place, pages_[i].text, std::move(tokens[i])});
        pageOfFile.push_back(i);
        places_.push_back(pages_[i].place);
    }
    tokens.clear();
    auto xref = std::make_unique<CrossReference>(files, xrefOptions, pool);

    const std::string& prefix = prototype.OutputOptions().IdPrefix;
    std::vector<Declaration> declarations = xref->TakeDeclarations();
    pool.ForEach(pageOfFile.size(), [&](std::size_t f) {
        Page& page = pages_[pageOfFile[f]];
        page.inactive = xref->InactiveOf(static_cast<int>(f));
        // The symbols page's entries of this page's declarations, and the
        // addresses of the pages it links to, each made once.
        const std::string toEntries =
            RelativeAddress(page.place, SymbolsPlace) + "#" + PageAddress(SymbolId(places_[f], ""));
        std::unordered_map<int, std::string> pageAddresses;
        const std::vector<Link>& links = xref->LinksOf(static_cast<int>(f));
        const std::vector<Anchor>& anchors = xref->AnchorsOf(static_cast<int>(f));
        page.links.reserve(links.size() + anchors.size());
        auto link = links.begin();
        auto anchor = anchors.begin();
        // On the same page the engine puts the id prefix before the anchor.
        const auto href = [&](const Link& l) {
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
        while (link != links.end() || anchor != anchors.end()) {
            if (anchor == anchors.end() || (link != links.end() && link->offset < anchor->offset)) {
                if (std::string address = href(*link); !address.empty())
                    page.links.push_back({link->offset, link->length, std::move(address), {}});
                ++link;
                continue;
            }
            // A declaration's name leads to its entry in the symbols page, with
            // the places that use it; a name that also links keeps the link.
            TTokenLink target{anchor->offset, anchor->length, {}, anchor->id};
            if (link != links.end() && link->offset == anchor->offset) {
                target.Href = href(*link);
                ++link;
            }
            if (target.Href.empty()) {
                target.Href = toEntries;
                AppendAddress(target.Href, anchor->id);
            }
            page.links.push_back(std::move(target));
            ++anchor;
        }
    });
    symbols_.file = files_.FileOf(SymbolsPlace);
    xref_ = std::move(xref);
    sources_ = std::move(files);
    declarations_ = std::move(declarations);
}

SiteBuild::~SiteBuild() = default;

void SiteBuild::Beside(Scheduler& runner)
{
    if (!crossReferenced_)
        return;
    runner.Meanwhile([this] {
        xref_.reset();
        std::vector<SourceFile>().swap(sources_);
    });
    // Made on every thread as if every page will be written, then saved
    // aside while the listings are made; it replaces the old one only once
    // they are (SymbolsSaved).
    runner.Meanwhile([this, pieces = SymbolsPage(places_, declarations_, frame_, pool_)] {
        try {
            symbolsDraft_.emplace(files_, std::string(SymbolsPlace), pieces);
        } catch (const std::exception& e) {
            symbolsDraft_.reset();
            symbols_.failure = e.what();
        }
    });
}

std::string SiteBuild::PlaceOf(const SourceJob& job) const
{
    std::string_view page = job.page;
    if (page.ends_with(frame_.pageSuffix))
        page.remove_suffix(frame_.pageSuffix.size());
    return std::string(page);
}

void SiteBuild::Prepare(const SourceJob& job, TTessivoHTML& converter)
{
    const auto found = pageOf_.find(PlaceOf(job));
    if (found == pageOf_.end())
        throw TessivoError("\"" + job.input + "\" is no page of the site");
    Page& page = pages_[found->second];
    if (!page.failure.empty())
        throw TessivoError(page.failure);
    if (crossReferenced_)
        converter.SetPlain(std::move(page.text));
    else
        LoadFromFile(converter, job.input, maxSize_);
    std::string().swap(page.text);

    // The source and the texts the user gave decide the charset; the names
    // are then written for it.
    converter.SetAddHeader(listingHeader_);
    converter.SetTitle(prototype_.Title());
    const TPageCharset charset = PageCharset(converter);
    const std::string_view title = prototype_.Title().empty() ? "{path}" : std::string_view(prototype_.Title());
    converter.SetTitle(ExpandTitle(title, page.place, FileNameOf(page.place), charset));
    std::string header = Breadcrumbs(page.place, frame_, false, charset);
    header += "<h1>";
    AppendText(header, page.place, charset);
    header += "</h1>";
    converter.SetPageHeader(std::move(header));
    converter.SetListingLabel("Source of " + page.place);
    converter.SetTokenLinks(std::move(page.links));
    std::vector<TTokenLink>().swap(page.links);
    converter.SetInactiveCode(std::move(page.inactive));
    std::vector<TTextRange>().swap(page.inactive);
}

void SiteBuild::OtherPages(const std::vector<PageEntry>& written, const PageTaker& take) const
{
    IndexPages(
        written, frame_,
        [&](const std::string& folder, std::string html) {
            take(folder.empty() ? std::string("index.html") : folder + "/index.html", std::move(html));
        },
        pool_);
}

SiteBuild::SavedPage SiteBuild::SymbolsSaved(const std::vector<PageEntry>& written, bool keepOld)
{
    std::unordered_set<std::string_view> placesWritten;
    for (const PageEntry& page : written)
        placesWritten.insert(page.place);
    std::vector<bool> pageWritten(places_.size());
    for (std::size_t f = 0; f < places_.size(); ++f)
        pageWritten[f] = placesWritten.contains(places_[f]);
    const bool all = std::find(pageWritten.begin(), pageWritten.end(), false) == pageWritten.end();
    try {
        if (all) {
            if (symbolsDraft_)
                symbolsDraft_->Commit();
            return symbols_;
        }
        // The page made meanwhile would list pages that are not there.
        symbolsDraft_.reset();
        symbols_.failure.clear();
        std::error_code ec;
        if (keepOld && fs::exists(fs::symlink_status(fileio::PathOf(symbols_.file), ec))) {
            symbols_.kept = true;
            return symbols_;
        }
        files_.Save(std::string(SymbolsPlace),
                    SymbolsPage(places_, DeclaredOnPages(declarations_, pageWritten), frame_, pool_));
    } catch (const std::exception& e) {
        symbols_.failure = e.what();
    }
    return symbols_;
}

}  // namespace site
