/*
 * Checks how the words of a command line, without the program's name, become a CliOptions value or
 * a UsageError with one exact message. Accepted lines are compared with a default CliOptions on
 * which a small function has set what the line should change, so a stray change to another
 * compared field shows as well. Refused lines are compared by the whole text of the exception.
 * Lists of marked lines and size limits have tests of their own, which call ParseLineList and
 * ParseSize directly. When a comparison fails, GoogleTest prints both values through PrintTo.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <vector>

#include "cli/options.h"

// GoogleTest finds this function through the namespace of its argument, so it stands at global
// scope and not in the unnamed namespace below, where that lookup would miss it and the value
// would be printed some other way. Symbols and search folders are shown as counts only: two values
// that differ just inside such a list print alike, and the case's name has to tell where to look.
void PrintTo(const CliOptions& o, std::ostream* os)
{
    *os << "{help=" << o.help << " scheme=" << o.scheme << " title=" << o.title << " header=" << o.header
        << " bodyStart=" << o.bodyStart << " bodyEnd=" << o.bodyEnd << " inputs=[";
    // A mark after each name, not between them, keeps an empty name visible: a.pas followed by an
    // empty one prints as a.pas and two semicolons.
    for (const auto& input : o.inputs)
        *os << input << ';';
    *os << "] output=" << o.output << " dir=" << o.outputDir << " jobs=" << o.jobs << " quiet=" << o.quiet
        << " format=" << FormatName(o.format) << " fragment=" << o.fragment << " lineNumbers=" << o.lineNumbers
        << " highlight=[";
    for (const auto& [first, last] : o.highlightLines)
        *os << first << '-' << last << ';';
    *os << "] stylesheet=" << o.stylesheet << " dark=" << o.darkScheme << " target="
        << (o.target ? o.target->Os + "-" + o.target->Cpu : "") << " defines=" << o.defines.size()
        << " undefines=" << o.undefines.size() << " unitPaths=" << o.unitPaths.size()
        << " includePaths=" << o.includePaths.size() << '}';
}

namespace {

CliOptions Parse(const std::vector<std::string_view>& args)
{
    return ParseOptions(args);
}

// Takes a plain function pointer, which a lambda converts to only if it captures nothing. Each
// case therefore starts from a fresh default and can depend on nothing but what its own lambda
// says.
CliOptions With(void (*change)(CliOptions&))
{
    CliOptions options;
    change(options);
    return options;
}

// The words are views and own no text. That holds here because they all point at string literals;
// a case built from a temporary string would leave them dangling.
struct ValidCase {
    const char* what;
    std::vector<std::string_view> args;
    CliOptions expected;
};

TEST(ParseOptions, AcceptsValidForms)
{
    // The expected value of each row is built while the table is, before the loop runs the parser
    // on any of them. Some rows hang on the order of the words: after a double dash even -o is an
    // input, and after --help an unknown option is no longer looked at.
    const ValidCase cases[] = {
        {"nothing: stdin to stdout", {}, CliOptions{}},
        {"dash input", {"-"}, With([](CliOptions& o) { o.inputs = {"-"}; })},
        {"file to file", {"a.pas", "-o", "a.html"}, With([](CliOptions& o) {
             o.inputs = {"a.pas"};
             o.output = "a.html";
         })},
        {"dash output", {"a.pas", "-o", "-"}, With([](CliOptions& o) {
             o.inputs = {"a.pas"};
             // A dash is kept as the name itself; it is not turned into an empty output here.
             o.output = "-";
         })},
        {"scheme name kept as typed", {"--scheme", "OCEAN"}, With([](CliOptions& o) { o.scheme = "OCEAN"; })},
        {"page texts, = form, empty value",
         {"--title=T", "--header", "<meta>", "--body-start", "S=1", "--body-end=", "a.pas"},
         With([](CliOptions& o) {
             // Both ways of giving a value are mixed: --title=T in one word, --header and its text
             // in two. The word S=1 is a value of its own, so its equals sign divides nothing.
             // --body-end= gives an empty text, which equals the default and therefore is not set
             // below.
             o.title = "T";
             o.header = "<meta>";
             o.bodyStart = "S=1";
             o.inputs = {"a.pas"};
         })},
        {"several inputs into a folder", {"a.pas", "-d", "out", "b.pp"}, With([](CliOptions& o) {
             // Inputs keep the order they were typed in, also when an option with its value stands
             // between them.
             o.inputs = {"a.pas", "b.pp"};
             o.outputDir = "out";
         })},
        {"one input into a folder", {"-d", "out", "a.pas"}, With([](CliOptions& o) {
             o.inputs = {"a.pas"};
             o.outputDir = "out";
         })},
        {"jobs and quiet, every spelling", {"-j", "3", "-q", "a.pas"}, With([](CliOptions& o) {
             o.jobs = 3;
             o.quiet = true;
             o.inputs = {"a.pas"};
         })},
        {"-jN", {"-j12"}, With([](CliOptions& o) { o.jobs = 12; })},
        {"--jobs N", {"--jobs", "1", "--quiet"}, With([](CliOptions& o) {
             o.jobs = 1;
             o.quiet = true;
         })},
        {"--jobs=N", {"--jobs=4096"}, With([](CliOptions& o) { o.jobs = 4096; })},
        {"a site made again", {"--rebuild", "--format", "css", "src", "-d", "site"}, With([](CliOptions& o) {
             // The table of refused lines has --rebuild once without a format and once without -d;
             // all the parts are present here.
             o.rebuild = true;
             o.format = TOutputFormat::Css;
             o.inputs = {"src"};
             o.outputDir = "site";
         })},
        {"-- makes the rest inputs", {"--", "-o"}, With([](CliOptions& o) { o.inputs = {"-o"}; })},
        {"help stops parsing", {"--help", "--bogus"}, With([](CliOptions& o) { o.help = true; })},
        {"format", {"--format", "inline"}, With([](CliOptions& o) { o.format = TOutputFormat::Inline; })},
        {"format in any case", {"--format=CSS"}, With([](CliOptions& o) { o.format = TOutputFormat::Css; })},
        {"classic fragment", {"--fragment", "--format=classic"}, With([](CliOptions& o) { o.fragment = true; })},
        {"code blocks, css by default", {"--code-blocks", "doc.html", "--dark-scheme", "twilight"},
         With([](CliOptions& o) {
             o.codeBlocks = true;
             // No --format is given, so --code-blocks itself has to turn the default Classic into
             // Css. That must happen before the dark scheme is checked, because --dark-scheme is
             // refused for every format but css.
             o.format = TOutputFormat::Css;
             o.darkScheme = "twilight";
             o.inputs = {"doc.html"};
         })},
        {"code blocks, inline and numbered", {"--code-blocks", "--format", "inline", "--line-numbers", "--id-prefix", "p"},
         With([](CliOptions& o) {
             o.codeBlocks = true;
             // A format that was asked for is kept: Css is only the choice for when there is none.
             o.format = TOutputFormat::Inline;
             o.lineNumbers = true;
             o.idPrefix = "p";
         })},
        {"every output option of css",
         {"--format=css", "--fragment", "--line-numbers", "--highlight-lines", "3,10-12,7",
          "--stylesheet", "s.css", "--dark-scheme", "Twilight", "a.pas"},
         With([](CliOptions& o) {
             o.format = TOutputFormat::Css;
             o.fragment = true;
             o.lineNumbers = true;
             // The list keeps the order typed and is not sorted or merged. A single number becomes
             // a range with equal ends, so 3,10-12,7 gives 3 to 3, 10 to 12 and 7 to 7.
             o.highlightLines = {{3, 3}, {10, 12}, {7, 7}};
             o.stylesheet = "s.css";
             // The name is matched without regard to case but stored as typed, as with OCEAN
             // above.
             o.darkScheme = "Twilight";
             o.inputs = {"a.pas"};
         })},
        {"marked lines without numbers", {"--format", "inline", "--highlight-lines=1-1"},
         With([](CliOptions& o) {
             o.format = TOutputFormat::Inline;
             // A range may begin and end on the same line; only one that runs backwards is
             // refused. Marking needs no --line-numbers.
             o.highlightLines = {{1, 1}};
         })},
        {"the modern reading by default", {"a.pas"}, With([](CliOptions& o) {
             o.inputs = {"a.pas"};
             // This looks at the default itself. The comparison in the loop could not notice a
             // changed default, since the parsed value and the expected one would both start from
             // it.
             EXPECT_EQ(o.reading, TReading::Modern);
         })},
        {"the classic reading, any case", {"--reading", "Classic"},
         With([](CliOptions& o) { o.reading = TReading::Classic; })},
        {"the modern reading named", {"--reading=modern"}, With([](CliOptions& o) { o.reading = TReading::Modern; })},
        {"the token stream, into a folder", {"--format", "tokens", "--reading", "classic", "-d", "out", "a.pas"},
         With([](CliOptions& o) {
             o.format = TOutputFormat::Tokens;
             // The reading applies to the token stream as well, while the options that belong to a
             // page are refused with that format.
             o.reading = TReading::Classic;
             o.outputDir = "out";
             o.inputs = {"a.pas"};
         })},
        {"an id prefix of every character it takes", {"--format", "css", "--id-prefix", "Ab9-_.:"},
         With([](CliOptions& o) {
             o.format = TOutputFormat::Css;
             // One of each kind that is allowed: a capital, a small letter, a digit and the four
             // marks.
             o.idPrefix = "Ab9-_.:";
         })},
        {"a site's links out", {"--format", "css", "-d", "site", "src", "--source-url",
                                "https://example.org/r/blob/main/{path}#L{line}", "--external-units", "../rtl"},
         With([](CliOptions& o) {
             o.format = TOutputFormat::Css;
             o.outputDir = "site";
             o.inputs = {"src"};
             // The placeholders stay in the stored text; nothing is put in their place while the
             // line is parsed.
             o.sourceUrl = "https://example.org/r/blob/main/{path}#L{line}";
             // The address gains a closing slash, so ../rtl is stored as ../rtl/ and a page's path
             // can be appended to it directly.
             o.externalUnits = "../rtl/";
         })},
        {"a font", {"--format=inline", "--font", "Fira Code, monospace 10pt"}, With([](CliOptions& o) {
             o.format = TOutputFormat::Inline;
             // The families and the size are one value with blanks and a comma in it, and arrive
             // here as one word.
             o.font = "Fira Code, monospace 10pt";
         })},
        {"short help", {"a.pas", "-h"}, With([](CliOptions& o) {
             // The input read before -h is still in the result, whereas the --help row above shows
             // that words after the option are left alone.
             o.help = true;
             o.inputs = {"a.pas"};
         })},
        {"a target, symbols and search folders, the repeatable ones repeated",
         {"--format", "css", "--target", "Win64-X86_64", "--define", "DEBUG", "--define=LEVEL:=3", "--undefine",
          "UNIX", "--undefine", "CPU64", "--include-path", "inc", "--include-path=more", "--unit-path", "units",
          "src", "-d", "site"},
         With([](CliOptions& o) {
             o.format = TOutputFormat::Css;
             // The word is divided into system and processor and put in small letters:
             // Win64-X86_64 becomes win64 and x86_64.
             o.target = TCompilerTarget{"win64", "x86_64"};
             // Giving a repeatable option again adds to its list, in the order typed, where other
             // options are refused the second time. A symbol's value stays joined to its name as
             // LEVEL:=3.
             o.defines = {"DEBUG", "LEVEL:=3"};
             o.undefines = {"UNIX", "CPU64"};
             o.includePaths = {"inc", "more"};
             o.unitPaths = {"units"};
             o.inputs = {"src"};
             o.outputDir = "site";
         })},
        {"an include folder for one page", {"--format", "inline", "--define", "X", "--include-path", "inc"},
         With([](CliOptions& o) {
             o.format = TOutputFormat::Inline;
             // Include folders work for a single page, so no -d is needed. Search folders for
             // units are refused without a site.
             o.defines = {"X"};
             o.includePaths = {"inc"};
         })},
    };
    for (const ValidCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Parse throws on a line it refuses, so a valid form that is turned down fails as an
        // uncaught exception, not as a difference between two values.
        EXPECT_EQ(Parse(c.args), c.expected);
    }
}

// Shared with the line list test, which uses only the first word and stores just the middle part
// of the message.
struct ErrorCase {
    std::vector<std::string_view> args;
    std::string_view message;
};

// The text has to match to the last character, because it is what the user reads after the
// program's name. Rewording a message means changing it here and, for some, in the process tests.
TEST(ParseOptions, RejectsBadCommandLinesWithOneLineReason)
{
    // Where a line breaks several rules, the row fixes which one is reported. A repeated option is
    // named by its second spelling, so -j2 followed by --jobs 3 blames --jobs. An unknown option
    // is named without its value: --bogus=1 is reported as --bogus. A word after -j is its value
    // even with a dash in front, hence the complaint about -1 as a number and not as an option.
    // Two documents with --code-blocks get the general message about several inputs, although the
    // hint to use -d would not help there.
    const ErrorCase cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\" (try --help)"},
        {{"--bogus=1"}, "unknown option \"--bogus\" (try --help)"},
        {{"-x", "a.pas"}, "unknown option \"-x\" (try --help)"},
        {{"a.pas", "-o"}, "-o needs a value"},
        {{"--title"}, "--title needs a value"},
        {{"-o", ""}, "-o needs a file name"},
        {{"a.pas", "-d", ""}, "-d needs a folder name"},
        {{"a.pas", "b.pas"}, "several input files need -d DIR"},
        {{"a.pas", "b.pas", "-o", "x.html"}, "several input files need -d DIR"},
        {{"a.pas", "-o", "x.html", "-d", "out"}, "-o and -d cannot be used together"},
        {{"-d", "out"}, "-d needs input files; standard input has no file name"},
        {{"a.pas", "-", "-d", "out"}, "-d cannot take \"-\": standard input has no file name"},
        {{"--title", "a", "--title=b"}, "--title given more than once"},
        {{"-o", "a", "-o", "b"}, "-o given more than once"},
        {{"-j"}, "-j needs a value"},
        {{"--jobs"}, "--jobs needs a value"},
        {{"-j", "0"}, "-j needs a number of files from 1 to 4096, not \"0\""},
        {{"-jx"}, "-j needs a number of files from 1 to 4096, not \"x\""},
        {{"--jobs=4097"}, "--jobs needs a number of files from 1 to 4096, not \"4097\""},
        {{"-j", "2a"}, "-j needs a number of files from 1 to 4096, not \"2a\""},
        {{"-j", "-1"}, "-j needs a number of files from 1 to 4096, not \"-1\""},
        {{"--jobs="}, "--jobs needs a number of files from 1 to 4096, not \"\""},
        {{"-j2", "--jobs", "3"}, "--jobs given more than once"},
        {{"--scheme", "nosuch"}, "unknown scheme \"nosuch\" (valid: builtin, default, classic, twilight, ocean, saved)"},
        {{"--scheme="}, "unknown scheme \"\" (valid: builtin, default, classic, twilight, ocean, saved)"},
        {{"--format", "html"}, "unknown format \"html\" (valid: classic, inline, css, tokens)"},
        {{"--format", "inlined"}, "unknown format \"inlined\" (valid: classic, inline, css, tokens)"},
        {{"--format"}, "--format needs a value"},
        {{"--reading", "new"}, "unknown reading \"new\" (valid: modern, classic)"},
        {{"--reading="}, "unknown reading \"\" (valid: modern, classic)"},
        {{"--reading"}, "--reading needs a value"},
        {{"--reading", "classic", "--reading", "modern"}, "--reading given more than once"},
        {{"--format", "tokens", "--fragment"}, "--fragment needs a page format, not --format tokens"},
        {{"--code-blocks", "--format", "classic"}, "--code-blocks needs --format inline or css (css when not given)"},
        {{"--code-blocks", "--format", "tokens"}, "--code-blocks needs --format inline or css (css when not given)"},
        {{"--code-blocks", "a.html", "-d", "out"},
         "--code-blocks writes one document, to -o FILE or standard output; not -d"},
        {{"--code-blocks", "a.html", "b.html"}, "several input files need -d DIR"},
        {{"--code-blocks", "--fragment"},
         "--fragment does not go with --code-blocks: the listings are fragments of the document"},
        {{"--code-blocks", "--title", "T"}, "--title does not go with --code-blocks: the document keeps its own texts"},
        {{"--code-blocks", "--highlight-lines", "2"},
         "--highlight-lines does not go with --code-blocks: it would mark the same lines in every block"},
        {{"--code-blocks", "--define", "DEBUG"},
         "--define does not go with --code-blocks: each block is a piece of code on its own"},
        {{"--code-blocks", "--format", "inline", "--stylesheet", "s.css"}, "--stylesheet needs --format css"},
        {{"--code-blocks", "--format", "inline", "--dark-scheme", "ocean"}, "--dark-scheme needs --format css"},
        {{"--format", "tokens", "--line-numbers"}, "--line-numbers needs --format inline or css"},
        {{"--format", "tokens", "--highlight-lines", "1"}, "--highlight-lines needs --format inline or css"},
        {{"--format", "tokens", "--stylesheet", "s.css"}, "--stylesheet needs --format css"},
        {{"--format", "tokens", "--title", "T"}, "--title needs a page format, not --format tokens"},
        {{"--body-end", "x", "--format", "tokens"}, "--body-end needs a page format, not --format tokens"},
        {{"--fragment=yes"}, "--fragment takes no value"},
        {{"--line-numbers", "--line-numbers", "--format=css"}, "--line-numbers given more than once"},
        {{"--line-numbers"}, "--line-numbers needs --format inline or css"},
        {{"--format", "classic", "--highlight-lines", "2"}, "--highlight-lines needs --format inline or css"},
        {{"--format", "inline", "--stylesheet", "s.css"}, "--stylesheet needs --format css"},
        {{"--format", "css", "--stylesheet="}, "--stylesheet needs a file name"},
        {{"--dark-scheme", "twilight"}, "--dark-scheme needs --format css"},
        {{"--id-prefix", "a-"}, "--id-prefix needs --format inline or css"},
        {{"--format=inline", "--id-prefix="},
         "--id-prefix \"\": an id prefix is letters, digits and - _ . : only, at least one of them"},
        {{"--format=inline", "--id-prefix", "a b"},
         "--id-prefix \"a b\": an id prefix is letters, digits and - _ . : only, at least one of them"},
        {{"--format=inline", "--id-prefix", "x\"><script>"},
         "--id-prefix \"x\"><script>\": an id prefix is letters, digits and - _ . : only, at least one of them"},
        {{"--font", "monospace"}, "--font needs --format inline or css"},
        {{"--rebuild", "src", "-d", "site"},
         "--rebuild needs a site: a folder among the inputs, --format inline or css, and -d DIR"},
        {{"--rebuild", "--format", "css", "a.pas"},
         "--rebuild needs a site: a folder among the inputs, --format inline or css, and -d DIR"},
        {{"--format=css", "--font", "x'}</style>"},
         "--font \"x'}</style>\": a font is families and a size such as \"DejaVu Sans Mono, monospace 10pt\" "
         "(a family of letters, digits, blanks and - _ . only)"},
        {{"--format", "css", "--dark-scheme", "night"},
         "unknown dark scheme \"night\" (valid: builtin, default, classic, twilight, ocean, saved)"},
        {{"--format", "css", "--source-url", "https://x/{path}", "a.pas"},
         "--source-url needs a site: a folder with -d DIR and --format inline or css"},
        {{"--external-units", "../rtl", "-d", "out", "src"},
         "--external-units needs a site: a folder with -d DIR and --format inline or css"},
        {{"--format", "css", "-d", "out", "src", "--source-url", "javascript:alert(1)//{path}"},
         "--source-url \"javascript:alert(1)//{path}\": the address of a page's source, which starts with https://, "
         "http:// or file:// and has no blanks, {path} standing for the page's path in the tree and {line} for a line"},
        {{"--format", "css", "-d", "out", "src", "--source-url", "https://x/a b/{path}"},
         "--source-url \"https://x/a b/{path}\": the address of a page's source, which starts with https://, "
         "http:// or file:// and has no blanks, {path} standing for the page's path in the tree and {line} for a line"},
        {{"--format", "css", "-d", "out", "src", "--source-url", "https://x/"},
         "--source-url \"https://x/\" has no {path}: every page would lead to one address"},
        {{"--format", "css", "-d", "out", "src", "--external-units", "JavaScript:alert(1)"},
         "--external-units \"JavaScript:alert(1)\": the address of another site made by this program, relative to "
         "this site's folder or starting with https://, http:// or file://, with no blanks"},
        {{"--format", "css", "--target", "linux"},
         "unknown target \"linux\" (Free Pascal 3.2.2's: linux-i386, linux-x86_64, linux-arm, linux-aarch64, "
         "win32-i386, win64-x86_64, darwin-i386, darwin-x86_64, darwin-arm, darwin-aarch64, freebsd-i386, "
         "freebsd-x86_64)"},
        {{"--format", "css", "--target", "linux-arm", "--target", "linux-i386"}, "--target given more than once"},
        {{"--format", "css", "--define", "2x"}, "--define \"2x\": a symbol is a name of letters, digits and _, perhaps with :=VALUE"},
        {{"--format", "css", "--define", ""}, "--define \"\": a symbol is a name of letters, digits and _, perhaps with :=VALUE"},
        {{"--format", "css", "--undefine", "A:=1"}, "--undefine \"A:=1\": a symbol is a name of letters, digits and _"},
        {{"--define", "DEBUG"}, "--define needs --format inline or css"},
        {{"--format", "tokens", "--target", "linux-i386"}, "--target needs --format inline or css"},
        {{"--format", "css", "--reading", "classic", "--undefine", "X"}, "--undefine needs the modern reading"},
        {{"--format", "css", "--include-path="}, "--include-path needs a folder"},
        {{"--format", "css", "--unit-path", "u", "a.pas"},
         "--unit-path needs a site: --format inline or css and -d DIR with a folder as input"},
        {{"--unit-path", "u", "src", "-d", "out"},
         "--unit-path needs a site: --format inline or css and -d DIR with a folder as input"},
    };
    for (const ErrorCase& c : cases) {
        // These cases have no name of their own, so the words joined by blanks serve as one in a
        // failure report.
        std::string joined;
        for (std::string_view arg : c.args)
            joined.append(arg).append(" ");
        SCOPED_TRACE(joined);
        try {
            // A line that is accepted goes on to the next statement and is reported there; the
            // loop then continues, so one run shows every row that fails. An exception of another
            // type is not caught here and fails the test as a whole.
            Parse(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string_view(e.what()), c.message);
        }
    }
}

TEST(ParseOptions, LineListsAreNumbersAndRangesFromOne)
{
    // Every message has the same frame: the option, the list in quotes, the reason from the table
    // and this hint. For 3, with a trailing comma the reason between the quoted list and the hint
    // is that an empty item is not a line number.
    const std::string_view hint = " (expected line numbers and ranges such as 3,10-12)";
    // The list is divided at commas first, so a comma at either end, or two together, leaves an
    // empty item, and that is what gets reported. An item is then divided at its first dash: 1-2-3
    // gives 1 and 2-3, and 2-3 is no number, while -4 gives an empty start. Blanks and plus signs
    // are not skipped. 99999999999 is all digits but does not fit an int.
    const ErrorCase cases[] = {
        {{""}, "\"\" is not a line number"},
        {{"3,"}, "\"\" is not a line number"},
        {{",3"}, "\"\" is not a line number"},
        {{"3,,4"}, "\"\" is not a line number"},
        {{"a"}, "\"a\" is not a line number"},
        {{"3 "}, "\"3 \" is not a line number"},
        {{"+3"}, "\"+3\" is not a line number"},
        {{"1-2-3"}, "\"2-3\" is not a line number"},
        {{"-4"}, "\"\" is not a line number"},
        {{"99999999999"}, "\"99999999999\" is not a line number"},
        {{"0"}, "lines count from 1"},
        {{"12-10"}, "the range 12-10 runs backwards"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.args[0]);
        try {
            ParseLineList(c.args[0]);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string_view(e.what()),
                "--highlight-lines \"" + std::string(c.args[0]) + "\": " + std::string(c.message) + std::string(hint));
        }
    }
    // The extra parentheses keep the comma between the two ints, and those in the braces, from
    // being taken as separators of the macro's arguments.
    EXPECT_EQ(ParseLineList("7"), (std::vector<std::pair<int, int>>{{7, 7}}));
    // 2147483647 is the largest 32-bit int and still has to be accepted.
    EXPECT_EQ(ParseLineList("1-1,2147483647"), (std::vector<std::pair<int, int>>{{1, 1}, {2147483647, 2147483647}}));
}

TEST(ParseOptions, SizesCountInBytesOrPowersOf1024)
{
    // Units go up by 1024 and may be written in either case, with or without B or iB: 64K is
    // 65536. The larger values are built in 64 bits because 2 shifted by 30 is 2147483648, one
    // more than a 32-bit int holds.
    const std::pair<std::string_view, std::uint64_t> good[] = {
        {"1", 1}, {"1048576", 1048576}, {"64K", 64 << 10}, {"64k", 64 << 10}, {"512M", 512u << 20},
        {"512MiB", 512u << 20}, {"2G", std::uint64_t{2} << 30}, {"2gb", std::uint64_t{2} << 30},
        {"3T", std::uint64_t{3} << 40}, {"100B", 100},
    };
    for (const auto& [text, bytes] : good)
        EXPECT_EQ(ParseSize(text), bytes) << text;
    // Zero is refused along with text that is no size. The last two concern overflow: twenty nines
    // are more than 64 bits can hold, and 16 times 2 to the power of 60 would be exactly 2 to the
    // power of 64, one past the largest value.
    for (std::string_view bad : {"", "0", "-1", "2X", "G", "1.5G", "2 G", "2GiBs", "99999999999999999999", "16E"}) {
        SCOPED_TRACE(bad);
        // Only the type of the exception is checked; the wording for 2X is compared in the process
        // tests.
        EXPECT_THROW(ParseSize(bad), UsageError);
    }
    // The option has to go through the same reading of units, so 1K arrives as 1024.
    EXPECT_EQ(ParseOptions(std::vector<std::string_view>{"--max-size=1K", "a.pas"}).maxSize, 1024u);
    // With no option the limit is 2 GiB, that is 2147483648 bytes.
    EXPECT_EQ(ParseOptions(std::vector<std::string_view>{"a.pas"}).maxSize, std::uint64_t{2} << 30);
}

}  // namespace
