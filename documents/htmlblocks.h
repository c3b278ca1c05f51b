// The Pascal code blocks of an HTML document, found as a browser parses the
// document (the gumbo parser), with the bytes each one spans, so that
// everything around them can be kept as it is.
#pragma once

#include <compare>
#include <cstddef>
#include <memory>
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


// Where a copy of a document was edited: the first byte of the listing put
// in for each block, in order, and the bytes put in besides (a <style> and
// the line end after it).
struct HtmlEdit {
    std::vector<std::size_t> listings;
    std::size_t insertedBegin = std::string_view::npos;  // npos: nothing
    std::size_t insertedEnd = std::string_view::npos;
};

// A document as the parser reads it (gumbo), kept for the questions below.
class ParsedHtml {
public:
    // html must outlive the parse.
    explicit ParsedHtml(std::string_view html);
    ~ParsedHtml();
    ParsedHtml(const ParsedHtml&) = delete;
    ParsedHtml& operator=(const ParsedHtml&) = delete;

    // The Pascal code blocks. A block is left out, with a note, when its end
    // tag is not written or when the parser built it of markup from outside
    // its bytes (or used bytes of it elsewhere), so that replacing its bytes
    // would change the rest of the document.
    HtmlBlocks PascalBlocks() const;

    // Whether edited reads as this document does around the blocks: outside
    // them (and the bytes put in), the parser makes the same elements with
    // the same attributes, texts and comments in the same places. Returns
    // nothing when it does, else how many of the blocks come before the
    // first difference.
    std::optional<std::size_t> FirstDifference(const std::vector<const HtmlCodeBlock*>& blocks,
                                               std::string_view edited, const HtmlEdit& edit) const;

    struct Tree;

private:
    std::unique_ptr<Tree> tree_;
};

// ParsedHtml(html).PascalBlocks().
HtmlBlocks FindPascalBlocks(std::string_view html);

}  // namespace documents
