// The one scanner of the engine. Internal to the converter library.
#pragma once

#include "tessivohtml.h"

// Cuts the converter's Plain into tokens and hands each to the writer (Text,
// Escaped). Reports progress as the scan reaches each whole percentage of the
// text, inside a token too, and ends there, dropping the token, when the report
// asked for a stop. Instantiated for every writer in scanner.cpp.
template <class Writer>
void ScanSource(TTessivoHTML& converter, Writer& writer);
