// Command-line parsing of tessivohtml-cli, kept apart from any I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/conditionals.h"
#include "converter/tessivohtml.h"

// A command line that cannot be run; the message is one line naming the fault.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CliOptions {
    bool help = false;
    bool version = false;  // --version: print it and exit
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
    TOutputFormat format = TOutputFormat::Classic;
    TReading reading = TReading::Modern;
    bool fragment = false;
    bool lineNumbers = false;
    std::vector<std::pair<int, int>> highlightLines;  // inclusive 1-based ranges
    std::string stylesheet;  // set: the css rules go to this file, pages link it
    std::string darkScheme;  // set: a FindScheme name for the dark rules
    std::string idPrefix;    // before every id of a listing
    std::string font;        // the listing's font families and size (ListingFontOf)
    std::uint64_t maxSize = std::uint64_t{2} << 30;  // the largest source read, in bytes
    // Conditional compilation: the target and the symbols defined and
    // undefined after its own (--target, --define, --undefine).
    std::optional<TCompilerTarget> target;
    std::vector<std::string> defines;
    std::vector<std::string> undefines;
    // Where a site's cross-reference looks for units and include files
    // after the including file's folder (--unit-path, --include-path).
    std::vector<std::string> unitPaths;
    std::vector<std::string> includePaths;
    // The input is an HTML document whose Pascal code blocks are highlighted
    // in place (the format then defaults to css).
    bool codeBlocks = false;
    bool rebuild = false;  // a site made again in full, whatever its record says
    // A site's links out: each page's source in a repository ({path} and
    // {line} in it), and another site of this program for the units that
    // are not in the tree.
    std::string sourceUrl;
    std::string externalUnits;

    bool operator==(const CliOptions&) const = default;
};

inline constexpr std::string_view ProgramName = "tessivohtml-cli";
inline constexpr std::string_view StdStreamName = "-";

// Parses the arguments after the program name. Throws UsageError.
CliOptions ParseOptions(std::span<const std::string_view> args);

// "2G", "512M", "64K" (powers of 1024, an optional "iB" or "B" after the
// letter, any case) or plain bytes. Throws UsageError naming the fault.
std::uint64_t ParseSize(std::string_view text);

// "3,10-12" as {{3,3},{10,12}}. Throws UsageError naming the fault.
std::vector<std::pair<int, int>> ParseLineList(std::string_view text);

std::string UsageText();

