// Runs the conversions a parsed command line asks for.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "options.h"

struct BatchStreams {
    std::istream& in;   // the source when the input is "-"
    std::ostream& out;  // the page when the output is "-"
    std::ostream& err;  // one line per failure: "tessivohtml-cli: NAME: REASON"
    bool showProgress = false;  // a progress line, rewritten in place on err
    double progressDelay = 0.2;  // seconds before the first one: quick runs show none
    // Set: reads the whole source for "-" instead of in (the program's own
    // standard input, read without a copy through a stream buffer), refusing
    // one of more than limit bytes.
    std::string (*readIn)(std::uint64_t limit) = nullptr;
};

// Converts every input the options name, options.jobs at a time. A failing
// input is reported and the rest still run; no output file is created or
// changed for a failed input. Reports come in input order. Returns the exit
// status: 0 when all succeeded, 1 otherwise, 2 (before anything is written)
// for a style sheet that would replace a source, a page or the output.
int RunBatch(const CliOptions& options, BatchStreams streams);
