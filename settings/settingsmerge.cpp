#include "settingsmerge.h"

HighlightValues SaveHighlightMerged(HighlightStore& store, const HighlightValues& ours,
                                    const HighlightValues& baseline)
{
    // Without a section the store means the table this instance started from,
    // which the load left as it was; so the unchanged values are ours then.
    TTessivoHTML stored;
    stored.SetElements(ours.table);
    const bool exists = store.KeyExists(HighlightSection);
    const int storedSpeed = LoadHighlight(store, stored);

    HighlightValues merged{stored.Elements(), exists ? storedSpeed : ours.speedSetting};
    for (int k = 0; k < ElementKindCount; ++k) {
        if (ours.table[k] != baseline.table[k])
            merged.table[k] = ours.table[k];
    }
    if (ours.speedSetting != baseline.speedSetting)
        merged.speedSetting = ours.speedSetting;

    TTessivoHTML written;
    written.SetElements(merged.table);
    SaveHighlight(store, written, merged.speedSetting);
    return merged;
}

TOutputChoice SaveOutputChoiceMerged(HighlightStore& store, const TOutputChoice& ours,
                                     const TOutputChoice& baseline)
{
    TOutputChoice merged = LoadOutputChoice(store);
    const auto take = [&](auto TOutputChoice::*value) {
        if (ours.*value != baseline.*value)
            merged.*value = ours.*value;
    };
    // One line per value of the section.
    take(&TOutputChoice::Format);
    take(&TOutputChoice::Fragment);
    take(&TOutputChoice::LineNumbers);
    take(&TOutputChoice::Reading);
    take(&TOutputChoice::DarkScheme);
    take(&TOutputChoice::StyleSheet);
    take(&TOutputChoice::IdPrefix);
    take(&TOutputChoice::TitleTemplate);
    take(&TOutputChoice::MarkedLines);
    take(&TOutputChoice::Font);
    SaveOutputChoice(store, merged);
    return merged;
}
