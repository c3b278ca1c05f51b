// A command line's run with its standard streams in memory, for the tests.
#pragma once

#include <sstream>
#include <string>

#include "cli/batch.h"

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

inline Outcome RunWith(const CliOptions& options, const std::string& input = {}, bool progress = false)
{
    std::istringstream in(input);
    std::ostringstream out, err;
    Outcome run;
    run.status = RunBatch(options, {in, out, err, progress});
    run.out = out.str();
    run.err = err.str();
    return run;
}
