// Token rules of the scanner, read back through the token scheme of probe.h:
// "res[if] id[x]" is a reserved word, a blank and an identifier; com, str,
// num and sym are comments, strings, numbers and symbols; bytes outside any
// label went out as whitespace.
#include "converter/bytescan.h"
#include "converter/lexicon.h"
#include "probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

using namespace std::string_literals;
using probe::RecordProgress;
using probe::Scan;

namespace {

// The expected text is in the probe's notation and after escaping, so a > in source stands as &gt;
// in tokens.
struct TokenRow {
    std::string source;
    std::string tokens;
};

// Uses EXPECT rather than ASSERT, so one failing row does not hide the rows after it. The trace
// prints the source through PrintToString, which shows control bytes as escapes, so a row made of
// blanks can still be recognised in the log.
void CheckTokens(const std::vector<TokenRow>& rows)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.source));
        EXPECT_EQ(Scan(row.source), row.tokens);
    }
}

TEST(Tokens, ALineOfEveryCommonToken)
{
    CheckTokens({{"if Count > $1F then {done}\r\n", "res[if] id[Count] sym[&gt;] num[$1F] res[then] com[{done}]\r\n"}});
}

// The token is the sign and the decimal digits directly behind it, possibly none. In #$0D the sign
// ends at once and $0D becomes a number of its own, and a second sign starts a second token even
// with nothing in between.
TEST(Tokens, NumberSignTakesDecimalDigitsOnly)
{
    CheckTokens({
        {"#13#10", "str[#13]str[#10]"},
        {"#$0D", "str[#]num[$0D]"},
        {"#", "str[#]"},
        {"#65a", "str[#65]id[a]"},
        {"# 1", "str[#] num[1]"},
        {"'a'#13'b'", "str['a']str[#13]str['b']"},
    });
}

// A doubled apostrophe is not joined into one literal: 'it''s' closes after it, and the next
// apostrophe opens 's'. Line breaks do not end a string, and one without a closing apostrophe runs
// to the end of the text.
TEST(Tokens, StringsEndAtTheNextApostrophe)
{
    CheckTokens({
        {"'abc'", "str['abc']"},
        {"'", "str[']"},
        {"''", "str['']"},
        {"'it''s'", "str['it']str['s']"},
        {"''''", "str['']str['']"},
        {"'abc", "str['abc]"},
        {"'a\r\nb' x", "str['a\r\nb'] id[x]"},
        {"'{x}' y", "str['{x}'] id[y]"},
        {"'//x' y", "str['//x'] id[y]"},
        {"x'a'", "id[x]str['a']"},
    });
}

// What stands before the slashes decides. An identifier ends at a slash, so x//y opens a comment,
// but a symbol run that has already begun takes slashes in, so ;//c gives the symbol ;// and the
// identifier c.
TEST(Tokens, LineComments)
{
    CheckTokens({
        {"// c\r\nx", "com[// c]\r\nid[x]"},
        {"// c", "com[// c]"},
        {"//", "com[//]"},
        {"//\r", "com[//]\r"},
        {"///x", "com[///x]"},
        {"//{x", "com[//{x]"},
        {"x//y", "id[x]com[//y]"},
        {"//a\r\n//b", "com[//a]\r\ncom[//b]"},
        {";//c", "sym[;//]id[c]"},
        // A slash that opens no comment is a whitespace byte, not a symbol.
        {"a/b", "id[a]/id[b]"},
        {"/", "/"},
        {"x /", "id[x] /"},
        {"/ /", "/ /"},
        {"/*x*/", "/sym[*]id[x]sym[*/]"},
    });
}

// The byte that ends the comment stays outside the token and goes out as whitespace, so the line
// break keeps its exact form in the output.
TEST(Tokens, LineCommentsEndAtCrOrLf)
{
    CheckTokens({
        {"//a\nb", "com[//a]\nid[b]"},
        {"//a\r\nb", "com[//a]\r\nid[b]"},
        {"//a\rb", "com[//a]\rid[b]"},
        {"//\n", "com[//]\n"},
        {"//a\n\rb", "com[//a]\n\rid[b]"},
        {"x // y\n{z}", "id[x] com[// y]\ncom[{z}]"},
    });
}

