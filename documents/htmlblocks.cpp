#include "htmlblocks.h"

#include <gumbo.h>

#include <algorithm>
#include <memory>
#include <span>
#include <utility>

#include "pascalblock.h"

namespace documents {
namespace {

struct ParseDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};
using Parse = std::unique_ptr<GumboOutput, ParseDeleter>;

std::string_view Attribute(const GumboElement& element, const char* name)
{
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    return attribute ? std::string_view(attribute->value) : std::string_view();
}

bool IsHtml(const GumboNode* node, GumboTag tag)
{
    return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag &&
           node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

std::span<GumboNode* const> Children(const GumboNode* node)
{
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    return {reinterpret_cast<GumboNode* const*>(children.data), children.length};
}

// Whether a class of the <pre>, or of a <code> in it, passes the test.
bool AnyClassOfBlock(const GumboNode* pre, bool (*test)(std::string_view))
{
    if (AnyClass(Attribute(pre->v.element, "class"), test))
        return true;
    for (const GumboNode* child : Children(pre))
        if (IsHtml(child, GUMBO_TAG_CODE) && AnyClass(Attribute(child->v.element, "class"), test))
            return true;
    return false;
}

// The character set a <meta> declares, or empty.
std::string_view DeclaredCharset(const GumboElement& meta)
{
    if (const std::string_view charset = Attribute(meta, "charset"); !charset.empty())
        return charset;
    std::string equiv(Attribute(meta, "http-equiv"));
    for (char& c : equiv)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (equiv != "content-type")
        return {};
    std::string_view content = Attribute(meta, "content");
    std::string lower(content);
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    const std::size_t at = lower.find("charset=");
    if (at == std::string::npos)
        return {};
    content.remove_prefix(at + 8);
    content = content.substr(0, content.find_first_of("; \t"));
    if (content.size() >= 2 && (content.front() == '"' || content.front() == '\''))
        content = content.substr(1, content.size() - 2);
    return content;
}

// A byte the parser took from the source for a node, and the block (by
// index) the node belongs to, -1 for none.
struct Place {
    std::size_t offset;
    int block;
};

// The places a node was made of: its tags, its attributes or its text, where
// the source has them. A formatting element the parser reopened or cloned points at the
// original's start tag, which is not its own.
void AddPlaces(const GumboNode* node, int block, std::vector<Place>& places)
{
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
        const GumboElement& element = node->v.element;
        const bool copy = (node->parse_flags & (GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT |
                                                GUMBO_INSERTION_ADOPTION_AGENCY_CLONED)) != 0;
        if (element.original_tag.length > 0 && !copy)
            places.push_back({element.start_pos.offset, block});
        if (element.original_end_tag.length > 0)
            places.push_back({element.end_pos.offset, block});
        // A <body> or <html> start tag adds its attributes to the element
        // that is already there.
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            if (attribute->original_name.length > 0)
                places.push_back({attribute->name_start.offset, block});
        }
    } else if (node->type != GUMBO_NODE_DOCUMENT && node->v.text.original_text.length > 0) {
        places.push_back({node->v.text.start_pos.offset, block});
    }
}

// Whether an element's end tag is written: an element another end tag closes
// has that one as its own.
bool HasOwnEndTag(const GumboNode* node)
{
    return node->v.element.original_end_tag.length > 0 && !(node->parse_flags & GUMBO_INSERTION_IMPLICIT_END_TAG);
}

// The elements that act on what follows their block when they are left open
// in it: the HTML standard's formatting elements, which the parser opens
// again after it, and a form, which keeps later forms from being made.
bool OutlastsItsBlock(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_A: case GUMBO_TAG_B: case GUMBO_TAG_BIG: case GUMBO_TAG_CODE: case GUMBO_TAG_EM:
    case GUMBO_TAG_FONT: case GUMBO_TAG_I: case GUMBO_TAG_NOBR: case GUMBO_TAG_S: case GUMBO_TAG_SMALL:
    case GUMBO_TAG_STRIKE: case GUMBO_TAG_STRONG: case GUMBO_TAG_TT: case GUMBO_TAG_U: case GUMBO_TAG_FORM:
        return true;
    default:
        return false;
    }
}

constexpr std::string_view Mixed = "the parser reads it with markup from outside it";

class BlockFinder {
public:
    explicit BlockFinder(HtmlBlocks& found) : found_(found) {}

