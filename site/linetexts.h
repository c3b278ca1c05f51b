// The text of each line where a declaration is used, for the symbol index's
// lists of uses: without its leading and trailing blanks, cut after a few
// hundred bytes, in UTF-8 (a source that is no UTF-8 is read as
// windows-1252, as its page declares it). Made from each file on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xref.h"

namespace site {

class WorkPool;

// A line's text as a list of uses shows it.
std::string ShownLine(std::string_view line, bool utf8);

class LineTexts {
public:
    LineTexts() = default;
    // texts: per cross-reference file, its source; the lines kept are those
    // the declarations' uses name.
    LineTexts(const std::vector<std::string_view>& texts, const std::vector<Declaration>& declarations,
              WorkPool& pool);

    // Empty for a line that was not kept.
    std::string_view Of(int file, int line) const;

private:
    struct FileLines {
        std::vector<std::uint32_t> lines;  // sorted
        std::vector<std::uint32_t> ends;   // of each line's text in text
        std::string text;
    };
    std::vector<FileLines> files_;
};

}  // namespace site
