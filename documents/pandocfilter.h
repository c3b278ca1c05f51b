// The pandoc side of the code blocks: a document as pandoc hands it to a
// filter (its JSON), whose Pascal CodeBlocks become RawBlocks of HTML
// listings when pandoc writes HTML.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "blocklisting.h"

namespace documents {

// The choices a document makes in its metadata (pandoc's -M KEY=VALUE, or a
// YAML block): tessivohtml-scheme, tessivohtml-dark-scheme,
// tessivohtml-format, tessivohtml-reading, tessivohtml-line-numbers and
// tessivohtml-id-prefix. Names are checked by whoever applies them.
struct FilterSettings {
    std::string scheme = "builtin";
    std::string darkScheme;  // empty: none
    std::string format = "css";
    std::string reading = "modern";
    bool lineNumbers = false;
    std::string idPrefix;

    bool operator==(const FilterSettings&) const = default;
};

// Whether pandoc's output format, the filter's first argument, is one of its
// HTML formats (html, html5, epub, revealjs...), extensions ignored.
bool IsHtmlOutput(std::string_view format);

class PandocDocument {
public:
    // Throws TessivoError naming the fault when json is not a pandoc document.
    explicit PandocDocument(std::string_view json);
    ~PandocDocument();
    PandocDocument(const PandocDocument&) = delete;
    PandocDocument& operator=(const PandocDocument&) = delete;

    // Throws TessivoError naming a metadata field whose value is no plain text
    // (or for tessivohtml-line-numbers, neither true nor false).
    FilterSettings Settings() const;

    // Replaces each CodeBlock whose classes name Pascal (anywhere: in lists,
    // quotes, notes) with a RawBlock of html holding its listing, and puts
    // the listings' rules once, as a RawBlock <style>, before the top-level
    // block that holds the first of them. A block the engine refuses stays,
    // with a line in notes. Returns how many were replaced.
    int Highlight(BlockLister& lister, std::vector<std::string>& notes);

    // The document as JSON again, for pandoc to write.
    std::string ToJson() const;

private:
    struct Tree;
    std::unique_ptr<Tree> tree_;
};

}  // namespace documents