    void Walk(const GumboNode* root)
    {
        // The document order, with a stack of its own: documents nest deep.
        std::vector<std::pair<const GumboNode*, int>> stack{{root, -1}};
        while (!stack.empty()) {
            const auto [node, outer] = stack.back();
            stack.pop_back();
            const int block = outer >= 0 ? outer : Visit(node);
            AddPlaces(node, block, places_);
            // An end tag in the block closed an element opened before it,
            // which the parser then cloned into the block or moved the block out of.
            if (block >= 0 && (node->parse_flags & (GUMBO_INSERTION_ADOPTION_AGENCY_CLONED |
                                                    GUMBO_INSERTION_ADOPTION_AGENCY_MOVED)))
                Fault(block, Mixed);
            if (outer >= 0 && node->type == GUMBO_NODE_ELEMENT && OutlastsItsBlock(node->v.element.tag) &&
                !HasOwnEndTag(node))
                Fault(block, "its <" + std::string(gumbo_normalized_tagname(node->v.element.tag)) +
                                 "> has no end tag, so the parser carries it on past the block");
            if (block >= 0 && (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
                               node->type == GUMBO_NODE_CDATA))
                candidates_[static_cast<std::size_t>(block)].text += node->v.text.text;
            if (node->type == GUMBO_NODE_DOCUMENT || node->type == GUMBO_NODE_ELEMENT ||
                node->type == GUMBO_NODE_TEMPLATE) {
                const std::span<GumboNode* const> children = Children(node);
                for (auto child = children.rbegin(); child != children.rend(); ++child)
                    stack.emplace_back(*child, block);
            }
        }
    }

    // The candidates whose bytes hold only their own nodes, in order.
    void Keep()
    {
        // The parser may move an element before others (out of a table), so
        // the tree's order is not always the bytes' order.
        std::vector<std::size_t> order(candidates_.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [this](std::size_t a, std::size_t b) { return candidates_[a].begin < candidates_[b].begin; });
        for (std::size_t i = 1; i < order.size(); ++i)
            if (candidates_[order[i]].begin < candidates_[order[i - 1]].end) {
                Fault(static_cast<int>(order[i]), Mixed);
                Fault(static_cast<int>(order[i - 1]), Mixed);
            }
        order_ = std::move(order);
        for (const Place& place : places_) {
            const int inside = Containing(place.offset);
            if (inside != place.block) {
                Fault(inside, Mixed);
                Fault(place.block, Mixed);
            }
        }
        for (std::size_t i = 0; i < candidates_.size(); ++i) {
            if (faults_[i].empty())
                found_.blocks.push_back(std::move(candidates_[i]));
            else
                found_.notes.push_back(
                    {candidates_[i].line, "this Pascal block is left as it is: " + faults_[i]});
        }
    }

private:
    // The first reason a candidate cannot be replaced (block -1: none).
    void Fault(int block, std::string_view why)
    {
        if (block >= 0 && faults_[static_cast<std::size_t>(block)].empty())
            faults_[static_cast<std::size_t>(block)] = why;
    }

    // The index of the candidate a node starts, or -1.
    int Visit(const GumboNode* node)
    {
        if (node->type != GUMBO_NODE_ELEMENT)
            return -1;
        const GumboElement& element = node->v.element;
        if (element.tag_namespace != GUMBO_NAMESPACE_HTML)
            return -1;
        if (element.tag == GUMBO_TAG_HEAD && element.original_end_tag.length > 0)
            found_.headEnd = element.end_pos.offset;
        if (element.tag == GUMBO_TAG_META && found_.charset.empty())
            found_.charset = DeclaredCharset(element);
        if (element.tag != GUMBO_TAG_PRE || !AnyClassOfBlock(node, &IsPascalClass))
            return -1;
        if (element.original_tag.length == 0 || !HasOwnEndTag(node)) {
            found_.notes.push_back({element.start_pos.line, "this Pascal block is left as it is: it has no end tag"});
            return -1;
        }
        HtmlCodeBlock block;
        block.begin = element.start_pos.offset;
        block.end = element.end_pos.offset + element.original_end_tag.length;
        block.line = element.start_pos.line;
        block.id = Attribute(element, "id");
        block.numberLines = AnyClassOfBlock(node, &IsNumberLinesClass);
        candidates_.push_back(std::move(block));
        faults_.emplace_back();
        return static_cast<int>(candidates_.size() - 1);
    }

    // The candidate whose bytes hold offset (the last to start before it), or -1.
    int Containing(std::size_t offset) const
    {
        const auto after = std::upper_bound(order_.begin(), order_.end(), offset,
                                            [this](std::size_t at, std::size_t b) { return at < candidates_[b].begin; });
        if (after == order_.begin())
            return -1;
        const std::size_t block = *std::prev(after);
        return offset < candidates_[block].end ? static_cast<int>(block) : -1;
    }

