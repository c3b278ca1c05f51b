// --scheme saved: the user's stored scheme, read by the desktop program's own
// settings code. That code needs Qt, so it lives in a small module the
// converter opens only when this scheme is asked for; every other run starts
// without mapping any toolkit library.
#pragma once

#include <cstddef>

#include "converter/tessivohtml.h"

// The module's one entry point. The element table (plain data, so the two
// sides share no allocator or exception) comes in as the converter has it and
// goes out with the stored scheme applied. Returns 0, or else a non-zero value
// with a message (NUL-terminated, cut to size) naming what failed.
extern "C" using SavedSchemeEntry = int(TElementTable* table, char* message, std::size_t messageSize);
inline constexpr const char* SavedSchemeEntryName = "tessivohtml_load_saved_scheme_v2";

// Applies the stored scheme through the module, found beside the program or in
// its installed library folder. Throws TessivoError when the module cannot be
// opened or the store cannot be read.
void LoadSavedSchemeOnDemand(TTessivoHTML& converter);
