// The listings of a document's Pascal code blocks: each one the engine's
// fragment, all in one look, so that the document carries their rules once.
#pragma once

#include <string>
#include <string_view>

#include "converter/tessivohtml.h"

namespace documents {

// A block as its document names it.
struct BlockName {
    int number = 0;       // 1-based, in document order
    std::string_view id;  // the block's own id, or empty
};

class BlockLister {
public:
    // prototype: the scheme and the output options: Format inline or css
    // (throws TessivoError otherwise), the reading, a dark scheme, line
    // numbers for every block, an id prefix. Page texts play no part.
    explicit BlockLister(const TTessivoHTML& prototype);

    // The block's listing: one <pre> with the block's id, if it has one.
    // numbered: this block's lines are numbered even without the options'
    // line numbers. Its ids are the options' prefix, the block's id (when
    // it is fit for one) or "block<n>", a hyphen, then "L<line>". Throws
    // TessivoError for a text the engine refuses (an HTML document).
    std::string Listing(std::string_view text, const BlockName& name, bool numbered);

    // The rules every listing made so far needs, for one <style> or a style
    // sheet; empty when they need none (inline listings without lines).
    const std::string& Rules() const { return numberedRules_.empty() ? rules_ : numberedRules_; }

    // The rules of any listing of these options, numbered or not, whatever
    // has been listed: for a style sheet that documents share.
    std::string SharedRules();

private:
    TTessivoHTML converter_;
    TOutputOptions options_;
    std::string rules_;          // of the listings without numbered lines
    std::string numberedRules_;  // of those with: every rule of the others too
};

// Text with & < > " written as entities, for an attribute's value.
std::string EscapedAttribute(std::string_view text);

}  // namespace documents
