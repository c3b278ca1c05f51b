// An HTML document with its Pascal code blocks highlighted: every block
// replaced by its listing, the listings' rules put into the document once,
// and every other byte kept as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "blocklisting.h"
#include "htmlblocks.h"

namespace documents {

struct HighlightedDocument {
    std::string html;
    // The listings' rules: what the document's <style> holds, or what the
    // style sheet it links must hold. Empty when they need none.
    std::string rules;
    int blocks = 0;  // the blocks highlighted
    std::vector<BlockNote> notes;  // the Pascal blocks left as they were, and why
};

// Replaces each Pascal block (FindPascalBlocks) with its listing. The rules
// go before the document's "</head>", or without one before the first
// block: a <style>, or with stylesheetHref a <link> to it (escaped here). A
// document without Pascal blocks comes back unchanged. Throws TessivoError,
// for a document with Pascal blocks that is not UTF-8 or declares another
// character set: the listings' text is UTF-8.
HighlightedDocument HighlightDocument(std::string_view html, BlockLister& lister,
                                      std::string_view stylesheetHref = {});

}  // namespace documents