// Braces do not nest: the first closing brace ends the comment, which leaves c} of {a{b}c} to be
// scanned as an identifier and a symbol. An opening brace inside a running symbol run, as in ;{c},
// opens no comment.
TEST(Tokens, BraceComments)
{
    CheckTokens({
        {"{c}", "com[{c}]"},
        {"{}", "com[{}]"},
        {"{", "com[{]"},
        {"{abc", "com[{abc]"},
        {"{a{b}c}", "com[{a{b}]id[c]sym[}]"},
        {"{a\r\nb} x", "com[{a\r\nb}] id[x]"},
        {"{$R *.res}", "com[{$R *.res}]"},
        {"{(*x*)}y", "com[{(*x*)}]id[y]"},
        {"x{c}", "id[x]com[{c}]"},
        {"}", "sym[}]"},
        {";{c}", "sym[;{]id[c]sym[}]"},
    });
}

// The star of the opener cannot also serve the closer, so (*) is still open and takes the rest of
// the text. Only a star and parenthesis close this kind, a brace does not. As with the other
// comments, the opener counts only where a token starts: after := or a first parenthesis it is
// swallowed by the symbol run.
TEST(Tokens, ParenStarComments)
{
    CheckTokens({
        {"(*c*)", "com[(*c*)]"},
        {"(**)", "com[(**)]"},
        {"(*)", "com[(*)]"},
        {"(*) x", "com[(*) x]"},
        {"(*", "com[(*]"},
        {"x(*", "id[x]com[(*]"},
        {"(*a*)*)", "com[(*a*)]sym[*)]"},
        {"(*a\r\nb*) c", "com[(*a\r\nb*)] id[c]"},
        {"(*a{b*)}", "com[(*a{b*)]sym[}]"},
        {"*)", "sym[*)]"},
        {"(", "sym[(]"},
        {"(a)", "sym[(]id[a]sym[)]"},
        {":=(*c*)", "sym[:=(*]id[c]sym[*)]"},
        {"((*x*)", "sym[((*]id[x]sym[*)]"},
    });
}

// Case is ignored for the lookup but kept in the output. The lookup knows no context, so Name is
// reserved even after a dot. A word ends at a byte of 0x80 or above, and a word cannot begin with
// a digit, which is why 1234H splits into a number and an identifier.
TEST(Tokens, Words)
{
    // The literals with \xE9 are cut in two because a hex escape takes every hex digit that
    // follows; written in one piece, c and d would become part of the escape.
    CheckTokens({
        {"begin BEGIN Begin bEgIn", "res[begin] res[BEGIN] res[Begin] res[bEgIn]"},
        {"Name Index Read Write", "res[Name] res[Index] res[Read] res[Write]"},
        {"writeln Count _x x1_y", "id[writeln] id[Count] id[_x] id[x1_y]"},
        {"ends en beginend", "id[ends] id[en] id[beginend]"},
        {"ab\xE9"s + "cd", "id[ab]\xE9"s + "id[cd]"},
        {"x\x80", "id[x]\x80"},
        {"end.", "res[end]sym[.]"},
        {"Self.Name", "id[Self]sym[.]res[Name]"},
        {"a1.5", "id[a1]sym[.]num[5]"},
        {"asm mov eax, 1234H end", "res[asm] id[mov] id[eax]sym[,] num[1234]id[H] res[end]"},
    });
}

// A second copy of the scanner's table, in the same order, because the Tables test compares the
// two index by index. A word added to or moved in ReservedWords has to be added or moved here as
// well, and the counts of 99 adjusted.
const char* const AllReservedWords[] = {
    "and", "exports", "mod", "shr", "array", "file", "nil", "string", "as", "finalization",
    "not", "stringresource", "asm", "finally", "object", "then", "begin", "for", "of", "threadvar",
    "case", "function", "or", "to", "class", "goto", "out", "try", "const", "if",
    "packed", "type", "constructor", "implementation", "procedure", "unit", "destructor", "in", "program", "until",
    "dispinterface", "inherited", "property", "uses", "div", "initialization", "raise", "var", "do", "inline",
    "record", "while", "downto", "interface", "repeat", "with", "else", "is", "resourcestring", "xor",
    "end", "label", "set", "except", "library", "shl", "absolute", "external", "pascal", "safecall",
    "abstract", "far", "private", "stdcall", "assembler", "forward", "protected", "stored", "automated", "index",
    "public", "virtual", "cdecl", "message", "published", "write", "default", "name", "read", "writeonly",
    "dispid", "near", "readonly", "dynamic", "nodefault", "register", "export", "override", "resident",
};

