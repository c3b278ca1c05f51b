// The window's output choice (format, fragment, line numbers, reading): its stored form
// in section "Output" of the per-user store, the engine options it stands for,
// and the page a fragment is shown in. Toolkit-free.
#pragma once

#include <string>
#include <string_view>

#include "records.h"
#include "tessivohtml.h"

inline constexpr std::string_view OutputSection = "Output";
inline constexpr std::string_view FormatValueName = "Format";            // "classic", "inline" or "css"
inline constexpr std::string_view FragmentValueName = "Fragment";        // "true" or "false"
inline constexpr std::string_view LineNumbersValueName = "LineNumbers";  // "true" or "false"
inline constexpr std::string_view ReadingValueName = "Reading";          // "modern" or "classic"

struct TOutputChoice {
    TOutputFormat Format = TOutputFormat::Classic;
    bool Fragment = false;
    // Kept as the user set it; only the HTML5 formats number their lines.
    bool LineNumbers = false;
    TReading Reading = TReading::Modern;

    bool operator==(const TOutputChoice&) const = default;

    // The engine options of this choice: line numbers dropped for classic.
    TOutputOptions Options() const;
    // The options of a site made of a folder: a site is HTML5 (css unless
    // inline was chosen), of whole pages with their lines numbered.
    TOutputOptions SiteOptions() const;
};

// Reads section "Output". Each value stands alone: a missing one, or one that
// is no page format's name (any case; "tokens" is none), no reading's name
// (any case) or no boolean (true/false in any case, 1/0), gives its default
// and leaves the others as they are. Nothing is written.
TOutputChoice LoadOutputChoice(HighlightStore& store);

// Writes the four values of section "Output" and nothing else.
void SaveOutputChoice(HighlightStore& store, const TOutputChoice& choice);

// A fragment as it looks inside a page that has no style of its own: a plain
// HTML5 page around it, declaring utf-8 or, for other bytes, windows-1252.
std::string FragmentPage(std::string_view fragment, bool utf8);
