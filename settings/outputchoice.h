// The window's output choice (format, fragment, line numbers, reading, and the
// HTML5 formats' options): its stored form in section "Output" of the per-user
// store, the engine options it stands for, and the page a fragment is shown
// in. Toolkit-free.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records.h"
#include "converter/tessivohtml.h"

struct TOutputChoice {
    TOutputFormat Format = TOutputFormat::Classic;
    bool Fragment = false;
    // Kept as the user set it; only the HTML5 formats number their lines.
    bool LineNumbers = false;
    TReading Reading = TReading::Modern;
    // css only: the built-in scheme (its name in lower case) whose colours
    // readers get when their desktop prefers a dark scheme; empty for none.
    std::string DarkScheme = {};
    // css only: the file the rules go to, which the pages written to files
    // link; empty for the rules in each page.
    std::string StyleSheet = {};
    // HTML5 only: put before the listing's ids.
    std::string IdPrefix = {};
    // Every page's title, with {path} and {name} standing for the source's
    // path and file name; empty for the page title of the HTML Properties.
    std::string TitleTemplate = {};
    // HTML5 only: the lines shown marked, as "3,10-12".
    std::string MarkedLines = {};
    // HTML5 only: the listing's font families and size (ListingFontOf).
    std::string Font = {};

    bool operator==(const TOutputChoice&) const = default;

    // The engine options of this choice: what a format does not take is
    // dropped (line numbers, marked lines and the id prefix for classic, the
    // dark scheme for all but css). The style sheet's link is the caller's,
    // which knows where the page goes.
    TOutputOptions Options() const;
    // The options of a site made of a folder: a site is HTML5 (css unless
    // inline was chosen), of whole pages with their lines numbered, no line
    // marked.
    TOutputOptions SiteOptions() const;
};

// Reads section "Output". Each value stands alone: a missing one, or one that
// is no page format's name (any case; "tokens" is none), no reading's name
// (any case), no boolean (true/false in any case, 1/0), no built-in scheme's
// name, no id prefix, no line list or no font, gives its default and leaves the others
// as they are. Nothing is written.
TOutputChoice LoadOutputChoice(HighlightStore& store);

// Writes the values of section "Output" and nothing else.
void SaveOutputChoice(HighlightStore& store, const TOutputChoice& choice);

// A fragment as it looks inside a page that has no style of its own: a plain
// HTML5 page around it, declaring utf-8 or, for other bytes, windows-1252.
std::string FragmentPage(std::string_view fragment, bool utf8);