TEST(Tokens, EveryReservedWordInAnyCase)
{
    ASSERT_EQ(std::size(AllReservedWords), 99u);
    for (const std::string word : AllReservedWords) {
        std::string upper = word;
        // The cast below keeps the argument of std::toupper in the range it accepts, also where
        // char is signed.
        for (auto& ch : upper)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        CheckTokens({{word, "res[" + word + "]"}, {upper, "res[" + upper + "]"}});
    }
}

// Words, comments and runs with at least 32 more bytes behind them, where the
// scanner reads whole blocks ahead instead of single bytes.
TEST(Tokens, TheSameWithTextBehind)
{
    // Blanks carry no label, so the same 40 bytes can be appended to the source and to the
    // expected text.
    const std::string behind(40, ' ');
    std::vector<TokenRow> rows;
    for (const std::string word : AllReservedWords) {
        std::string upper = word;
        for (auto& ch : upper)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        rows.push_back({word + ";" + behind, "res[" + word + "]sym[;]" + behind});
        rows.push_back({upper + " x" + behind, "res[" + upper + "] id[x]" + behind});
    }
    // Near misses of the table: words cut short, words with one or more characters too many, and
    // two reserved words' parts in the wrong order or run together with an x.
    for (const std::string word : {"beginx", "xbegin", "stringresources", "resourcestrings", "in_", "in1", "i",
             "_", "en", "ends", "e", "absolut", "absolutely", "implementations", "ab\x01"}) {
        // For words without the \x01 byte find returns npos, so name is the whole word and the
        // remainder added below is empty. For the last word name is ab, and the control byte is
        // expected behind the label.
        const std::string name = word.substr(0, word.find('\x01'));
        rows.push_back({word + behind, "id[" + name + "]" + word.substr(name.size()) + behind});
    }
    // Lengths from 1 to 40 put the end of a token before, on and behind the edge of a 32-byte
    // block.
    for (std::size_t n = 1; n <= 40; ++n) {
        const std::string name(n, n % 2 ? 'a' : 'Z');
        rows.push_back({name + " " + name + "_9;" + behind, "id[" + name + "] id[" + name + "_9]sym[;]" + behind});
        rows.push_back({"x" + std::string(n, '\t') + "\x80y" + behind, "id[x]" + std::string(n, '\t') + "\x80id[y]" + behind});
        // The two fillers always add up to 39 bytes, so the special byte between them walks
        // through every place of a 40-byte body: first at n = 1, last at n = 40.
        const std::string before(n - 1, 'a');
        const std::string after(40 - n, 'b');
        rows.push_back({"{" + before + "<" + after + "}" + behind, "com[{" + before + "&lt;" + after + "}]" + behind});
        // A lone star must not end the comment. At n = 40 it stands directly before the closer,
        // giving **), and the search has to go on to the second star to find the end.
        rows.push_back({"(*" + before + "*" + after + "*)" + behind, "com[(*" + before + "*" + after + "*)]" + behind});
        rows.push_back({"//" + before + "\"" + after + "\r" + behind, "com[//" + before + "&quot;" + after + "]\r" + behind});
    }
    CheckTokens(rows);
}

// The block searches give the answers of the byte-by-byte ones, from every
// start, in every byte class, for every byte value.
TEST(Tokens, BlockSearchesAgreeWithByteSearches)
{
    std::string bytes;
    // 512 bytes: the values 0 to 255 rising, then 255 to 0 falling, so each value is met with its
    // neighbours in both orders.
    for (int round = 0; round < 2; ++round)
        for (int c = 0; c < 256; ++c)
            bytes += char(round ? 255 - c : c);
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    // The tag object is passed only so that its type can be deduced; its value is not used.
    const auto check = [&](auto classTag, const char* name) {
        using Class = decltype(classTag);
        SCOPED_TRACE(name);
        for (const char* p = begin; p < end; ++p) {
            const char* skip = p;
            while (skip < end && Class::Is(static_cast<unsigned char>(*skip)))
                ++skip;
            const char* find = p;
            while (find < end && !Class::Is(static_cast<unsigned char>(*find)))
                ++find;
            ASSERT_EQ(bytescan::SkipRun<Class>(p, end, end), skip) << p - begin;
            ASSERT_EQ(bytescan::FindFirst<Class>(p, end, end), find) << p - begin;
            // A stop before the end cuts the search, reads may go past it.
            const char* stop = p + (end - p) / 2;
            // Example for IdentBody at offset 123, the opening brace: the next match is the z at
            // offset 389, but stop is 123 + 389 / 2 = 317, so 317 is the answer. At the last
            // offset stop equals p, which covers the empty range.
            ASSERT_EQ(bytescan::SkipRun<Class>(p, stop, end), std::min(skip, stop)) << p - begin;
            ASSERT_EQ(bytescan::FindFirst<Class>(p, stop, end), std::min(find, stop)) << p - begin;
        }
    };
    check(bytescan::IdentBody{}, "identifier bodies");
    check(bytescan::Unclassed{}, "bytes that start no token");
    check(bytescan::Markup{}, "markup");
    check(bytescan::LineEnd{}, "line ends");
    check(bytescan::Blank{}, "blanks");
    check(bytescan::Ascii{}, "ASCII");
    // The comparison above takes Class::Is as its reference and so cannot show that Is itself is
    // wrong. This loop checks it for identifier bodies against an independent definition.
    for (int c = 0; c < 256; ++c) {
        const bool identBody = std::isalnum(c) || c == '_';
        EXPECT_EQ(bytescan::IdentBody::Is(static_cast<unsigned char>(c)), identBody) << c;
    }
}

