// The progress line of a run, drawn on a terminal's standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ProgressFigures {
    std::size_t filesDone = 0;
    std::size_t files = 0;
    std::uint64_t bytesDone = 0;  // source bytes converted, files under way included
    std::uint64_t bytes = 0;      // source bytes of the whole run
    double seconds = 0;           // since the run started
};

// "[12/2000 files] 215.3 MB/s, 0:03 left"; speed and time left read "--"
// until there is anything to go by.
std::string ProgressText(const ProgressFigures& figures);
