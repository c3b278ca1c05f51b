// A colour scheme as a small text file, to share or keep: the [Highlight]
// section of the settings, one stored record per element, as the settings
// file holds it (so that the section copied from there reads as well).
// Toolkit-free: the window and the command-line converter read it alike.
//
//     [Highlight]
//     Whitespace_%28BG%29="16777215,16777215,,1,1,0,0"
//     Comment="8421376,16777215,I,0,1,1,0"
//     ...
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "converter/tessivohtml.h"

// The most bytes a scheme file may have.
inline constexpr std::uint64_t SchemeFileLimit = 64 * 1024;

// A file that is no scheme. The message says why, naming the line (counted
// from 1) where there is one; its parts come with it.
class SchemeFileError : public std::runtime_error {
public:
    enum class Kind : std::uint8_t {
        NotALine,     // line LINE: "DETAIL" is neither a [section] nor a name=record line
        UnknownName,  // line LINE: "DETAIL" names no element of a scheme
        Twice,        // line LINE: "DETAIL" is given twice
        BadRecord,    // line LINE: "DETAIL" is no element record
        Missing,      // the file has no record for "DETAIL"
        NoHighlight,  // the file has no [Highlight] section
    };
    SchemeFileError(Kind kind, int line, std::string detail);

    Kind kind() const { return kind_; }
    int line() const { return line_; }  // 0 for none
    const std::string& detail() const { return detail_; }

private:
    Kind kind_;
    int line_;
    std::string detail_;
};

// The scheme the text holds. A record is as the settings write it: colour,
// page background, attribute letters (B, I, U, S in any case and order),
// use-default flag (0 or 1), and three numbers more. Lines of other sections,
// blank lines and ';' or '#' comments are passed over; ColorSpeedSetting is
// taken and not used. A file without a Directive record (one written before
// there was one) gives directives the look of comments. Throws
// SchemeFileError.
TElementTable ParseSchemeFile(std::string_view text);

// The file's text for the table.
std::string SchemeFileText(const TElementTable& table);