// Besides ordinary names these are beginnings of table words, such as exp and expor, and table
// words with a letter added, such as exportss: only a full match counts.
TEST(Tokens, WordsOutsideTheTableAreIdentifiers)
{
    for (const std::string word : {"integer", "result", "self", "exit", "on", "at", "overload", "reintroduce",
             "implements", "contains", "requires", "package", "platform", "deprecated", "true", "false",
             "operator", "strict", "sealed", "helper", "static", "final", "varargs", "exp", "expor",
             "exportss", "strings", "resourcestrings", "a", "_"}) {
        CheckTokens({{word, "id[" + word + "]"}});
    }
}

// A decimal number takes digits and dots in any count, so 0..9 is one token, but no exponent and
// no sign. After $ come hex digits and further $ signs, and there a dot ends the token.
TEST(Tokens, Numbers)
{
    CheckTokens({
        {"123", "num[123]"},
        {"1.5E3", "num[1.5]id[E3]"},
        {"0..9", "num[0..9]"},
        {"1.2.3", "num[1.2.3]"},
        {"1.", "num[1.]"},
        {"$1F", "num[$1F]"},
        {"$ff", "num[$ff]"},
        {"$FF$FF", "num[$FF$FF]"},
        {"$", "num[$]"},
        {"$G", "num[$]id[G]"},
        {"$1g", "num[$1]id[g]"},
        {"$1.5", "num[$1]sym[.]num[5]"},
        {"12$F", "num[12]num[$F]"},
        {"1e", "num[1]id[e]"},
        {"-1", "sym[-]num[1]"},
        {".5", "sym[.]num[5]"},
    });
}

// These four bytes do not join a symbol run, not even with each other, so <= is two tokens and :=
// before < ends early.
TEST(Tokens, EscapedCharactersAreSymbolsOfTheirOwn)
{
    CheckTokens({
        {"a<b", "id[a]sym[&lt;]id[b]"},
        {"<>", "sym[&lt;]sym[&gt;]"},
        {"<=", "sym[&lt;]sym[=]"},
        {">=", "sym[&gt;]sym[=]"},
        {"&", "sym[&amp;]"},
        {"\"", "sym[&quot;]"},
        {"&&", "sym[&amp;]sym[&amp;]"},
        {":=<", "sym[:=]sym[&lt;]"},
        {"x<Html>", "id[x]sym[&lt;]id[Html]sym[&gt;]"},
    });
}

// The first row strings together the 24 symbol bytes in ASCII order. A slash belongs to a run here
// because it is not the run's first byte.
TEST(Tokens, SymbolRuns)
{
    CheckTokens({
        {"!%()*+,-./:;=?@[\\]^`{|}~", "sym[!%()*+,-./:;=?@[\\]^`{|}~]"},
        {"a:=b;", "id[a]sym[:=]id[b]sym[;]"},
        {"x.y", "id[x]sym[.]id[y]"},
        {";/", "sym[;/]"},
        {"+#1", "sym[+]str[#1]"},
        {"+'a'", "sym[+]str['a']"},
        {"+$1", "sym[+]num[$1]"},
        {"+_a", "sym[+]id[_a]"},
        {"+&", "sym[+]sym[&amp;]"},
    });
}

