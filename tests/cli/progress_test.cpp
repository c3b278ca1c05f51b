/*
 * Checks the text ProgressText makes from one set of figures, through a table where each row pairs
 * input with the exact line expected.
 */
#include <gtest/gtest.h>

#include "cli/progress.h"

namespace {

TEST(ProgressText, ShowsFilesSpeedAndTimeLeft)
{
    struct Case {
        const char* what;
        ProgressFigures figures;
        const char* expected;
    };
    // Time left is the remaining bytes divided by the rate so far: 199,000,000 bytes at 1.0 MB/s
    // are 199 seconds, shown as 3:19. A remainder of 0.1 seconds shows as 0:01.
    const Case cases[] = {
        {"nothing done yet", {0, 2000, 0, 50'000'000, 0.01}, "[0/2000 files] -- MB/s, -- left"},
        {"too early for a rate", {1, 2000, 10'000, 50'000'000, 0.01}, "[1/2000 files] -- MB/s, -- left"},
        {"one file, half done", {0, 1, 20'000'000, 40'000'000, 0.1}, "[0/1 file] 200.0 MB/s, 0:01 left"},
        {"minutes left", {10, 100, 1'000'000, 200'000'000, 1.0}, "[10/100 files] 1.0 MB/s, 3:19 left"},
        {"hours left", {1, 9, 1'000'000, 8'000'000'000, 2.0}, "[1/9 files] 0.5 MB/s, 4:26:38 left"},
        {"sizes grew since planned", {5, 5, 12'000'000, 10'000'000, 1.0}, "[5/5 files] 12.0 MB/s, 0:00 left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ProgressText(c.figures), c.expected);
    }
}

}  // namespace
