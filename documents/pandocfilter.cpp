/*
 * Reads pandoc's JSON into a tree, swaps Pascal code blocks for raw HTML in place and writes the
 * tree out again. The constructor parses and checks the outer shape once, so Highlight can index
 * "blocks" without testing again. Settings only reads the tree's metadata, Highlight changes the
 * blocks, and ToJson gives whatever state the tree is in, so it has to come after Highlight to
 * carry the listings. Nodes are told apart by their "t" and hold their content in "c", and the
 * helpers test the shape of both before using them.
 */
#include "pandocfilter.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>

#include "pascalblock.h"

namespace documents {

// Keys stay in pandoc's order, so the document goes back as it came.
using Json = nlohmann::ordered_json;

struct PandocDocument::Tree {
    Json root;
};

namespace {

TessivoError NotPandoc(const std::string& why)
{
    return TessivoError("The input is not a pandoc document (" + why + "); run this program as pandoc's --filter");
}

// False for a value that is no object or has no string "t", so callers may pass any node,
// including the strings and numbers met while walking the tree.
bool IsElement(const Json& value, std::string_view type)
{
    if (!value.is_object())
        return false;
    const auto t = value.find("t");
    return t != value.end() && t->is_string() && t->get_ref<const std::string&>() == type;
}

// Plain text of Str, Space and line breaks; nothing for anything else.
std::optional<std::string> InlineText(const Json& inlines)
{
    if (!inlines.is_array())
        return std::nullopt;
    // An empty array gives an empty string, not nothing. Str "a", Space, Str "b" gives "a b"; one
    // emphasised word makes the whole value nothing.
    std::string text;
    for (const Json& item : inlines) {
        if (IsElement(item, "Str") && item.contains("c") && item["c"].is_string())
            text += item["c"].get_ref<const std::string&>();
        else if (IsElement(item, "Space") || IsElement(item, "SoftBreak"))
            text += ' ';
        else
            return std::nullopt;
    }
    return text;
}

// A metadata value as plain text: -M gives MetaString or MetaBool, YAML
// gives MetaInlines (or MetaBlocks of one paragraph) and MetaBool.
std::optional<std::string> MetaText(const Json& value)
{
    if (!value.is_object() || !value.contains("c"))
        return std::nullopt;
    const Json& content = value["c"];
    if (IsElement(value, "MetaString") && content.is_string())
        return content.get<std::string>();
    if (IsElement(value, "MetaBool") && content.is_boolean())
        return content.get<bool>() ? "true" : "false";
    if (IsElement(value, "MetaInlines"))
        return InlineText(content);
    if (IsElement(value, "MetaBlocks") && content.is_array() && content.size() == 1 &&
        (IsElement(content[0], "Plain") || IsElement(content[0], "Para")) && content[0].contains("c"))
        return InlineText(content[0]["c"]);
    return std::nullopt;
}

// The classes, id and text of a CodeBlock: c is [[id, [classes], [[key,
// value]]], text].
struct CodeBlock {
    // These point into the block's own JSON and hold only until that node is overwritten.
    const std::string* id = nullptr;
    const Json* classes = nullptr;
    const std::string* text = nullptr;
};

CodeBlock ReadCodeBlock(const Json& block)
{
    const auto content = block.find("c");
    // Each test makes the next index valid, so their order matters.
    if (content == block.end() || !content->is_array() || content->size() != 2 || !(*content)[0].is_array() ||
        (*content)[0].size() != 3 || !(*content)[0][0].is_string() || !(*content)[0][1].is_array() ||
        !(*content)[1].is_string())
        throw NotPandoc("a CodeBlock is not [attributes, text]");
    return {&(*content)[0][0].get_ref<const std::string&>(), &(*content)[0][1],
            &(*content)[1].get_ref<const std::string&>()};
}

bool AnyClassOf(const Json& classes, bool (*test)(std::string_view))
{
    for (const Json& name : classes)
        if (name.is_string() && test(name.get_ref<const std::string&>()))
            return true;
    return false;
}

Json RawHtml(std::string text)
{
    return Json{{"t", "RawBlock"}, {"c", Json::array({"html", std::move(text)})}};
}

}  // namespace

bool IsHtmlOutput(std::string_view format)
{
    // Without an extension find_first_of gives npos and the whole name stays; "html5+smart"
    // becomes "html5".
    format = format.substr(0, format.find_first_of("+-"));
    static constexpr std::array<std::string_view, 12> Html = {
        "html", "html4", "html5", "chunkedhtml", "revealjs", "s5", "slidy", "slideous", "dzslides",
        "epub", "epub2", "epub3"};
    for (std::string_view name : Html)
        if (format == name)
            return true;
    return false;
}

PandocDocument::PandocDocument(std::string_view json) : tree_(std::make_unique<Tree>())
{
    try {
        tree_->root = Json::parse(json);
    } catch (const Json::parse_error& e) {
        throw NotPandoc(e.what());
    }
    const Json& root = tree_->root;
    if (!root.is_object() || !root.contains("pandoc-api-version") || !root.contains("blocks") ||
        !root["blocks"].is_array())
        throw NotPandoc("no pandoc-api-version and blocks");
}

// Defined where Tree is complete, which unique_ptr needs to delete it.
PandocDocument::~PandocDocument() = default;

FilterSettings PandocDocument::Settings() const
{
    FilterSettings settings;
    const auto meta = tree_->root.find("meta");
    if (meta == tree_->root.end() || !meta->is_object())
        return settings;
    // Leaves into at its default when the key is absent, and throws when the value is there but is
    // not plain text.
    const auto text = [&](const char* key, std::string& into) {
        const auto value = meta->find(key);
        if (value == meta->end())
            return;
        const std::optional<std::string> plain = MetaText(*value);
        if (!plain)
            throw TessivoError("The metadata field " + std::string(key) + " must be plain text, such as " + key +
                               "=" + (std::string_view(key).ends_with("numbers") ? "true" : "ocean"));
        into = *plain;
    };
    text("tessivohtml-scheme", settings.scheme);
    text("tessivohtml-dark-scheme", settings.darkScheme);
    text("tessivohtml-format", settings.format);
    text("tessivohtml-reading", settings.reading);
    text("tessivohtml-id-prefix", settings.idPrefix);
    // Read as text, so that the string "true" from -M and a YAML boolean take the same path;
    // another spelling, such as the string "True", is refused.
    std::string numbers = "false";
    text("tessivohtml-line-numbers", numbers);
    if (numbers != "true" && numbers != "false")
        throw TessivoError("The metadata field tessivohtml-line-numbers must be true or false, not \"" + numbers +
                           "\"");
    settings.lineNumbers = numbers == "true";
    return settings;
}

int PandocDocument::Highlight(BlockLister& lister, std::vector<std::string>& notes)
{
    Json& blocks = tree_->root["blocks"];
    int replaced = 0;
    int seen = 0;  // Pascal blocks, which number their ids
    std::optional<std::size_t> firstTop;  // the top-level block holding the first listing
    for (std::size_t top = 0; top < blocks.size(); ++top) {
        // The document order, with a stack of its own: documents nest deep.
        std::vector<Json*> stack{&blocks[top]};
        while (!stack.empty()) {
            Json* value = stack.back();
            stack.pop_back();
            if (IsElement(*value, "CodeBlock")) {
                const CodeBlock code = ReadCodeBlock(*value);
                if (!AnyClassOf(*code.classes, &IsPascalClass))
                    continue;
                try {
                    // The count goes up before Listing can throw, so a refused block uses up its
                    // number: when the second of three fails, the third is still 3.
                    const BlockName name{++seen, *code.id};
                    *value = RawHtml(lister.Listing(*code.text, name, AnyClassOf(*code.classes, &IsNumberLinesClass)));
                } catch (const TessivoError& e) {
                    notes.push_back(std::string(e.what()) + "; the block is left as it is");
                    continue;
                }
                ++replaced;
                if (!firstTop)
                    firstTop = top;
                // A replaced block's children are never stacked, so no pointer on the stack leads
                // into the content just overwritten.
                continue;
            }
            // Pushed last to first, so the first child is popped first: for [A, B] the stack gets
            // B, then A, and A with all it contains is done before B.
            if (value->is_array() || value->is_object())
                for (auto child = value->rbegin(); child != value->rend(); ++child)
                    stack.push_back(&*child);
        }
    }
    // Inserted only after the walk, as an insertion shifts the array's elements, which would upset
    // top and the stacked pointers. With the first listing inside a list at index 1, the style
    // goes to 1 and the list moves to 2.
    if (firstTop && !lister.Rules().empty())
        blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(*firstTop),
                      RawHtml("<style>\n" + lister.Rules() + "</style>"));
    return replaced;
}

std::string PandocDocument::ToJson() const
{
    return tree_->root.dump();
}

}  // namespace documents