// The s suffix matters for the rows with a zero byte: a plain literal would be cut at that byte
// when turned into a std::string.
TEST(Tokens, OtherBytesAreWhitespace)
{
    CheckTokens({
        {" \t\r\n", " \t\r\n"},
        {"\x01\x1F\x7F", "\x01\x1F\x7F"},
        {"\x80\xFF", "\x80\xFF"},
        {"a\0b"s, "id[a]\0id[b]"s},
        {"\0"s, "\0"s},
    });
}

// The four markup characters inside comments and strings go out as entities,
// so a source cannot inject markup into the page; token boundaries stay.
TEST(Tokens, MarkupInsideCommentsAndStringsIsEscaped)
{
    CheckTokens({
        {"{a<b & \"c\">}", "com[{a&lt;b &amp; &quot;c&quot;&gt;}]"},
        {"{a>b}c", "com[{a&gt;b}]id[c]"},
        {"// x>y\r\nz", "com[// x&gt;y]\r\nid[z]"},
        {"(* <b> *)", "com[(* &lt;b&gt; *)]"},
        {"(*&", "com[(*&amp;]"},
        {"'<b>' x", "str['&lt;b&gt;'] id[x]"},
        {"'a&b", "str['a&amp;b]"},
        {"'\"'", "str['&quot;']"},
    });
    TTessivoHTML c;
    EXPECT_EQ(probe::ListingOf(c, "s := '<b>x</b>'; {a<b}"),
        "s := <FONT COLOR=\"Blue\">'&lt;b&gt;x&lt;/b&gt;'</FONT>; <FONT COLOR=\"Navy\"><I>{a&lt;b}</I></FONT>");
}

TEST(Helpers, Tables)
{
    // Has to be an ASSERT: the loop indexes AllReservedWords by the size of ReservedWords and
    // would read past the end if that table were longer.
    ASSERT_EQ(ReservedWords.size(), 99u);
    for (std::size_t i = 0; i < ReservedWords.size(); ++i)
        EXPECT_EQ(ReservedWords[i], AllReservedWords[i]) << i;
    EXPECT_TRUE(IsReservedWord("BeGiN"));
    EXPECT_FALSE(IsReservedWord("beginx"));
    EXPECT_FALSE(IsReservedWord(""));
    EXPECT_EQ(SymbolChars.size(), 24u);
    // ASCII has 32 punctuation marks; without the eight listed here 24 remain, the size checked
    // above.
    for (int ch = 0; ch < 256; ++ch) {
        const bool expected = ch >= 33 && ch <= 126 && !std::isalnum(ch)
            && std::string_view("\"#$&'<>_").find(char(ch)) == std::string_view::npos;
        EXPECT_EQ(SymbolChars.find(char(ch)) != std::string_view::npos, expected) << ch;
    }
    EXPECT_EQ(EscapedChars, "&<>\"");
}

// 1, then every whole percentage from 2 to 99 that some position 1..len-1
// of a text of len bytes reaches, once, then 100.
std::vector<int> ReportsByPosition(std::size_t len)
{
    // For a length of 0 or 1 the loop does not run, so the result is 1 and 100 and nothing is
    // divided by zero. For a length of 3 the positions 1 and 2 give 33 and 66, so the result is 1,
    // 33, 66, 100.
    std::vector<int> reports{1};
    for (std::size_t pos = 1; pos < len; ++pos) {
        const int percent = static_cast<int>(pos * 100 / len);
        if (percent >= 2 && percent != reports.back())
            reports.push_back(percent);
    }
    reports.push_back(100);
    return reports;
}

