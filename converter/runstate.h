// Per-run state of Convert, shared by the document frame and the scanner.
// Internal to the converter library.
#pragma once

#include <array>
#include <string>

#include "tessivohtml.h"

struct TTessivoHTML::RunState {
    std::size_t Len = 0;
    int LastPercent = 0;
    std::size_t NextReport = 0;  // first position whose percentage exceeds LastPercent
    std::array<std::string, ElementKindCount> StyleOpenTags;
    std::array<std::string, ElementKindCount> StyleCloseTags;
    std::array<std::string, ElementKindCount> FontOpenTags;
    std::array<std::string, ElementKindCount> FontCloseTags;
    TElementKind CurrentElement = ekWhitespace;
    TElementKind OpenElement = ekWhitespace;
    TElementKind ColorElement = ekWhitespace;
    TElementStyles OpenStyles = 0;
};

// Inline because the scanner calls it twice per token; the common case is a no-op.
inline void TTessivoHTML::SwitchElement(TElementKind kind)
{
    RunState& run = *FRun;
    if (kind == run.CurrentElement)
        return;
    if (kind == run.OpenElement) {
        ChangeColor(kind, false);
    } else if (kind == ekWhitespace && (run.OpenStyles & (esUnderline | esStrikeOut)) == 0) {
        // Whitespace is written inside the open bold/italic/colour span.
    } else if (FElementStyles[kind] == run.OpenStyles) {
        ChangeColor(kind, true);
    } else {
        FOutput += run.StyleCloseTags[run.OpenElement];
        ChangeColor(kind, false);
        FOutput += run.StyleOpenTags[kind];
        run.OpenStyles = FElementStyles[kind];
        run.OpenElement = kind;
    }
    run.CurrentElement = kind;
}
