// The site a folder run makes in an HTML5 format: every listing titled by
// its place in the tree, with breadcrumbs, a heading and its cross-references
// as links; an index page per folder; every declaration in symbols.html.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fileio/fileio.h"
#include "indexpages.h"
#include "scheduler.h"
#include "sitefiles.h"
#include "sourcetree.h"
#include "converter/tessivohtml.h"
#include "workpool.h"
#include "xref.h"

namespace site {

// "{path}" and "{name}" of a title replaced by the page's path and its file
// name, written as text of a page of that charset (AppendText); the rest of
// the title is the user's, as it is.
std::string ExpandTitle(std::string_view title, std::string_view path, std::string_view name,
                        TPageCharset charset = TPageCharset::Utf8);

// The tree's name in headings: the last part of each folder input, never the
// path as typed ("rtl" for "../fpc/rtl/"), joined by ", ".
std::string TreeName(const std::vector<std::string>& folders);

// The address of the page at place "to" from a page at place "from", both
// '/'-separated places in the site: "../c/x.pp.html" from "a/b/y.pp.html".
std::string RelativeAddress(std::string_view from, std::string_view to);

// The colours of the site's frame: its links and (pageColours) its pages'
// text and background, in the scheme's colours, with the dark scheme's for
// dark mode on screens.
std::string FrameRules(const TElementTable& light, const TElementTable* dark, bool pageColours);

// The places in the site of folders given as paths (a search path's): the
// folder of the first page whose source is in it. unknown receives the first
// folder that holds no source of the plan (places then incomplete).
std::vector<std::string> FolderPlaces(const std::vector<std::string>& folders, const SourcePlan& plan,
                                      std::string_view pageSuffix, std::string& unknown);

class SiteBuild {
public:
    // Reads every source of the plan's pages (on the pool's threads) and, in
    // the modern reading, cross-references them as xref says. A source that
    // cannot be read fails its page only; the others link as if it were not
    // in the tree. Its files go through files.
    SiteBuild(const TTessivoHTML& prototype, const SourcePlan& plan, const SiteFrame& frame, std::uint64_t maxSize,
              WorkPool& pool, SiteFiles& files, const CrossReferenceOptions& xref);
    SiteBuild(const SiteBuild&) = delete;
    SiteBuild& operator=(const SiteBuild&) = delete;
    ~SiteBuild();

    // Hands runner the work that goes on while the listings are made: giving
    // the analysis's memory back.
    void Beside(Scheduler& runner);

    // Sets converter up for the page of job: its source, title, page header,
    // label and links. Throws what reading the source failed with. Each job
    // once; jobs of different threads at once.
    void Prepare(const SourceJob& job, TTessivoHTML& converter);

    // The index pages, once the listings are written, on the pool's
    // threads: each folder's index.html as its place in the site and its
    // text.
    void OtherPages(const std::vector<PageEntry>& written, const PageTaker& take) const;

    // The files every page of the site uses (its script and its style
    // sheet), by place: written with every run, whatever else is kept.
    std::vector<std::pair<std::string, std::string>> SharedFiles() const;

    // Saves the symbol index (symbols.html, the parts and their data) once
    // the listings are written: of every declaration when every page was
    // written; otherwise the old index stays (keepOld, when there is one) or
    // one of the pages written is made. Its files go through the site's
    // files; gives the folders made (to flush), the first failure (empty
    // when none) and whether the old index was kept.
    struct SavedIndex {
        std::vector<std::string> folders;
        std::string failedFile;
        std::string failure;
        bool kept = false;
    };
    SavedIndex SymbolIndexSaved(const std::vector<PageEntry>& written, bool keepOld);

    // Whether the tree was cross-referenced (there is a symbol index).
    bool CrossReferenced() const { return crossReferenced_; }

    // A job's place in the site: its page's without the page suffix.
    std::string PlaceOf(const SourceJob& job) const;

private:
    struct Page {
        std::string place;
        std::string text;
        bool read = false;
        std::string failure;
        std::vector<TTokenLink> links;
        std::vector<TTextRange> inactive;
        std::string outline;  // a kind letter per anchor, in their order
    };
    struct Index;

    void ReadSources(const std::vector<const SourceJob*>& jobs, std::vector<std::vector<SourceToken>>& tokens,
                     WorkPool& pool);
    void LinkPage(std::size_t f, Page& page, const CrossReference& xref);
    std::string PageHeader(const Page& page, TPageCharset charset) const;

    const TTessivoHTML& prototype_;
    SiteFrame frame_;
    std::uint64_t maxSize_;
    WorkPool& pool_;
    SiteFiles& files_;
    std::vector<Page> pages_;  // in the order of the plan's converted jobs
    std::unordered_map<std::string_view, std::size_t> pageOf_;  // by the job's page
    std::vector<std::string> places_;                            // by cross-reference file
    std::string siteSheet_;      // the listings' shared rules
    bool schemeInSheet_ = false;  // the scheme's rules among them
    bool crossReferenced_ = false;
    std::unique_ptr<Index> index_;  // the declarations and what their index is made of
    // What the analysis built: given back beside the listings.
    std::unique_ptr<CrossReference> xref_;
    std::vector<SourceFile> sources_;
};

}  // namespace site
