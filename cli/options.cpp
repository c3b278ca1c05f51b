#include "options.h"

#include <charconv>
#include <optional>

#include "schemes.h"

namespace {

struct ValueOption {
    std::string_view name;
    std::string CliOptions::*field;
};

constexpr ValueOption ValueOptions[] = {
    {"--scheme", &CliOptions::scheme},
    {"--title", &CliOptions::title},
    {"--header", &CliOptions::header},
    {"--body-start", &CliOptions::bodyStart},
    {"--body-end", &CliOptions::bodyEnd},
    {"-o", &CliOptions::output},
    {"-d", &CliOptions::outputDir},
};

const ValueOption* FindValueOption(std::string_view name)
{
    for (const ValueOption& option : ValueOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// A limit far above any machine's cores that keeps a typo from starting
// millions of threads.
constexpr unsigned MaxJobs = 4096;

unsigned ParseJobs(std::string_view name, std::string_view text)
{
    unsigned jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    if (error != std::errc() || end != text.data() + text.size() || jobs < 1 || jobs > MaxJobs)
        throw UsageError(std::string(name) + " needs a number of files from 1 to " + std::to_string(MaxJobs) +
                         ", not " + Quoted(text));
    return jobs;
}

void CheckCombination(const CliOptions& options, bool outputGiven, bool dirGiven)
{
    if (outputGiven && dirGiven)
        throw UsageError("-o and -d cannot be used together");
    if (dirGiven && options.outputDir.empty())
        throw UsageError("-d needs a folder name");
    if (outputGiven && options.output.empty())
        throw UsageError("-o needs a file name");
    if (!dirGiven && options.inputs.size() > 1)
        throw UsageError("several input files need -d DIR");
    if (dirGiven) {
        if (options.inputs.empty())
            throw UsageError("-d needs input files; standard input has no file name");
        for (const std::string& input : options.inputs)
            if (input == StdStreamName)
                throw UsageError("-d cannot take \"-\": standard input has no file name");
    }
    if (!FindScheme(options.scheme))
        throw UsageError("unknown scheme " + Quoted(options.scheme) + " (valid: " + SchemeNameList() + ")");
}

}  // namespace

CliOptions ParseOptions(std::span<const std::string_view> args)
{
    CliOptions options;
    std::vector<std::string_view> seen;
    bool onlyInputs = false;
    bool jobsGiven = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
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
            return options;
        }
        if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
            continue;
        }
        // -j N, -jN, --jobs N, --jobs=N
        if (arg.starts_with("-j") || arg == "--jobs" || arg.starts_with("--jobs=")) {
            const bool joined = arg.size() > 2 && arg[1] == 'j';
            const bool equals = arg.starts_with("--jobs=");
            const std::string_view name = arg.starts_with("--") ? "--jobs" : "-j";
            if (!joined && !equals && i + 1 >= args.size())
                throw UsageError(std::string(name) + " needs a value");
            if (jobsGiven)
                throw UsageError(std::string(name) + " given more than once");
            jobsGiven = true;
            options.jobs = ParseJobs(name, equals ? arg.substr(7) : joined ? arg.substr(2) : args[++i]);
            continue;
        }

        std::string_view name = arg;
        std::optional<std::string_view> value;
        if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const ValueOption* option = FindValueOption(name);
        if (!option)
            throw UsageError("unknown option " + Quoted(name) + " (try --help)");
        if (!value) {
            if (i + 1 >= args.size())
                throw UsageError(std::string(name) + " needs a value");
            value = args[++i];
        }
        for (std::string_view earlier : seen)
            if (earlier == option->name)
                throw UsageError(std::string(name) + " given more than once");
        seen.push_back(option->name);
        options.*(option->field) = std::string(*value);
    }

    auto given = [&](std::string_view name) {
        for (std::string_view earlier : seen)
            if (earlier == name)
                return true;
        return false;
    };
    CheckCombination(options, given("-o"), given("-d"));
    return options;
}

std::string UsageText()
{
    return "Usage: tessivohtml-cli [OPTION]... [INPUT...] [-o OUTPUT | -d DIR]\n"
           "Turns Object Pascal source into one syntax-highlighted HTML page.\n"
           "\n"
           "  INPUT              source file; absent or \"-\": standard input\n"
           "  -o OUTPUT          write the page to OUTPUT; absent or \"-\": standard output\n"
           "  -d DIR             write each INPUT to DIR/<file name>.html (needed for\n"
           "                     several inputs; DIR is created when missing). A folder\n"
           "                     as INPUT: every source under it (.pas .pp .p .inc .dpr\n"
           "                     .dpk .lpr, any case) goes to the same place under DIR,\n"
           "                     and DIR/index.html links them all\n"
           "  -j, --jobs N       convert N files at once (default: one per core)\n"
           "  -q, --quiet        no progress line on a terminal\n"
           "  --scheme NAME      colour scheme: " + SchemeNameList() + "\n"
           "                     (default: builtin)\n"
           "  --title TEXT       page title\n"
           "  --header TEXT      text placed just before </HEAD>\n"
           "  --body-start TEXT  text placed between <BODY> and the listing\n"
           "  --body-end TEXT    text placed between the listing and </BODY>\n"
           "  -h, --help         show this help\n"
           "  --                 every later argument is an input file\n"
           "\n"
           "The page texts are written verbatim, without HTML escaping.\n"
           "Exit status: 0 success, 1 a conversion failed, 2 usage error.\n";
}
