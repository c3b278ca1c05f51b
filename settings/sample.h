// The live preview's sample and its conversion. Toolkit-free.
#pragma once

#include <string>
#include <string_view>

#include "tessivohtml.h"

// The Pascal text the preview renders: 21 lines, each ended by CR LF, 382 bytes.
extern const std::string_view SampleSource;

// Converts SampleSource with the converter's current scheme and returns the
// document (the converter's HTML). The page texts are emptied first, so the
// preview shows none of the user's; the converter keeps the sample and the
// empty texts afterwards. Must not be called while the converter runs.
const std::string& RenderPreview(TTessivoHTML& converter);
