// Saves that merge with what another running instance stored meanwhile: the
// values this instance changed since its last load or save are written, and
// every other value is read back from the store as it stands and written in
// its canonical form. Toolkit-free, over any per-user store.
#pragma once

#include "outputchoice.h"
#include "records.h"
#include "converter/tessivohtml.h"

struct HighlightValues {
    TElementTable table{};
    int speedSetting = 0;
    bool operator==(const HighlightValues&) const = default;
};

// Section "Highlight": each element record and the speed-setting index are
// ours where they differ from baseline (what this instance last loaded or
// saved), else the store's, read as the load reads them (ours when the
// section does not exist). Writes all of them and returns what was written.
HighlightValues SaveHighlightMerged(HighlightStore& store, const HighlightValues& ours,
                                    const HighlightValues& baseline);

// Section "Output", value by value in the same way.
TOutputChoice SaveOutputChoiceMerged(HighlightStore& store, const TOutputChoice& ours,
                                     const TOutputChoice& baseline);