    HtmlBlocks& found_;
    std::vector<HtmlCodeBlock> candidates_;
    std::vector<std::string> faults_;  // per candidate: empty, or why it stays
    std::vector<Place> places_;
    std::vector<std::size_t> order_;  // the candidates by their first byte
};

Parse ParseHtml(std::string_view html)
{
    Parse parse(gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()));
    if (!parse)
        throw std::bad_alloc();
    return parse;
}

// What a reader's view of a document is compared by: one line per element
// start (its name and attributes), element end, text and comment, in
// document order, with a block as a mark of its own; the number of marks
// before each line says which block it follows.
class ReadingOrder {
public:
    // blockStarts: the first bytes of the blocks (sorted); skip: bytes put in
    // whose element and line end are not part of the reading.
    ReadingOrder(const GumboNode* document, const std::vector<std::size_t>& blockStarts, std::size_t skipBegin,
                 std::size_t skipEnd)
    {
        std::vector<const GumboNode*> stack{document};
        while (!stack.empty()) {
            const GumboNode* node = stack.back();
            stack.pop_back();
            if (!node) {
                Add("/");
                continue;
            }
            if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
                const GumboElement& element = node->v.element;
                const bool written = element.original_tag.length > 0;
                const std::size_t start = element.start_pos.offset;
                if (written && start == skipBegin)
                    continue;
                if (written && element.tag == GUMBO_TAG_PRE &&
                    std::binary_search(blockStarts.begin(), blockStarts.end(), start)) {
                    Add("block");
                    ++blocks_;
                    continue;
                }
                Add(StartLine(element));
                stack.push_back(nullptr);
            } else if (node->type != GUMBO_NODE_DOCUMENT) {
                const GumboText& text = node->v.text;
                if (text.original_text.length > 0 && text.start_pos.offset >= skipBegin &&
                    text.start_pos.offset < skipEnd)
                    continue;
                std::string line(node->type == GUMBO_NODE_COMMENT ? "!" : "\"");
                Add(std::move(line.append(text.text)));
                continue;
            }
            const std::span<GumboNode* const> children = Children(node);
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                stack.push_back(*child);
        }
    }

    const std::vector<std::pair<std::string, std::size_t>>& Lines() const { return lines_; }

private:
    static std::string StartLine(const GumboElement& element)
    {
        std::string line = "<";
        line.append(std::to_string(element.tag_namespace)).append(" ");
        if (element.tag == GUMBO_TAG_UNKNOWN) {
            GumboStringPiece name = element.original_tag;
            gumbo_tag_from_original_text(&name);
            line.append(name.data, name.length);
        } else {
            line += gumbo_normalized_tagname(element.tag);
        }
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            line.append(" ").append(attribute->name).append("=").append(attribute->value).push_back('\0');
        }
        return line;
    }

    void Add(std::string line) { lines_.emplace_back(std::move(line), blocks_); }

    std::vector<std::pair<std::string, std::size_t>> lines_;
    std::size_t blocks_ = 0;
};

}  // namespace

struct ParsedHtml::Tree {
    Parse parse;
};

ParsedHtml::ParsedHtml(std::string_view html) : tree_(std::make_unique<Tree>(Tree{ParseHtml(html)})) {}

ParsedHtml::~ParsedHtml() = default;

HtmlBlocks ParsedHtml::PascalBlocks() const
{
    HtmlBlocks found;
    BlockFinder finder(found);
    finder.Walk(tree_->parse->document);
    finder.Keep();
    std::sort(found.blocks.begin(), found.blocks.end(),
              [](const HtmlCodeBlock& a, const HtmlCodeBlock& b) { return a.begin < b.begin; });
    std::sort(found.notes.begin(), found.notes.end());
    return found;
}

std::optional<std::size_t> ParsedHtml::FirstDifference(const std::vector<const HtmlCodeBlock*>& blocks,
                                                       std::string_view edited, const HtmlEdit& edit) const
{
    std::vector<std::size_t> starts;
    for (const HtmlCodeBlock* block : blocks)
        starts.push_back(block->begin);
    const ReadingOrder original(tree_->parse->document, starts, std::string::npos, std::string::npos);
    const Parse after = ParseHtml(edited);
    const ReadingOrder changed(after->document, edit.listings, edit.insertedBegin, edit.insertedEnd);
    const auto& a = original.Lines();
    const auto& b = changed.Lines();
    const auto [differs, _] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (differs == a.end() && a.size() == b.size())
        return std::nullopt;
    // The edited document goes on where the original ends: after all its blocks.
    return differs == a.end() ? blocks.size() : differs->second;
}

HtmlBlocks FindPascalBlocks(std::string_view html)
{
    return ParsedHtml(html).PascalBlocks();
}

}  // namespace documents
