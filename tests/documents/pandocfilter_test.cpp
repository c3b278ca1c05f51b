// The pandoc filter's document: its Pascal CodeBlocks wherever they nest,
// the one style, the metadata's choices, and what is no pandoc document.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "documents/blocklisting.h"
#include "documents/pandocfilter.h"

namespace {

using Json = nlohmann::ordered_json;

// Builds one CodeBlock node as pandoc lays it out: "c" holds an array of id, classes and key-value
// pairs, then the text. Json::array is spelled out because nlohmann reads a brace list as an
// object when each element is a pair that starts with a string. An omitted id becomes the empty
// string.
Json CodeBlock(const std::string& text, std::vector<std::string> classes, const std::string& id = {})
{
    return {{"t", "CodeBlock"}, {"c", Json::array({Json::array({id, classes, Json::array()}), text})}};
}

Json Para(const std::string& word)
{
    return {{"t", "Para"}, {"c", Json::array({{{"t", "Str"}, {"c", word}}})}};
}

// Returns text and not Json, because PandocDocument is built from the raw input. Without a meta
// argument the document carries an empty metadata object, which is how Settings is tested for its
// defaults.
std::string Document(Json blocks, Json meta = Json::object())
{
    return Json{{"pandoc-api-version", {1, 22, 2, 1}}, {"meta", meta}, {"blocks", blocks}}.dump();
}

// A lister of the built-in scheme in this format.
std::unique_ptr<documents::BlockLister> Lister(TOutputFormat format = TOutputFormat::Css)
{
    TTessivoHTML prototype;
    TOutputOptions options;
    options.Format = format;
    prototype.SetOutputOptions(options);
    return std::make_unique<documents::BlockLister>(prototype);
}

// Gives the HTML of a raw block. A wrong type or format is recorded as a failure without ending
// the test, and get throws if the payload is not a string.
std::string RawText(const Json& block)
{
    EXPECT_EQ(block["t"], "RawBlock") << block.dump();
    EXPECT_EQ(block["c"][0], "html");
    return block["c"][1].get<std::string>();
}

TEST(PandocDocument, ReplacesPascalBlocksWhereverTheyNest)
{
    // The Note is an inline inside a Para but holds blocks again, so this listing is found only if
    // the walk goes from blocks into inlines and back.
    const Json note = {{"t", "Note"}, {"c", Json::array({CodeBlock("c", {"fpc"})})}};
    const Json blocks = Json::array({
        Para("a"),
        CodeBlock("x := '<a>';", {"pascal"}),
        CodeBlock("print(1)", {"python"}),
        {{"t", "BlockQuote"}, {"c", Json::array({CodeBlock("q", {"Delphi", "numberLines"}, "quoted")})}},
        {{"t", "BulletList"}, {"c", Json::array({Json::array({CodeBlock("l", {"objectpascal"})})})}},
        {{"t", "Para"}, {"c", Json::array({note})}},
    });
    documents::PandocDocument document(Document(blocks));
    const auto lister = Lister();
    std::vector<std::string> notes;
    // Four of the five listings count: pascal, Delphi, objectpascal and fpc. The python one does
    // not.
    EXPECT_EQ(document.Highlight(*lister, notes), 4);
    EXPECT_TRUE(notes.empty());

    const Json out = Json::parse(document.ToJson());
    const Json& result = out["blocks"];
    // The inserted style block takes index 1, so each input block after the first moves up by one:
    // the python block, input 2, is compared with result 3.
    ASSERT_EQ(result.size(), blocks.size() + 1);
    EXPECT_EQ(result[0], blocks[0]);
    // The rules once, before the top-level block of the first listing.
    EXPECT_EQ(RawText(result[1]), "<style>\n" + lister->Rules() + "</style>");
    EXPECT_NE(RawText(result[2]).find("x := <span class=\"tv-s\">'&lt;a&gt;'</span>;</pre>"), std::string::npos);
    EXPECT_EQ(result[3], blocks[2]);
    // The block's id goes to the pre element and also starts the line anchors, so "quoted" gives
    // "quoted-L1" for its first line.
    const std::string quoted = RawText(result[4]["c"][0]);
    EXPECT_TRUE(quoted.starts_with("<pre id=\"quoted\" class=\"tv ")) << quoted;
    EXPECT_NE(quoted.find("id=\"quoted-L1\""), std::string::npos) << quoted;
    EXPECT_NE(RawText(result[5]["c"][0][0]).find(">l</pre>"), std::string::npos);
    EXPECT_NE(RawText(result[6]["c"][0]["c"][0]).find(">c</pre>"), std::string::npos);
    EXPECT_EQ(out["pandoc-api-version"], Json::array({1, 22, 2, 1}));
}

// The inline format puts the colours into style attributes, so with no line numbers the output
// still has one block and no rules before it.
TEST(PandocDocument, InlineListingsWithoutLinesNeedNoStyle)
{
    documents::PandocDocument document(Document(Json::array({CodeBlock("x", {"pascal"})})));
    const auto lister = Lister(TOutputFormat::Inline);
    std::vector<std::string> notes;
    EXPECT_EQ(document.Highlight(*lister, notes), 1);
    const Json out = Json::parse(document.ToJson());
    ASSERT_EQ(out["blocks"].size(), 1u);
    EXPECT_EQ(RawText(out["blocks"][0]), "<pre style=\"color:#000000;background:#ffffff\">x</pre>");
}

TEST(PandocDocument, LeavesABlockTheEngineRefusesWithANote)
{
    // Text the engine refuses is no exception here: the count stays 0, one note gives the reason,
    // and the block keeps its type.
    documents::PandocDocument document(Document(Json::array({CodeBlock("<html>", {"pascal"})})));
    const auto lister = Lister();
    std::vector<std::string> notes;
    EXPECT_EQ(document.Highlight(*lister, notes), 0);
    EXPECT_EQ(notes, std::vector<std::string>{std::string(HTMLSourceRefusal) + "; the block is left as it is"});
    EXPECT_EQ(Json::parse(document.ToJson())["blocks"][0]["t"], "CodeBlock");
}

TEST(PandocDocument, ReadsTheChoicesOfItsMetadata)
{
    // The fields below use four metadata shapes, MetaInlines, MetaString, MetaBlocks and MetaBool,
    // and each must come out as its plain value, with the case of "Ocean" kept.
    const Json inlines = {{"t", "MetaInlines"},
                          {"c", Json::array({{{"t", "Str"}, {"c", "Ocean"}}})}};
    const Json meta = {
        {"tessivohtml-scheme", inlines},
        {"tessivohtml-dark-scheme", {{"t", "MetaString"}, {"c", "twilight"}}},
        {"tessivohtml-format", {{"t", "MetaBlocks"}, {"c", Json::array({{{"t", "Plain"}, {"c", Json::array({{{"t", "Str"}, {"c", "inline"}}})}}})}}},
        {"tessivohtml-line-numbers", {{"t", "MetaBool"}, {"c", true}}},
        {"tessivohtml-id-prefix", {{"t", "MetaString"}, {"c", "doc-"}}},
    };
    const documents::FilterSettings settings = documents::PandocDocument(Document(Json::array(), meta)).Settings();
    // No field above sets the fourth member, so "modern" is what Settings yields when the metadata
    // is silent about it.
    EXPECT_EQ(settings, (documents::FilterSettings{"Ocean", "twilight", "inline", "modern", true, "doc-"}));
    EXPECT_EQ(documents::PandocDocument(Document(Json::array())).Settings(), documents::FilterSettings{});

    // Constructor and Settings share the try, so a refusal by either is returned as text. Any
    // exception other than TessivoError escapes and fails the test.
    const auto refusal = [](const Json& bad) {
        try {
            documents::PandocDocument(Document(Json::array(), bad)).Settings();
        } catch (const TessivoError& e) {
            return std::string(e.what());
        }
        return std::string("no refusal");
    };
    EXPECT_EQ(refusal({{"tessivohtml-scheme", {{"t", "MetaList"}, {"c", Json::array()}}}}),
              "The metadata field tessivohtml-scheme must be plain text, such as tessivohtml-scheme=ocean");
    EXPECT_EQ(refusal({{"tessivohtml-line-numbers", {{"t", "MetaString"}, {"c", "often"}}}}),
              "The metadata field tessivohtml-line-numbers must be true or false, not \"often\"");
    // MetaInlines is an accepted shape, but an Emph within it is formatting and not plain text, so
    // the field is refused all the same.
    const Json emphasis = {{"t", "MetaInlines"}, {"c", Json::array({{{"t", "Emph"}, {"c", Json::array()}}})}};
    EXPECT_NE(refusal({{"tessivohtml-reading", emphasis}}), "no refusal");
}

TEST(PandocDocument, RefusesWhatIsNoPandocDocument)
{
    // The first two are not JSON, the third is no object, the fourth lacks the version and the
    // last lacks the blocks.
    for (const char* text : {"", "not json", "[1, 2]", "{\"blocks\": []}", "{\"pandoc-api-version\": [1, 22]}"}) {
        SCOPED_TRACE(text);
        try {
            documents::PandocDocument document(text);
            ADD_FAILURE() << "accepted";
        } catch (const TessivoError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("The input is not a pandoc document (")) << e.what();
            EXPECT_TRUE(std::string(e.what()).ends_with("; run this program as pandoc's --filter")) << e.what();
        }
    }
    // A CodeBlock of another shape.
    documents::PandocDocument odd(Document(Json::array({{{"t", "CodeBlock"}, {"c", "x"}}})));
    // The constructor accepted the odd block; its shape matters only once Highlight reaches it,
    // and then it throws instead of adding a note.
    const auto lister = Lister();
    std::vector<std::string> notes;
    EXPECT_THROW(odd.Highlight(*lister, notes), TessivoError);
}

TEST(IsHtmlOutput, TakesPandocsHtmlFormatsWithTheirExtensions)
{
    // What follows a "+" does not count, so "html5+smart" is taken while "markdown+raw_html" is
    // not. The name before it must match whole: "htmlx" fails.
    for (const char* format : {"html", "html4", "html5", "html5+smart", "revealjs", "slidy", "epub3", "chunkedhtml"})
        EXPECT_TRUE(documents::IsHtmlOutput(format)) << format;
    for (const char* format : {"", "latex", "markdown", "gfm", "docx", "native", "json", "htmlx", "markdown+raw_html"})
        EXPECT_FALSE(documents::IsHtmlOutput(format)) << format;
}

}  // namespace
