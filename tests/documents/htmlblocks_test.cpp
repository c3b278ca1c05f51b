// Pascal code blocks found in HTML documents as the tools that write them
// shape them, and the documents with those blocks highlighted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "documents/blocklisting.h"
#include "documents/htmldocument.h"
#include "documents/pascalblock.h"

namespace {

using documents::FindPascalBlocks;
using documents::HighlightDocument;

// A name matches as a whole and without regard to case, either bare or behind one "language-" or
// "lang-" prefix.
TEST(PascalClass, NamesTheLanguagesInEverySpellingMarkdownToolsWrite)
{
    for (const char* name : {"pascal", "delphi", "objectpascal", "fpc", "language-pascal", "language-delphi",
                             "language-objectpascal", "language-fpc", "lang-pascal", "lang-delphi", "Pascal",
                             "LANGUAGE-Delphi"})
        EXPECT_TRUE(documents::IsPascalClass(name)) << name;
    // "language-lang-pascal" shows that only one prefix is taken off, "pascals" that a longer word
    // is no match, and "language-" that a prefix alone names nothing. "sourceCode" and
    // "numberLines" stand beside the language in pandoc's class lists and must not count as one.
    for (const char* name : {"", "python", "language-python", "pascals", "language-", "lang-", "x-pascal",
                             "language-lang-pascal", "sourceCode", "numberLines"})
        EXPECT_FALSE(documents::IsPascalClass(name)) << name;
}

// The part of a block that the tests compare, copied out so that it outlives the parse result.
struct Found {
    std::string text;
    std::string id;
    bool numberLines;
};

// Gives the blocks' contents and, on the way, checks the byte range of each one. The tests that go
// through it thus cover the offsets too, without naming them in their rows.
std::vector<Found> Blocks(const std::string& html)
{
    std::vector<Found> found;
    // The loop binds to a member of the returned temporary, which keeps the whole result alive
    // while it runs.
    for (const documents::HtmlCodeBlock& block : FindPascalBlocks(html).blocks) {
        found.push_back({block.text, block.id, block.numberLines});
        // The bytes a block spans are its <pre> element's, tags included.
        EXPECT_TRUE(html.substr(block.begin, 4) == "<pre" || html.substr(block.begin, 4) == "<PRE") << html;
        // block.end is the offset just past the block, so the byte before it must be the '>' of
        // the closing tag. That holds for "</PRE >" with its blank too.
        EXPECT_EQ(html.substr(block.end - 1, 1), ">") << html;
    }
    return found;
}

TEST(FindPascalBlocks, TakesTheFormsMarkdownToolsWrite)
{
    struct Row {
        const char* what;
        std::string html;
        std::string text;  // of the one block found, or none when empty
    };
    // Expected texts are what a browser would show as the element's text, not its source bytes. In
    // pandoc's highlighted block the empty anchors add nothing and the line feed between two spans
    // counts. "&amp" is decoded without its ';', and "&nbsp;" becomes the two bytes C2 A0. Markup
    // inside a textarea is plain text to an HTML parser, so no pre is found there.
    const Row rows[] = {
        {"MkDocs, Jekyll", "<pre><code class=\"language-pascal\">begin\n  x := 1;\nend.\n</code></pre>",
         "begin\n  x := 1;\nend.\n"},
        {"Hugo without highlighting",
         "<pre><code class=\"language-delphi\" data-lang=\"delphi\">begin end.\n</code></pre>", "begin end.\n"},
        {"Hugo's highlighted block",
         "<div class=\"highlight\"><pre tabindex=\"0\" class=\"chroma\"><code class=\"language-pascal\" "
         "data-lang=\"pascal\"><span class=\"line\"><span class=\"cl\"><span class=\"k\">begin</span>\n"
         "</span></span><span class=\"line\"><span class=\"cl\"><span class=\"k\">end</span><span class=\"o\">."
         "</span>\n</span></span></code></pre></div>",
         "begin\nend.\n"},
        {"pandoc without highlighting", "<pre class=\"objectpascal\"><code>unit U;</code></pre>", "unit U;"},
        {"pandoc's highlighted block",
         "<div class=\"sourceCode\" id=\"cb1\"><pre\nclass=\"sourceCode pascal\"><code class=\"sourceCode pascal\">"
         "<span id=\"cb1-1\"><a href=\"#cb1-1\" aria-hidden=\"true\" tabindex=\"-1\"></a><span class=\"kw\">begin"
         "</span></span>\n<span id=\"cb1-2\"><a href=\"#cb1-2\" aria-hidden=\"true\" tabindex=\"-1\"></a>x := "
         "<span class=\"st\">&#39;a&#39;</span>;</span></code></pre></div>",
         "begin\nx := 'a';"},
        {"pandoc's class on the pre", "<pre class=\"language-fpc\"><code>x</code></pre>", "x"},
        {"prettify's lang- class", "<pre class=\"prettyprint lang-pascal\">x</pre>", "x"},
        {"a fence spelt Pascal", "<PRE CLASS='sourceCode Pascal'><code>X</code></PRE >", "X"},
        {"entities decoded",
         "<pre class=pascal>&lt;b&gt; &amp;&amp; &quot;q&quot; &#39;&eacute;&#x1F600;&nbsp;&amp</pre>",
         "<b> && \"q\" '\xC3\xA9\xF0\x9F\x98\x80\xC2\xA0&"},
        {"the line feed after <pre> is no text", "<pre class=pascal>\n\nx</pre>", "\nx"},
        {"CR LF and CR read as LF", "<pre class=pascal>a\r\nb\rc</pre>", "a\nb\nc"},
        {"comments and tags leave only text", "<pre class=pascal>a<!-- b --><i>c</i><br>d</pre>", "acd"},
        {"another language", "<pre><code class=\"language-python\">x</code></pre>", ""},
        {"Pascal code outside a pre", "<p><code class=\"language-pascal\">x</code></p>", ""},
        {"a pre in SVG", "<svg><foreignObject></foreignObject><pre class=pascal>x</pre></svg>", "x"},
        {"markup in a textarea", "<textarea><pre class=pascal>q</pre></textarea>", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<Found> found = Blocks(row.html);
        // An empty text stands for "no block", so a row of this table cannot expect a block that
        // is found but empty.
        if (row.text.empty()) {
            // The streamed value is evaluated only when the expectation fails, and then there is a
            // first element; on an empty vector front() would be undefined.
            EXPECT_TRUE(found.empty()) << found.front().text;
            continue;
        }
        // The next line indexes found[0], so a wrong count has to end the test here.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].text, row.text);
    }
}

TEST(FindPascalBlocks, ReadsTheIdAndNumberedLinesOfABlock)
{
    // The four blocks carry the request as numberLines on the pre, as numberLines among other
    // classes, as number-lines on the code element, and not at all. The first id is written with
    // an entity and must come out decoded, as "a&b".
    const std::vector<Found> found =
        Blocks("<pre id=\"a&amp;b\" class=\"pascal numberLines\"><code>x</code></pre>"
               "<pre class=\"sourceCode numberSource pascal numberLines\"><code class=\"sourceCode pascal\">y</code>"
               "</pre><pre><code class=\"language-pascal number-lines\">z</code></pre><pre class=pascal>w</pre>");
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].id, "a&b");
    EXPECT_TRUE(found[0].numberLines);
    EXPECT_TRUE(found[1].numberLines);
    EXPECT_TRUE(found[2].numberLines);
    EXPECT_FALSE(found[3].numberLines);
}

