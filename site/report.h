// What a batch tells its user as it goes: each failure or note, in input
// order, and the progress of the whole run.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace site {

using Clock = std::chrono::steady_clock;

struct ProgressFigures {
    std::size_t filesDone = 0;
    std::size_t files = 0;
    std::uint64_t bytesDone = 0;  // source bytes converted, files under way included
    std::uint64_t bytes = 0;      // source bytes of the whole run
    double seconds = 0;           // since the run started
};

class RunReport {
public:
    virtual ~RunReport() = default;
    // A failure, or a note about a file left out: NAME: REASON.
    virtual void Line(std::string_view name, std::string_view reason) = 0;
    // Why the run cannot start as asked (a usage error).
    virtual void Usage(std::string_view message) = 0;
    // Whether a progress line is drawn, and after how long the first.
    virtual bool ShowsProgress() const { return false; }
    virtual double ProgressDelay() const { return 0.2; }
    virtual void Progress(const ProgressFigures&) {}
    virtual void ClearProgress() {}
};

}  // namespace site
