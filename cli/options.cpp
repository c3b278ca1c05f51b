/*
 * Turns the argument list into a CliOptions, or throws UsageError with a message for the user.
 * ParseOptions walks the arguments once; a few options are handled by hand, the others through the
 * Options table, whose functions parse a value and store it, so a bad value is refused where it
 * stands. Rules that involve several options wait until the walk is over, since options may come
 * in any order. The names collected on the way then tell a given option from a default, and
 * CheckCodeBlocks and CheckCombination refuse what does not go together.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "schemes.h"

namespace {

// Below, beside the other parsers of values.
std::string ParseSourceUrl(std::string_view text);
// Both parsers are called by the Options table before their definitions, which stand in a later
// unnamed namespace. Unnamed namespaces at the same level of one source file are one and the same,
// so the definitions match these declarations.
std::string ParseExternalUnits(std::string_view text);

// Puts a text between quotes for a message; quotes inside the text are not escaped.
std::string Quoted(std::string_view text)
{
    // Appended, not added: GCC 12 warns of an overlap in "\"" + ... + "\"".
    std::string quoted;
    quoted.reserve(text.size() + 2);
    return quoted.append(1, '"').append(text).append(1, '"');
}

// ASCII case is ignored, as for scheme names.
TOutputFormat ParseFormat(std::string_view name)
{
    if (const std::optional<TOutputFormat> format = FormatByName(name))
        return *format;
    throw UsageError("unknown format " + Quoted(name) + " (valid: " + FormatNameList() + ")");
}

// Works as ParseFormat does: the lookup yields nothing for an unknown name, and the message takes
// its valid names from a function, so that no second list has to be kept here.
TReading ParseReading(std::string_view name)
{
    if (const std::optional<TReading> reading = ReadingByName(name))
        return *reading;
    throw UsageError("unknown reading " + Quoted(name) + " (valid: " + ReadingNameList() + ")");
}

// An id prefix goes into ids and into the addresses that lead to them: the
// characters an id and a fragment both take as they are.
std::string ParseIdPrefix(std::string_view text)
{
    if (!IsIdPrefix(text))
        throw UsageError("--id-prefix " + Quoted(text) +
                         ": an id prefix is letters, digits and - _ . : only, at least one of them");
    return std::string(text);
}

namespace {

// "https:" of "https://x", empty for a relative address.
std::string SchemeOf(std::string_view address)
{
    const std::size_t colon = address.find(':');
    const std::size_t end = address.find_first_of("/?#");
    if (colon == std::string_view::npos || colon == 0 || (end != std::string_view::npos && end < colon))
        return {};
    std::string scheme(address.substr(0, colon + 1));
    // Only A to Z are changed, whatever the locale, so that "HTTPS:" compares equal to "https:".
    for (char& c : scheme)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return scheme;
}

// A page's links take only addresses of the web or of files: a "javascript:"
// one would run whatever it holds.
bool IsWebAddress(std::string_view address)
{
    // A relative address gives an empty scheme and so fails here. A caller that also takes
    // relative ones has to test SchemeOf itself, as ParseExternalUnits does.
    const std::string scheme = SchemeOf(address);
    return scheme == "http:" || scheme == "https:" || scheme == "file:";
}

bool HasBlanks(std::string_view address)
{
    // Control characters such as tab and line feed count as blanks too. Without the cast, bytes
    // from 0x80 up would be negative where char is signed, and every non-ASCII address would be
    // refused.
    return std::any_of(address.begin(), address.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

}  // namespace

TCompilerTarget ParseTarget(std::string_view name)
{
    if (const std::optional<TCompilerTarget> target = CompilerTargetByName(name))
        return *target;
    throw UsageError("unknown target " + Quoted(name) + " (Free Pascal 3.2.2's: " + CompilerTargetNameList() + ")");
}

// A conditional symbol as fpc's -d and -u take it: a name, for -d perhaps
// with ":=" and a value.
std::string ParseSymbol(std::string_view option, std::string_view text, bool value)
{
    // Splits at the first ":=": "A:=1" gives the name "A". Without one, or when no value is
    // allowed, assign is npos and substr takes the whole text as the name, so that "--undefine
    // A:=1" fails on its colon.
    const std::size_t assign = value ? text.find(":=") : std::string_view::npos;
    const std::string_view name = text.substr(0, assign);
    // The test for emptiness comes first because name[0] needs a character; ":=1" ends there.
    const bool valid = !name.empty() && !(name[0] >= '0' && name[0] <= '9') &&
                       std::all_of(name.begin(), name.end(), [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
                       });
    if (!valid)
        throw UsageError(std::string(option) + " " + Quoted(text) + ": a symbol is a name of letters, digits and _" +
                         (value ? ", perhaps with :=VALUE" : ""));
    // The whole text is kept, value included; only the name before ":=" was checked.
    return std::string(text);
}

// Refuses only an empty text. Whether the folder exists is not looked at here.
std::string ParseFolder(std::string_view option, std::string_view text)
{
    if (text.empty())
        throw UsageError(std::string(option) + " needs a folder");
    return std::string(text);
}

std::string ParseFont(std::string_view text)
{
    // The parsed font serves only as a check; the option keeps the text as it was given.
    if (!ListingFontOf(text))
        throw UsageError("--font " + Quoted(text) +
                         ": a font is families and a size such as \"DejaVu Sans Mono, monospace 10pt\" "
                         "(a family of letters, digits, blanks and - _ . only)");
    return std::string(text);
}

// An option with a value, or (set == nullptr) a switch stored in flag; a
// repeatable one may be given again and again.
struct Option {
    std::string_view name;
    // Gets the value without the option's name, and may throw UsageError. An empty value reaches
    // it as well, since "--title=" counts as a value.
    void (*set)(CliOptions& options, std::string_view value);
    // Read only when set is null, so an entry without a function has to name a member here.
    bool CliOptions::*flag = nullptr;
    // Entries that set this append to a vector. For the others a second use is an error, so that
    // one value cannot silently replace another.
    bool repeatable = false;
};

// One entry for each option that ParseOptions does not handle by hand. The lambdas capture
// nothing, which lets them convert to plain function pointers and the table be constexpr. A new
// entry needs its line in UsageText as well, and a check in CheckCombination when it suits only
// some formats or outputs.
constexpr Option Options[] = {
    {"--scheme", [](CliOptions& o, std::string_view v) { o.scheme = v; }},
    {"--title", [](CliOptions& o, std::string_view v) { o.title = v; }},
    {"--header", [](CliOptions& o, std::string_view v) { o.header = v; }},
    {"--body-start", [](CliOptions& o, std::string_view v) { o.bodyStart = v; }},
    {"--body-end", [](CliOptions& o, std::string_view v) { o.bodyEnd = v; }},
    {"-o", [](CliOptions& o, std::string_view v) { o.output = v; }},
    {"-d", [](CliOptions& o, std::string_view v) { o.outputDir = v; }},
    {"--format", [](CliOptions& o, std::string_view v) { o.format = ParseFormat(v); }},
    {"--reading", [](CliOptions& o, std::string_view v) { o.reading = ParseReading(v); }},
    {"--highlight-lines", [](CliOptions& o, std::string_view v) { o.highlightLines = ParseLineList(v); }},
    {"--stylesheet", [](CliOptions& o, std::string_view v) { o.stylesheet = v; }},
    {"--dark-scheme", [](CliOptions& o, std::string_view v) { o.darkScheme = v; }},
    {"--max-size", [](CliOptions& o, std::string_view v) { o.maxSize = ParseSize(v); }},
    {"--id-prefix", [](CliOptions& o, std::string_view v) { o.idPrefix = ParseIdPrefix(v); }},
    {"--source-url", [](CliOptions& o, std::string_view v) { o.sourceUrl = ParseSourceUrl(v); }},
    {"--external-units", [](CliOptions& o, std::string_view v) { o.externalUnits = ParseExternalUnits(v); }},
    {"--font", [](CliOptions& o, std::string_view v) { o.font = ParseFont(v); }},
    {"--fragment", nullptr, &CliOptions::fragment},
    {"--line-numbers", nullptr, &CliOptions::lineNumbers},
    {"--target", [](CliOptions& o, std::string_view v) { o.target = ParseTarget(v); }},
    {"--define", [](CliOptions& o, std::string_view v) { o.defines.push_back(ParseSymbol("--define", v, true)); },
     nullptr, true},
    {"--undefine", [](CliOptions& o, std::string_view v) { o.undefines.push_back(ParseSymbol("--undefine", v, false)); },
     nullptr, true},
    {"--unit-path", [](CliOptions& o, std::string_view v) { o.unitPaths.push_back(ParseFolder("--unit-path", v)); },
     nullptr, true},
    {"--include-path",
     [](CliOptions& o, std::string_view v) { o.includePaths.push_back(ParseFolder("--include-path", v)); }, nullptr,
     true},
    {"--code-blocks", nullptr, &CliOptions::codeBlocks},
    {"--rebuild", nullptr, &CliOptions::rebuild},
};

// Matches the whole name only: an abbreviation such as "--frag" or a joined "-oFILE" finds
// nothing. The pointer leads into the static table, so it stays valid.
const Option* FindOption(std::string_view name)
{
    for (const Option& option : Options)
        if (option.name == name)
            return &option;
    return nullptr;
}

// A limit far above any machine's cores that keeps a typo from starting
// millions of threads.
constexpr unsigned MaxJobs = 4096;

unsigned ParseJobs(std::string_view name, std::string_view text)
{
    unsigned jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    // from_chars takes no leading blank or sign and stops at the first character that is no digit,
    // so "4x" converts to 4 but leaves end before the "x" and is refused. A number too large for
    // unsigned comes back as an error, not as a wrapped value.
    if (error != std::errc() || end != text.data() + text.size() || jobs < 1 || jobs > MaxJobs)
        throw UsageError(std::string(name) + " needs a number of files from 1 to " + std::to_string(MaxJobs) +
                         ", not " + Quoted(text));
    return jobs;
}

// The first option given of those that say how the sources compile, or "".
std::string_view CompilingOption(const CliOptions& options)
{
    // The tests run in this fixed order, not in that of the command line: with "--define A
    // --target win64-x86_64" the message names --target. The views returned are of literals, so
    // they outlive options.
    if (options.target)
        return "--target";
    if (!options.defines.empty())
        return "--define";
    if (!options.undefines.empty())
        return "--undefine";
    if (!options.includePaths.empty())
        return "--include-path";
    if (!options.unitPaths.empty())
        return "--unit-path";
    return {};
}

// Conditional compilation shows in the HTML5 pages of the modern reading;
// search paths are the cross-reference's, a site's.
void CheckConditionals(const CliOptions& options, bool html5, bool dirGiven)
{
    // Tested apart from the others because search paths ask for more: an HTML5 format and -d,
    // where the other compiling options need no -d.
    if (!options.unitPaths.empty() && !(html5 && dirGiven))
        throw UsageError("--unit-path needs a site: --format inline or css and -d DIR with a folder as input");
    const std::string_view given = CompilingOption(options);
    if (given.empty())
        return;
    // The format is tested before the reading, so a command line that breaks both rules is told of
    // the format first.
    if (!html5)
        throw UsageError(std::string(given) + " needs --format inline or css");
    if (options.reading != TReading::Modern)
        throw UsageError(std::string(given) + " needs the modern reading");
}

// Expects options as they are after the whole walk. The flags say whether an option was given,
// which the values alone cannot: an empty file name may be a mistake or just the default. pageText
// is the name of a page text option that was given, or empty. The first rule broken throws, so the
// order of the tests decides which message the user sees.
void CheckCombination(const CliOptions& options, bool outputGiven, bool dirGiven, bool stylesheetGiven,
                      bool darkGiven, std::string_view pageText)
{
    if (outputGiven && dirGiven)
        throw UsageError("-o and -d cannot be used together");
    if (dirGiven && options.outputDir.empty())
        throw UsageError("-d needs a folder name");
    if (outputGiven && options.output.empty())
        throw UsageError("-o needs a file name");
    // Without -d everything goes to a single output, so there is room for one input at most.
    if (!dirGiven && options.inputs.size() > 1)
        throw UsageError("several input files need -d DIR");
    if (dirGiven) {
        if (options.inputs.empty())
            throw UsageError("-d needs input files; standard input has no file name");
        // Under -d each page takes its name from its input, and standard input has none to give.
        for (const std::string& input : options.inputs)
            if (input == StdStreamName)
                throw UsageError("-d cannot take \"-\": standard input has no file name");
    }
    // A name that is no built-in scheme may still be a scheme file. Settled here, an unknown name
    // stops the run before any source is read.
    if (!FindScheme(options.scheme) && !IsSchemeFile(options.scheme))
        throw UsageError("unknown scheme " + Quoted(options.scheme) + " (valid: " + SchemeNameList() + ")");
    if (darkGiven && !FindScheme(options.darkScheme) && !IsSchemeFile(options.darkScheme))
        throw UsageError("unknown dark scheme " + Quoted(options.darkScheme) + " (valid: " + SchemeNameList() + ")");
    // Inline and Css are the two HTML5 formats; most of the tests below, and CheckConditionals,
    // rest on this.
    const bool html5 = options.format == TOutputFormat::Inline || options.format == TOutputFormat::Css;
    if (options.lineNumbers && !html5)
        throw UsageError("--line-numbers needs --format inline or css");
    if (!options.highlightLines.empty() && !html5)
        throw UsageError("--highlight-lines needs --format inline or css");
    if (!options.idPrefix.empty() && !html5)
        throw UsageError("--id-prefix needs --format inline or css");
    if (!options.font.empty() && !html5)
        throw UsageError("--font needs --format inline or css");
    // Asks for -d and an HTML5 format only; whether one of the inputs is a folder is not looked at
    // here.
    if (options.rebuild && (!dirGiven || !html5))
        throw UsageError("--rebuild needs a site: a folder among the inputs, --format inline or css, and -d DIR");
    // A token stream has no page around it, so the options that shape a page have nothing to act
    // on.
    const bool tokens = options.format == TOutputFormat::Tokens;
    if (tokens && options.fragment)
        throw UsageError("--fragment needs a page format, not --format tokens");
    if (tokens && !pageText.empty())
        throw UsageError(std::string(pageText) + " needs a page format, not --format tokens");
    if (stylesheetGiven && options.stylesheet.empty())
        throw UsageError("--stylesheet needs a file name");
    if (stylesheetGiven && options.format != TOutputFormat::Css)
        throw UsageError("--stylesheet needs --format css");
    if (darkGiven && options.format != TOutputFormat::Css)
        throw UsageError("--dark-scheme needs --format css");
    // Both options follow the same rule, so one loop serves them. The pairs hold pointers, which
    // spares copying the strings. An empty string means that the option was not given, because
    // both parsers refuse an empty value.
    for (const auto& [text, name] : {std::pair{&options.sourceUrl, "--source-url"},
                                     std::pair{&options.externalUnits, "--external-units"}})
        if (!text->empty() && (!html5 || !dirGiven))
            throw UsageError(std::string(name) + " needs a site: a folder with -d DIR and --format inline or css");
    CheckConditionals(options, html5, dirGiven);
}

// A document's code blocks become listings inside the document: fragments
// of an HTML5 format, with no page texts of their own and no line marks,
// which would mark the same lines in every block.
void CheckCodeBlocks(const CliOptions& options, bool dirGiven, std::string_view pageText)
{
    // Runs before CheckCombination, so a mistake in a --code-blocks command line gets a message
    // about that mode and not a general one. CheckCombination still applies afterwards and, as
    // there is no -d, refuses a second input.
    if (dirGiven)
        throw UsageError("--code-blocks writes one document, to -o FILE or standard output; not -d");
    // ParseOptions has already put Css in place of the default, so only a format the user asked
    // for can fail here.
    if (options.format != TOutputFormat::Inline && options.format != TOutputFormat::Css)
        throw UsageError("--code-blocks needs --format inline or css (css when not given)");
    if (options.fragment)
        throw UsageError("--fragment does not go with --code-blocks: the listings are fragments of the document");
    if (!pageText.empty())
        throw UsageError(std::string(pageText) + " does not go with --code-blocks: the document keeps its own texts");
    if (!options.highlightLines.empty())
        throw UsageError("--highlight-lines does not go with --code-blocks: it would mark the same lines in every block");
    // The include and unit paths are covered as well, since CompilingOption looks at all five
    // options.
    if (const std::string_view given = CompilingOption(options); !given.empty())
        throw UsageError(std::string(given) + " does not go with --code-blocks: each block is a piece of code on its own");
}

}  // namespace

// The arguments must come without the program's name, because the first one is already read as an
// option or an input. Throws UsageError at the first fault; a result that is returned has passed
// every check, unless help or version is set, which return early.
CliOptions ParseOptions(std::span<const std::string_view> args)
{
    CliOptions options;
    // Names from the Options table, in the order they were given. Repeats are found here, and
    // given() looks here after the walk.
    std::vector<std::string_view> seen;
    bool onlyInputs = false;
    bool jobsGiven = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // A lone "-" is an input, and so is an empty argument, as it does not start with "-".
        // Inputs may stand between options; after "--" even "-x.pas" is a file.
        if (onlyInputs || arg == StdStreamName || !arg.starts_with('-')) {
            options.inputs.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyInputs = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            // Returns at once: later arguments are not read and no combination is checked, so "-o
            // a -d b --help" still shows the help. An error in an earlier argument has already
            // been thrown.
            return options;
        }
        if (arg == "--version") {
            options.version = true;
            return options;
        }
        if (arg == "--quiet" || arg == "-q") {
            // Not entered in seen, so it may be repeated without harm.
            options.quiet = true;
            continue;
        }
        // -j N, -jN, --jobs N, --jobs=N
        if (arg.starts_with("-j") || arg == "--jobs" || arg.starts_with("--jobs=")) {
            // Tells the spellings apart: "-j4" is joined, "--jobs=4" has equals, and "-j 4" or
            // "--jobs 4" has neither and takes the next argument. The second character keeps
            // "--jobs" from passing as a joined form.
            const bool joined = arg.size() > 2 && arg[1] == 'j';
            const bool equals = arg.starts_with("--jobs=");
            const std::string_view name = arg.starts_with("--") ? "--jobs" : "-j";
            // Must come before args[++i] below, which would otherwise read past the end when the
            // option stands last.
            if (!joined && !equals && i + 1 >= args.size())
                throw UsageError(std::string(name) + " needs a value");
            if (jobsGiven)
                throw UsageError(std::string(name) + " given more than once");
            jobsGiven = true;
            // "--jobs=" is 7 characters long and "-j" is 2, hence the two offsets. An empty rest,
            // as in "--jobs=", is refused by ParseJobs. Only the last branch moves i on.
            options.jobs = ParseJobs(name, equals ? arg.substr(7) : joined ? arg.substr(2) : args[++i]);
            continue;
        }

        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Only long options take "=", so "-o=x" is looked up whole and is unknown. The split is at
        // the first "=": "--define=A:=1" gives the name "--define" and the value "A:=1".
        if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const Option* option = FindOption(name);
        if (!option)
            throw UsageError("unknown option " + Quoted(name) + " (try --help)");
        // An empty value counts as well: "--fragment=" is refused because value is set, though it
        // holds nothing.
        if (!option->set && value)
            throw UsageError(std::string(name) + " takes no value");
        if (option->set && !value) {
            if (i + 1 >= args.size())
                throw UsageError(std::string(name) + " needs a value");
            // The next argument is taken whatever it looks like, so "--title --help" makes
            // "--help" the title and "-o -" names standard output.
            value = args[++i];
        }
        // Comes before the value is parsed and stored, so a second use of an option that is not
        // repeatable is reported as such even when its value is wrong too.
        for (std::string_view earlier : seen)
            if (earlier == option->name && !option->repeatable)
                throw UsageError(std::string(name) + " given more than once");
        seen.push_back(option->name);
        if (option->set)
            option->set(options, *value);
        else
            options.*(option->flag) = true;
    }

    // Goes by the name and not by the value, so "--stylesheet=" counts as given and
    // CheckCombination can ask for a file name.
    auto given = [&](std::string_view name) {
        for (std::string_view earlier : seen)
            if (earlier == name)
                return true;
        return false;
    };
    std::string_view pageText;
    // Keeps the first of these names that was given, in the order of this list. One is enough, as
    // it is only used to name the option in a message.
    for (std::string_view name : {"--title", "--header", "--body-start", "--body-end"})
        if (pageText.empty() && given(name))
            pageText = name;
    if (options.codeBlocks) {
        // Set only after the walk, since --format may come after --code-blocks, and before both
        // checks, which would refuse the usual default of classic here.
        if (!given("--format"))
            options.format = TOutputFormat::Css;
        CheckCodeBlocks(options, given("-d"), pageText);
    }
    CheckCombination(options, given("-o"), given("-d"), given("--stylesheet"), given("--dark-scheme"), pageText);
    return options;
}

namespace {

// --source-url's template: an http, https or file address with {path} in it.
// --external-units: a site's address, relative or http, https or file. Each
// as given, the latter ending in "/". Throw UsageError.
std::string ParseSourceUrl(std::string_view text)
{
    // A relative address fails here too, as it has no scheme.
    if (!IsWebAddress(text) || HasBlanks(text))
        throw UsageError("--source-url " + Quoted(text) +
                         ": the address of a page's source, which starts with https://, http:// or file:// and has "
                         "no blanks, {path} standing for the page's path in the tree and {line} for a line");
    // {line} may be missing: the address then leads to the file and not to a line in it.
    if (text.find("{path}") == std::string_view::npos)
        throw UsageError("--source-url " + Quoted(text) + " has no {path}: every page would lead to one address");
    return std::string(text);
}

std::string ParseExternalUnits(std::string_view text)
{
    // An address without a scheme passes as relative, and one with a scheme has to be http, https
    // or file. "../rtl" is taken, while "mailto:x" is refused.
    if (text.empty() || HasBlanks(text) || (!SchemeOf(text).empty() && !IsWebAddress(text)))
        throw UsageError("--external-units " + Quoted(text) +
                         ": the address of another site made by this program, relative to this site's folder or "
                         "starting with https://, http:// or file://, with no blanks");
    std::string address(text);
    // With the slash in place a page's path can simply be appended: "../rtl" becomes "../rtl/",
    // and "../rtl/" stays as it is. back() needs a character, which the test for an empty text
    // above makes sure of.
    if (address.back() != '/')
        address += '/';
    return address;
}

}  // namespace

// Reads a whole number and an optional unit that counts in 1024s, in either case: K, KB and KiB
// are the same. "512M" gives the value 512 and a shift of 20, which makes 536870912 bytes. Throws
// UsageError for anything else, zero included.
std::uint64_t ParseSize(std::string_view text)
{
    // Builds the error without throwing it, so that the places that find a malformed size share
    // one message.
    const auto fault = [text] {
        return UsageError("--max-size needs a size such as 2G, 512M or 1048576 (bytes), not " + Quoted(text));
    };
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number that does not fit in 64 bits ends here through error, before any unit is looked at.
    if (error != std::errc() || end == text.data() || value == 0)
        throw fault();
    // Whatever follows the digits is the unit, blanks included, so "2 G" is refused because its
    // first character is no letter of the list.
    std::string unit(end, text.data() + text.size());
    for (char& c : unit)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    int shift = 0;
    if (!unit.empty() && unit != "B") {
        static constexpr std::string_view Letters = "KMGTPE";
        const std::size_t letter = Letters.find(unit[0]);
        const std::string_view rest = std::string_view(unit).substr(1);
        // After the letter only "B" or "IB" may follow, in capitals by now. "GB" and "GiB" pass;
        // "GX" and "BB" do not.
        if (letter == std::string_view::npos || !(rest.empty() || rest == "B" || rest == "IB"))
            throw fault();
        // The place in Letters gives the power of 1024: K at 0 shifts by 10, G at 2 by 30, E at 5
        // by 60.
        shift = 10 * static_cast<int>(letter + 1);
    }
    // Tested before shifting, because bits pushed out at the top would be lost and leave a far
    // smaller limit. For E the largest value that fits is 15, so "15E" passes and "16E" is
    // refused.
    if (shift > 0 && value > (~std::uint64_t{0} >> shift))
        throw UsageError("--max-size " + Quoted(text) + " is too large");
    return value << shift;
}

std::vector<std::pair<int, int>> ParseLineList(std::string_view text)
{
    TLineListFault fault;
    // The fault is read only when no ranges come back; its kind then picks the wording below.
    if (auto ranges = LineRangesOf(text, &fault))
        return std::move(*ranges);
    std::string what;
    switch (fault.Kind) {
    case TLineListFault::TKind::NotANumber:
        what = Quoted(fault.Item) + " is not a line number";
        break;
    case TLineListFault::TKind::BelowOne:
        what = "lines count from 1";
        break;
    case TLineListFault::TKind::Backwards:
        what = "the range " + fault.Item + " runs backwards";
        break;
    }
    throw UsageError("--highlight-lines " + Quoted(text) + ": " + what +
                     " (expected line numbers and ranges such as 3,10-12)");
}

// Built at each call because the scheme names are put in from SchemeNameList. The formats,
// readings, targets and defaults are written out by hand, so a change to one of them, or to the
// Options table, has to be made in this text too.
std::string UsageText()
{
    // Neighbouring literals are joined by the compiler, so the whole text is just two literals
    // around the list of schemes. Each line needs its own "\n", and columns are kept with blanks.
    return "Usage: tessivohtml-cli [OPTION]... [INPUT...] [-o OUTPUT | -d DIR]\n"
           "Turns Object Pascal source into one syntax-highlighted HTML page.\n"
           "\n"
           "  INPUT              source file; absent or \"-\": standard input\n"
           "  -o OUTPUT          write the page to OUTPUT; absent or \"-\": standard output\n"
           "  -d DIR             write each INPUT to DIR/<file name>.html (.tokens for\n"
           "                     the token stream; needed for several inputs; DIR is\n"
           "                     created when missing). A folder as INPUT: every source\n"
           "                     under it (.pas .pp .p .inc .dpr .dpk .lpr, any case)\n"
           "                     goes to the same place under DIR, and DIR/index.html\n"
           "                     links them all. With --format inline or css the pages\n"
           "                     make a site: numbered lines, an index in every folder,\n"
           "                     units, includes and declarations linked where they\n"
           "                     are used, and DIR/symbols.html\n"
           "  -j, --jobs N       convert N files at once (default: one per core)\n"
           "  -q, --quiet        no progress line on a terminal\n"
           "  --scheme NAME      colour scheme: " + SchemeNameList() + "\n"
           "                     (default: builtin), or a scheme file the desktop\n"
           "                     program exported (a path with a slash, or an\n"
           "                     existing file)\n"
           "  --title TEXT       page title; {path} and {name} stand for the page's path\n"
           "                     and file name (a site's default: its path in the tree)\n"
           "  --header TEXT      text placed just before </HEAD>\n"
           "  --body-start TEXT  text placed between <BODY> and the listing\n"
           "  --body-end TEXT    text placed between the listing and </BODY>\n"
           "  --reading READING  modern (default): Pascal as Free Pascal 3.2 and Delphi 12\n"
           "                     read it (directives, asm blocks, directive words reserved\n"
           "                     only where they act as directives); classic: the plain\n"
           "                     rules of old, every page as it always was\n"
           "  --format FORMAT    classic (default): the HTML 3.2 page with FONT tags;\n"
           "                     inline: HTML5, each span with a style attribute;\n"
           "                     css: HTML5, spans with tv-* classes and a <style>;\n"
           "                     tokens: no page, one line per token: its kind, a tab,\n"
           "                     its byte offset, a tab, its length in bytes\n"
           "  --fragment         only the listing (<PRE>...</PRE>, or the <pre> and the\n"
           "                     rules it needs), to paste into an existing page\n"
           "  --line-numbers     inline/css: every line gets id=\"L<n>\" and a number\n"
           "                     that is shown but never copied, selected or found\n"
           "  --highlight-lines LIST\n"
           "                     inline/css: mark lines, e.g. 3,10-12\n"
           "  --stylesheet FILE  css: write the rules to FILE (once) and link it from\n"
           "                     every page instead of a <style> in each\n"
           "  --dark-scheme NAME css: add the rules of scheme NAME (or scheme file) for\n"
           "                     readers whose desktop prefers a dark colour scheme\n"
           "  --id-prefix TEXT   inline/css: put TEXT before every id of the listing and\n"
           "                     every link to one, so that listings can share a page\n"
           "  --source-url TEMPLATE\n"
           "                     a site: link each page's header and line menu to its\n"
           "                     source in a repository, {path} standing for the page's\n"
           "                     path in the tree and {line} for the line, e.g.\n"
           "                     https://example.org/repo/blob/main/{path}#L{line}\n"
           "  --external-units URL\n"
           "                     a site: link the units it uses that are not in the tree\n"
           "                     to the site made by this program at URL (relative to\n"
           "                     this site's folder, or a web address), e.g. ../rtl/\n"
           "  --font FONT        inline/css: the listing's font families and size, e.g.\n"
           "                     \"DejaVu Sans Mono, monospace 10pt\" (pt, px, em, rem, %)\n"
           "  --code-blocks      INPUT is an HTML document: highlight its Pascal code\n"
           "                     blocks (<pre><code class=\"language-pascal\">, pandoc's\n"
           "                     <pre class=\"pascal\">; also delphi, objectpascal, fpc)\n"
           "                     and keep every other byte; css (the default here) or\n"
           "                     inline; the rules go into its head once\n"
           "  --max-size SIZE    refuse sources larger than SIZE (default 2G; K, M, G\n"
           "                     and T count in 1024s, plain numbers in bytes)\n"
           "  --rebuild          a site: make every file again; by default a site made\n"
           "                     by the same program and options is brought up to date,\n"
           "                     only what changes written and the pages of sources\n"
           "                     that are gone removed\n"
           "  --target OS-CPU    inline/css: read the source as Free Pascal 3.2.2 compiles\n"
           "                     it for this target (a site's default: linux-x86_64);\n"
           "                     code it does not compile is drawn dimmed. Targets:\n"
           "                     linux-i386, -x86_64, -arm, -aarch64; win32-i386;\n"
           "                     win64-x86_64; darwin-i386, -x86_64, -arm, -aarch64;\n"
           "                     freebsd-i386, -x86_64\n"
           "  --define NAME      inline/css: define NAME (or NAME:=VALUE) after the\n"
           "                     target's symbols, as fpc -d does; repeatable\n"
           "  --undefine NAME    inline/css: undefine NAME after the defines (fpc -u);\n"
           "                     repeatable\n"
           "  --unit-path DIR    a site: look for the units a uses clause names in DIR\n"
           "                     (a folder of the tree, as a path) after the using\n"
           "                     file's folder, before the rest of the tree (fpc -Fu);\n"
           "                     repeatable, searched in the order given\n"
           "  --include-path DIR look for include files in DIR after the including\n"
           "                     file's folder (fpc -Fi); repeatable\n"
           "  -h, --help         show this help\n"
           "  --version          show the program's version\n"
           "  --                 every later argument is an input file\n"
           "\n"
           "The page texts are written verbatim, without HTML escaping.\n"
           "\n"
           "Examples:\n"
           "  tessivohtml-cli unit.pas -o unit.html\n"
           "  tessivohtml-cli --format inline --fragment --line-numbers < unit.pas\n"
           "  tessivohtml-cli --format css --stylesheet site/listing.css --dark-scheme twilight \\\n"
           "                  -d site src/*.pas\n"
           "  tessivohtml-cli --reading classic old.pas -o old.html\n"
           "  tessivohtml-cli --format css --dark-scheme twilight -d site src\n"           "  tessivohtml-cli --code-blocks --dark-scheme twilight notes.html -o notes.hl.html\n"
           "\n"
           "The listing of  if 'a'  in each format (--fragment; css adds its <style>):\n"
           "  classic  <PRE><B>if </B><FONT COLOR=\"Blue\">'a'</FONT></PRE>\n"
           "  inline   <pre style=\"color:#000000;background:#ffffff\"><span style=\"font-weight:bold\">if </span>\n"
           "           <span style=\"color:#0000ff\">'a'</span></pre>\n"
           "  css      <pre class=\"tv\"><span class=\"tv-k\">if </span><span class=\"tv-s\">'a'</span></pre>\n"
           "\n"
           "The token stream of  if x{$R+}  (--format tokens; kinds: whitespace comment\n"
           "directive reserved identifier symbol string number assembler):\n"
           "  reserved\t0\t2\n"
           "  whitespace\t2\t1\n"
           "  identifier\t3\t1\n"
           "  directive\t4\t5\n"
           "\n"
           "Exit status: 0 success, 1 a conversion failed, 2 usage error.\n";
}