TEST(Progress, ReportsFollowThePositionWhateverTheTokens)
{
    std::vector<int> everyPercent;
    for (int percent = 1; percent <= 100; ++percent)
        everyPercent.push_back(percent);
    struct Row {
        const char* what;
        std::string source;
        std::vector<int> reports;
    };
    // The rows of 100,000 equal bytes are one long token or run, so they pass only if progress is
    // reported from inside it. Those full of < or & also show that positions count source bytes,
    // not the longer escaped output.
    const Row rows[] = {
        {"empty", "", {1, 100}},
        {"one byte", "x", {1, 100}},
        {"two bytes", "ab", {1, 50, 100}},
        {"no identifiers", "{c} 123 'x' ; // y", ReportsByPosition(18)},
        {"a line of every common token", "if Count > $1F then {done}\r\n", ReportsByPosition(28)},
        {"positions finer than percentages", "x" + std::string(199, ' '), everyPercent},
        {"one brace comment", "{" + std::string(100'000, '<') + "}", everyPercent},
        {"one unclosed parenthesis comment", "(*" + std::string(100'000, '*'), everyPercent},
        {"one line comment", "//" + std::string(100'000, '&') + "\r\nx", everyPercent},
        {"one string", "'" + std::string(100'000, 'q') + "'", everyPercent},
        {"one identifier", std::string(100'000, 'A'), everyPercent},
        {"one run of blanks", std::string(100'000, ' '), everyPercent},
        {"one run of symbols", std::string(100'000, '+'), everyPercent},
        {"one number", "$" + std::string(100'000, 'F'), everyPercent},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TTessivoHTML c;
        std::vector<int> reports;
        RecordProgress(c, reports);
        c.SetPlain(row.source);
        EXPECT_TRUE(c.Convert());
        EXPECT_EQ(reports, row.reports);
    }
}

TEST(Progress, PausesInsideTokensLeaveTheOutputAsItIs)
{
    // Every byte is a report position here, so tokens of every kind are paused
    // in at every byte; the page must be the one written without reports.
    const std::string source =
        "unit U; {a<b} (* c&d *) // e\"f\r\n'g''h' #13#10 $1F 1.5e3 x_1 begin <> & @^ \x80\xFF\t";
    // Below 100 bytes each step raises position * 100 / length by at least one, so no two
    // positions share a percentage.
    ASSERT_LT(source.size(), 100u);
    for (TOutputFormat format : {TOutputFormat::Classic, TOutputFormat::Inline, TOutputFormat::Css}) {
        SCOPED_TRACE(FormatName(format));
        TTessivoHTML quiet;
        TOutputOptions options;
        options.Format = format;
        options.LineNumbers = format != TOutputFormat::Classic;
        quiet.SetOutputOptions(options);
        quiet.SetPlain(source);
        ASSERT_TRUE(quiet.Convert());

        TTessivoHTML reporting;
        reporting.SetOutputOptions(options);
        std::vector<int> reports;
        RecordProgress(reporting, reports);
        reporting.SetPlain(source);
        ASSERT_TRUE(reporting.Convert());
        // Without this check the comparison of the pages could pass even if no pause had taken
        // place.
        EXPECT_EQ(reports, ReportsByPosition(source.size()));
        EXPECT_EQ(reporting.HTML(), quiet.HTML());
    }
}

// The comment begins at byte 6 and ten percent is reached near byte 4,000,000, so the stop arrives
// deep inside a single token.
TEST(Progress, AStopDuringAHugeCommentEndsTheRun)
{
    const std::string source = "begin {" + std::string(40'000'000, 'x') + "} end";
    TTessivoHTML c;
    c.SetPlain(source);
    std::vector<int> reports;
    c.SetOnProgress([&](TTessivoHTML& sender, int percent) {
        reports.push_back(percent);
        if (percent == 10)
            sender.Stop();
    });
    // A stopped run returns false, leaves no partial page, and sends a final report of 0 in place
    // of 100.
    EXPECT_FALSE(c.Convert());
    EXPECT_EQ(c.HTML(), "");
    EXPECT_EQ(reports, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));

    // Reports while the comment is scanned: strictly rising, then the end.
    reports.clear();
    // The same converter runs again without a new SetPlain: a stopped run keeps the source, and
    // the stop does not carry over to the next run.
    c.SetOnProgress([&](TTessivoHTML&, int percent) { reports.push_back(percent); });
    ASSERT_TRUE(c.Convert());
    EXPECT_EQ(reports.size(), 100u);
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_LT(reports[i - 1], reports[i]) << i;
}

TEST(Progress, TextsBeyondTwentyOneMegabytesConvert)
{
    // Positions beyond 21,474,836, where position * 100 leaves 32 bits.
    std::string source;
    source.reserve(22'000'001);
    for (int i = 0; i < 11'000'000; ++i)
        source += "a ";
    source += 'a';
    TTessivoHTML c;
    std::vector<int> reports;
    RecordProgress(c, reports);
    // The source is moved out here, so the size check below uses the literal 22,000,001:
    // 11,000,000 pairs of two bytes and the last a.
    c.SetPlain(std::move(source));
    ASSERT_TRUE(c.Convert());

    std::vector<int> expected;
    for (int percent = 1; percent <= 100; ++percent)
        expected.push_back(percent);
    EXPECT_EQ(reports, expected);
    // Identifiers and blanks get no markup in the default look, so the page is exactly the header,
    // the source bytes and the footer.
    EXPECT_EQ(c.HTML().size(), probe::Header().size() + 22'000'001 + probe::Footer().size());
}

}  // namespace
