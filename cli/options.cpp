#include "options.h"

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
           "                     several inputs; DIR is created when missing)\n"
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
