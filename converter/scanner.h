// The two readings: each cuts the converter's Plain into tokens by its own
// rules and hands every token, with its element, to the writer (Text,
// Escaped). Both report progress as the scan reaches each whole percentage of
// the text, inside a token too, and end there, dropping the token, when the
// report asked for a stop. Internal to the converter library; instantiated
// for every writer.
#pragma once

#include "tessivohtml.h"
#include "writer.h"

template <ListingWriter Writer>
void ScanClassic(TTessivoHTML& converter, Writer& writer);

template <ListingWriter Writer>
void ScanModern(TTessivoHTML& converter, Writer& writer);
