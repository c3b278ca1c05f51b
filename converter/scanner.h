// The one scanner of the engine. Internal to the converter library.
#pragma once

#include "tessivohtml.h"

// Cuts the converter's Plain into tokens and hands each to the writer (Text,
// Escaped); stops early when a stop is requested. Progress reports go out
// while scanning. Instantiated for every writer in scanner.cpp.
template <class Writer>
void ScanSource(TTessivoHTML& converter, Writer& writer);
