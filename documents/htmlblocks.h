// The Pascal code blocks of an HTML document, found as a browser parses the
// document (the gumbo parser), with the bytes each one spans, so that
// everything around them can be kept as it is.
#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace documents {

// One <pre> whose class, or whose <code> element's class, names Pascal.
struct HtmlCodeBlock {
    std::size_t begin = 0;  // the first byte of its start tag
    std::size_t end = 0;    // one past its end tag
    unsigned line = 0;      // of its start tag, from 1
    // What a reader sees: the text of every element inside, entities
    // decoded, line ends as LF, no tags and no comments.
    std::string text;
    std::string id;  // the <pre>'s id, decoded
    bool numberLines = false;  // a class asks for numbered lines (pandoc's numberLines)
};

// A Pascal block that is left as it is, and why.
struct BlockNote {
    unsigned line = 0;
    std::string text;

    auto operator<=>(const BlockNote&) const = default;  // by line first
};

struct HtmlBlocks {
    std::vector<HtmlCodeBlock> blocks;  // in document order, none inside another
    std::vector<BlockNote> notes;
    // The first byte of the document's "</head>", when it has one written.
    std::optional<std::size_t> headEnd;
    // The character set the document's first <meta> that names one declares
    // (charset, or http-equiv Content-Type), as written; empty when none does.
    std::string charset;
};

// Finds the Pascal code blocks. A block is left out, with a note, when its
// end tag is not written or when the parser built it of markup from outside
// its bytes (or used bytes of it elsewhere), so that replacing its bytes
// would change the rest of the document.
HtmlBlocks FindPascalBlocks(std::string_view html);

}  // namespace documents
