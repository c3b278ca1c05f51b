// Command-line parsing of tessivohtml-cli, kept apart from any I/O.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A command line that cannot be run; the message is one line naming the fault.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CliOptions {
    bool help = false;
    std::string scheme = "builtin";  // a name FindScheme accepts
    std::string title;
    std::string header;
    std::string bodyStart;
    std::string bodyEnd;
    std::vector<std::string> inputs;  // empty: standard input; "-" is standard input too
    std::string output;               // empty or "-": standard output
    std::string outputDir;            // set: every input goes to DIR/<file name>.html
    unsigned jobs = 0;                // files converted at once; 0: one per core available
    bool quiet = false;               // no progress line

    bool operator==(const CliOptions&) const = default;
};

inline constexpr std::string_view ProgramName = "tessivohtml-cli";
inline constexpr std::string_view StdStreamName = "-";

// Parses the arguments after the program name. Throws UsageError.
CliOptions ParseOptions(std::span<const std::string_view> args);

std::string UsageText();
