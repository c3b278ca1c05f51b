// --scheme saved: the user's stored scheme, read by the desktop program's own
// settings code. That code needs Qt, so it lives in a small module the
// converter opens only when this scheme is asked for; every other run starts
// without mapping any toolkit library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tessivohtml.h"

// The element table as it crosses into the module and back: plain data, so the
// two sides share no class layout, allocator or exception.
struct SavedSchemeTable {
    std::int32_t colors[ElementKindCount];
    std::uint8_t useDefault[ElementKindCount];
    std::uint8_t styles[ElementKindCount];
};

// The module's one entry point. The table comes in as the converter has it and
// goes out with the stored scheme applied. Returns 0, or else a non-zero value
// with a message (NUL-terminated, cut to size) naming what failed.
inline SavedSchemeTable TableOf(const TTessivoHTML& converter)
{
    SavedSchemeTable table{};
    for (int k = 0; k < ElementKindCount; ++k) {
        const auto kind = static_cast<TElementKind>(k);
        table.colors[k] = converter.ElementColor(kind);
        table.useDefault[k] = converter.UseDefaultColor(kind) ? 1 : 0;
        table.styles[k] = converter.ElementStyle(kind);
    }
    return table;
}

inline void ApplyTable(TTessivoHTML& converter, const SavedSchemeTable& table)
{
    for (int k = 0; k < ElementKindCount; ++k) {
        const auto kind = static_cast<TElementKind>(k);
        // Colour first: a changed colour clears the flag restored next.
        converter.SetElementColor(kind, table.colors[k]);
        converter.SetUseDefaultColor(kind, table.useDefault[k] != 0);
        converter.SetElementStyle(kind, table.styles[k]);
    }
}

extern "C" using SavedSchemeEntry = int(SavedSchemeTable* table, char* message, std::size_t messageSize);
inline constexpr const char* SavedSchemeEntryName = "tessivohtml_load_saved_scheme_v1";

// Applies the stored scheme through the module, found beside the program or in
// its installed library folder. Throws TessivoError when the module cannot be
// opened or the store cannot be read.
void LoadSavedSchemeOnDemand(TTessivoHTML& converter);