// A block is replaced only when its bytes are its own: what the parser
// built of them is the block alone, and nothing of it goes on after it.
TEST(FindPascalBlocks, LeavesABlockThatIsNotItsBytesAloneWithANote)
{
    struct Row {
        const char* what;
        std::string html;
        const char* note;  // nullptr: the block is taken
    };
    // HTML parsers open formatting elements such as <code> and <b> again after the </pre> that cut
    // them off, so replacing the bytes would change the text behind the block. A <span> is no
    // formatting element and ends with the pre. A stray </span> inside is ignored, whereas </b>
    // really closes the <b> outside. A pre moved in front of its table is still built from its own
    // bytes alone.
    const Row rows[] = {
        {"no end tag", "<p>\n<pre class=pascal>x", "it has no end tag"},
        {"closed by another element's end tag", "<div>\n<pre class=pascal>x</div>y", "it has no end tag"},
        {"a <code> left open", "\n<pre><code class=language-pascal>x</pre>after",
         "its <code> has no end tag, so the parser carries it on past the block"},
        {"a <b> left open", "\n<pre class=pascal><b>x</pre>y</b>",
         "its <b> has no end tag, so the parser carries it on past the block"},
        {"an end tag of an element outside", "<b>\n<pre class=pascal>x</b>y</pre>",
         "the parser reads it with markup from outside it"},
        {"an end tag the parser ignores", "<span>\n<pre class=pascal>x</span>y</pre>", nullptr},
        {"moved out of a table", "<table>\n<pre class=pascal>x</pre><tr><td>1</td></tr></table>", nullptr},
        {"a formatting element opened again inside", "<p><b>x</p>\n<pre class=pascal>y</pre>z", nullptr},
        {"a <span> closed by </pre>", "\n<pre class=pascal><span>x</pre>", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const documents::HtmlBlocks found = FindPascalBlocks(row.html);
        // A taken block must leave no note, and a refused one must give exactly one note and no
        // block.
        if (!row.note) {
            EXPECT_EQ(found.blocks.size(), 1u);
            EXPECT_TRUE(found.notes.empty()) << found.notes.front().text;
            continue;
        }
        EXPECT_TRUE(found.blocks.empty());
        ASSERT_EQ(found.notes.size(), 1u);
        // Each row that expects a note has one line feed before its <pre>, so the line reported is
        // 2, counted from 1.
        EXPECT_EQ(found.notes[0].line, 2u);
        EXPECT_EQ(found.notes[0].text, std::string("this Pascal block is left as it is: ") + row.note);
    }
}

TEST(FindPascalBlocks, FindsTheHeadsEndAndTheDeclaredCharacterSet)
{
    // The character set is quoted inside the content attribute, and the quotes must not become
    // part of the name.
    const std::string page = "<!DOCTYPE html><html><head><meta http-equiv=\"Content-Type\" "
                             "content=\"text/html; charset='ISO-8859-1'\"><title>t</title></head><body></body></html>";
    const documents::HtmlBlocks found = FindPascalBlocks(page);
    // An ASSERT, since the offset is dereferenced next.
    ASSERT_TRUE(found.headEnd);
    // The offset points at the '<' of "</head>", so text inserted there ends up as the last thing
    // in the head.
    EXPECT_EQ(page.substr(*found.headEnd, 7), "</head>");
    EXPECT_EQ(found.charset, "ISO-8859-1");
    // With two declarations the first one counts.
    EXPECT_EQ(FindPascalBlocks("<meta charset=utf-8><meta charset=latin1>").charset, "utf-8");
    // A head the parser closes by itself has no end to put anything before.
    EXPECT_FALSE(FindPascalBlocks("<head><title>t</title><p>x").headEnd);
    // No declaration is told by an empty string.
    EXPECT_EQ(FindPascalBlocks("<p>x").charset, "");
}

// Without arguments this gives the setting most tests here start from: CSS classes and no line
// numbers.
TOutputOptions Options(TOutputFormat format = TOutputFormat::Css, bool lines = false)
{
    TOutputOptions options;
    options.Format = format;
    options.LineNumbers = lines;
    return options;
}

// A lister of the built-in scheme with these options.
std::unique_ptr<documents::BlockLister> Lister(const TOutputOptions& options = Options())
{
    // The prototype is gone when this function returns, while the lister lives on in the caller.
    // The lister has to take what it needs from it during construction.
    TTessivoHTML prototype;
    prototype.SetOutputOptions(options);
    return std::make_unique<documents::BlockLister>(prototype);
}

// The engine's own fragment of a text, split into its rules and its <pre>.
std::pair<std::string, std::string> Fragment(const std::string& text, TOutputOptions options)
{
    // Expected listings come from the engine itself and not from literals, so a change of colours
    // or class names does not break these tests. What they pin is how a listing is placed into the
    // document. The options are taken by value because Fragment is switched on in them.
    TTessivoHTML converter;
    options.Fragment = true;
    converter.SetOutputOptions(options);
    converter.SetPlain(text);
    EXPECT_TRUE(converter.Convert());
    const std::string& html = converter.HTML();
    const std::size_t pre = html.find("<pre");
    // 8 is the length of "<style>\n": seven characters and the line feed. A fragment that does not
    // start with it has no rules, and the first half of the pair is then empty.
    const std::size_t rules = html.find("<style>\n") == 0 ? 8 : 0;
    // Both substr calls copy, so the result does not depend on the converter, which is destroyed
    // here.
    return {rules ? html.substr(rules, html.find("</style>") - rules) : std::string(), html.substr(pre)};
}

TEST(HighlightDocument, ReplacesEveryBlockAndKeepsEveryOtherByte)
{
    // The document is built from named pieces so that the expected result can repeat the same
    // variables around the new listings. The CR LF line ends and the entity in the title must come
    // through untouched. The head piece stops right before "</head>", where the rules are to go.
    const std::string head = "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\">\r\n<title>T &amp; U</title>\r\n";
    const std::string body = "</head>\r\n<body>\r\n<p>Gr\xC3\xBC\xC3\x9F" "e &lt;1&gt;</p>\r\n";
    const std::string first = "<pre><code class=\"language-pascal\">begin\r\n  x := &#39;&lt;&#39;;\r\nend.\r\n</code></pre>";
    // Two things that look like blocks but must stay: code in another language, and a Pascal pre
    // inside a comment.
    const std::string between = "\r\n<pre><code class=\"language-c\">int x;</code></pre>\r\n<!-- <pre class=pascal>x</pre> -->";
    const std::string second = "<pre class=\"delphi\" id=\"two\"><code>x</code></pre>";
    const std::string tail = "\r\n</body></html>\r\n";
    const std::string html = head + body + first + between + second + tail;

    const auto lister = Lister();
    const documents::HighlightedDocument result = HighlightDocument(html, *lister);
    EXPECT_EQ(result.blocks, 2);
    EXPECT_TRUE(result.notes.empty());

    TOutputOptions options = Options();
    // A block without an id is named after its position, the first being "block1", and one with an
    // id after that id. Either is followed by '-' to form the prefix for ids within the listing.
    options.IdPrefix = "block1-";
    // The source block has CR LF and entities, but the engine is to receive decoded text with bare
    // line feeds, so that is what the expected listing is made from.
    const auto [rules, listing1] = Fragment("begin\n  x := '<';\nend.\n", options);
    options.IdPrefix = "two-";
    // The rules of the second fragment are dropped: both blocks share the one style element in the
    // head.
    const std::string listing2 = Fragment("x", options).second;
    EXPECT_EQ(result.rules, rules);
    // substr(4) cuts "<pre" off the engine's listing so that the block's own id can be put in as
    // the first attribute, before those the engine writes.
    EXPECT_EQ(result.html, head + "<style>\n" + rules + "</style>\n" + body + listing1 + between + "<pre id=\"two\"" +
                               listing2.substr(4) + tail);
}

TEST(HighlightDocument, PutsTheRulesBeforeTheFirstBlockWithoutAHeadEnd)
{
    const auto lister = Lister();
    const std::string html = "<h1>x</h1>\n<pre class=pascal>a</pre><pre class=pascal>b</pre>";
    const documents::HighlightedDocument result = HighlightDocument(html, *lister);
    ASSERT_EQ(result.blocks, 2);
    // With no "</head>" to go by, the rules stand directly before the first block, after
    // everything that precedes it.
    EXPECT_TRUE(result.html.starts_with("<h1>x</h1>\n<style>\n" + result.rules + "</style>\n<pre class=\"tv ")) << result.html;
    // The heading and its line feed take 11 bytes, so the expected <style> starts at offset 11. A
    // search from 20 passes it and would find only a second one before the second block.
    EXPECT_EQ(result.html.find("<style>", 20), std::string::npos);
}

TEST(HighlightDocument, LinksAStyleSheetInsteadWhenAskedTo)
{
    const auto lister = Lister();
    // The third argument is the sheet's address. It replaces the style element at the same place
    // before "</head>", and its '&' has to be escaped as in any attribute.
    const documents::HighlightedDocument result =
        HighlightDocument("<head></head><pre class=pascal>a</pre>", *lister, "css/a&b.css");
    EXPECT_TRUE(result.html.starts_with("<head><link rel=\"stylesheet\" href=\"css/a&amp;b.css\">\n</head><pre "))
        << result.html;
    EXPECT_EQ(result.html.find("<style>"), std::string::npos);
    // The sheet that documents share holds the rules of numbered lines too.
    const std::string shared = lister->SharedRules();
    // The rules are still returned when a sheet is linked. They are compared only up to the first
    // ".tv-l", the start of the line rules; if there is none, find gives npos and the whole text
    // is compared.
    EXPECT_TRUE(shared.starts_with(result.rules.substr(0, result.rules.find(".tv-l")))) << shared;
    EXPECT_NE(shared.find(".tv-g>.tv-l::before"), std::string::npos) << shared;
}

TEST(HighlightDocument, LeavesADocumentWithoutPascalBlocksAlone)
{
    const auto lister = Lister();
    // Not UTF-8, but nothing is to be read in it.
    const std::string html = "<head><meta charset=windows-1252></head><p>Gr\xFC\xDF" "e</p><pre>x</pre>";
    // The declared character set and the bytes FC DF would both be grounds for refusal, but they
    // are checked only when there is a block to read. The document comes back byte for byte, with
    // no rules.
    const documents::HighlightedDocument result = HighlightDocument(html, *lister);
    EXPECT_EQ(result.html, html);
    EXPECT_EQ(result.blocks, 0);
    EXPECT_EQ(result.rules, "");
}

TEST(HighlightDocument, RefusesBlocksInADocumentOfAnotherCharacterSet)
{
    const auto lister = Lister();
    // Turns the exception into its message, so that a refusal and its wording are tested by one
    // comparison. "no refusal" stands for a call that returned normally.
    const auto refusal = [&](const std::string& html) {
        try {
            HighlightDocument(html, *lister);
        } catch (const TessivoError& e) {
            return std::string(e.what());
        }
        return std::string("no refusal");
    };
    // The declaration alone is enough to refuse, even though every byte of this document is ASCII.
    EXPECT_EQ(refusal("<meta charset=\"windows-1252\"><pre class=pascal>x</pre>"),
              "The document declares the character set \"windows-1252\"; Pascal code blocks are read in UTF-8 "
              "documents only");
    // Nothing is declared here, so the bytes decide, and the message names the line of the
    // offending ones.
    EXPECT_EQ(refusal("<p>a</p>\n<p>Gr\xFC\xDF" "e</p><pre class=pascal>x</pre>"),
              "The document is not UTF-8 text (line 2); Pascal code blocks are read in UTF-8 documents only");
    // The spelling without a hyphen and in capitals is accepted as UTF-8 too.
    EXPECT_EQ(refusal("<meta charset=\"UTF8\"><pre class=pascal>x</pre>"), "no refusal");
}

TEST(HighlightDocument, KeepsAnAsciiDocumentWithoutACharacterSetAscii)
{
    // Inline output needs no rules here, so the whole document can be compared as one string.
    const auto lister = Lister(Options(TOutputFormat::Inline));
    const documents::HighlightedDocument ascii =
        HighlightDocument("<pre class=pascal>x := &eacute;&#x1F600;</pre>", *lister);
    // The input has no byte above 7F and declares nothing, so a reader might assume another
    // character set for it. The decoded characters are therefore written back as references:
    // U+00E9 as &#xe9; and U+1F600 as &#x1f600;.
    EXPECT_EQ(ascii.html, "<pre style=\"color:#000000;background:#ffffff\">x := &#xe9;&#x1f600;</pre>");
    // Declared UTF-8, the characters are written as they are.
    const documents::HighlightedDocument utf8 =
        HighlightDocument("<meta charset=utf-8><pre class=pascal>&eacute;</pre>", *lister);
    EXPECT_NE(utf8.html.find(">\xC3\xA9</pre>"), std::string::npos) << utf8.html;
}

TEST(HighlightDocument, NumbersTheLinesOfEachBlockUnderIdsOfItsOwn)
{
    TOutputOptions options = Options(TOutputFormat::Inline, true);
    // The caller's prefix comes first, then the block's name, then the line: "doc-" with "block1-"
    // and "L2" gives "doc-block1-L2".
    options.IdPrefix = "doc-";
    const auto lister = Lister(options);
    const documents::HighlightedDocument result =
        HighlightDocument("<pre class=pascal>a\nb</pre><pre class=pascal id=\"x y\">c</pre>"
                          "<pre class=pascal id=\"blk\">d</pre>", *lister);
    // The id "x y" holds a blank and is not used as a prefix, so the second block falls back to
    // its position and becomes "block2". The third has the usable id "blk" and takes that instead
    // of "block3".
    for (const char* id : {"doc-block1-L1", "doc-block1-L2", "doc-block2-L1", "doc-blk-L1"})
        EXPECT_NE(result.html.find(std::string("id=\"") + id + "\""), std::string::npos) << id << result.html;
    // The unusable id still stays on the pre itself, so links to it keep working.
    EXPECT_NE(result.html.find("<pre id=\"x y\" class=\"tv-s"), std::string::npos) << result.html;
    // Inline listings need rules only for their lines.
    EXPECT_NE(result.rules.find(".tv-l:target{"), std::string::npos);
    // Without line numbers inline output has no rules at all, and then no empty style element is
    // put into the head.
    EXPECT_EQ(HighlightDocument("<head></head><pre class=pascal>a</pre>", *Lister(Options(TOutputFormat::Inline))).html,
              "<head></head><pre style=\"color:#000000;background:#ffffff\">a</pre>");
}

// What no look at a block's own markup shows: an end tag in it that closes
// a form opened before it. The parse of the result does, and only that
// block stays as it was.
TEST(HighlightDocument, LeavesABlockWithoutWhichTheRestWouldReadOtherwise)
{
    const auto lister = Lister(Options(TOutputFormat::Inline));
    // The </form> inside the second block closes the form opened before it, so the <input> is
    // outside the form. With the block replaced that end tag would be gone and the <input> would
    // fall inside. The first block has no such effect and is still replaced.
    const std::string html = "<pre class=pascal>a</pre>\n<form>\n<pre class=pascal>x</form></pre><input>";
    const documents::HighlightedDocument result = HighlightDocument(html, *lister);
    // Only replaced blocks are counted, not those left with a note.
    EXPECT_EQ(result.blocks, 1);
    EXPECT_EQ(result.html, "<pre style=\"color:#000000;background:#ffffff\">a</pre>\n<form>\n<pre class=pascal>x</form>"
                           "</pre><input>");
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_EQ(result.notes[0].line, 3u);
    EXPECT_EQ(result.notes[0].text, "this Pascal block is left as it is: the document around it would read "
                                    "otherwise without its markup");
}

TEST(HighlightDocument, LeavesABlockTheEngineRefusesWithANote)
{
    const auto lister = Lister();
    // Decoded, the first block reads "<!DOCTYPE html>", which the engine refuses as HTML source.
    // The refusal must cost that block alone: the second is still highlighted.
    const std::string html = "<pre class=pascal>&lt;!DOCTYPE html&gt;</pre>\n<pre class=pascal>x</pre>";
    const documents::HighlightedDocument result = HighlightDocument(html, *lister);
    EXPECT_EQ(result.blocks, 1);
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_EQ(result.notes[0].line, 1u);
    // The engine's own message is passed on, with only the consequence for the block added.
    EXPECT_EQ(result.notes[0].text, std::string(HTMLSourceRefusal) + "; the block is left as it is");
    // The rules go before the first block that has them.
    EXPECT_TRUE(result.html.starts_with("<pre class=pascal>&lt;!DOCTYPE html&gt;</pre>\n<style>\n")) << result.html;
}

TEST(BlockLister, WritesTheHtml5FormatsOnly)
{
    // The exception has to come while the lister is being built, before it is given any document.
    for (TOutputFormat format : {TOutputFormat::Classic, TOutputFormat::Tokens}) {
        EXPECT_THROW(Lister(Options(format)), TessivoError);
    }
}

}  // namespace
