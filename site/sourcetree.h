// What a run into a folder (-d DIR) converts: the inputs expanded, folders
// walked for their Pascal sources, and each source given its page under DIR.
// File names only; nothing is read or written here but folder listings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace site {

struct SourceJob {
    enum class Kind {
        Convert,  // convert input into output
        Fail,     // report message as a failure; nothing is written
        Skip,     // report message as a note; not a failure
    };
    Kind kind = Kind::Convert;
    std::string input;   // the name to open and to report: as given, or FOLDER/a/b.pp
    std::string output;  // DIR/a/b.pp.html
    std::string page;    // the page's address inside DIR ("a/b.pp.html"), for the index
    std::uint64_t size = 0;  // the source's size when planned (with sizes asked for)
    std::string message;
};

struct SourcePlan {
    std::vector<SourceJob> jobs;  // in input order, each folder's entries sorted by name
    bool writeIndex = false;      // some input was a folder: DIR/index.html lists the pages
    std::string indexFile;        // DIR/index.html
    std::string indexTitle;       // "Index of src, lib": the folders given
    std::vector<std::string> folders;  // below DIR, to create before the pages; parents first
};

// A place under the output folder ("a/b.pp.html") as a file name there:
// the system's separator instead of '/'.
std::string PlaceOnDisk(std::string_view place);

// The extensions a folder walk picks up, matched ignoring ASCII case.
bool IsPascalSourceName(std::string_view fileName);

// What each page's name adds to its source's: ".html", or ".tokens" for the
// token stream.
inline constexpr std::string_view HtmlPageSuffix = ".html";

// Expands inputs into jobs for DIR. A file input becomes DIR/<file name>.html
// (pageSuffix);
// a folder input becomes the same tree under DIR. Symbolic links inside a
// folder are followed only to files within that folder; others are skipped with
// a note. An output name already claimed (by an earlier input or by the index
// page), or needed both as a file and as a folder, fails the later input.
// withSizes: each source's size is looked up too (one call per file, which a
// run without a progress line can spare).
// site: the pages make a site, whose symbols.html is claimed with the index.
SourcePlan PlanIntoFolder(const std::vector<std::string>& inputs, const std::string& outputDir, bool withSizes,
                          std::string_view pageSuffix = HtmlPageSuffix, bool site = false);

// Takes a plan while the walk is still making it, so that work can start at
// the first page: each folder of pages before the first job that needs it.
class PlanSink {
public:
    virtual void Folder(std::string folder) = 0;
    virtual void Job(SourceJob job) = 0;

protected:
    ~PlanSink() = default;
};

// The same plan, its jobs and folders handed to sink as they are made instead
// of kept in the plan returned.
SourcePlan PlanIntoFolder(const std::vector<std::string>& inputs, const std::string& outputDir, bool withSizes,
                          PlanSink& sink, std::string_view pageSuffix = HtmlPageSuffix, bool site = false);

}  // namespace site
