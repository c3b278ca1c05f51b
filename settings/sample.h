// The live preview's sample and its conversion. Toolkit-free.
#pragma once

#include <string>
#include <string_view>

#include "tessivohtml.h"

// The Pascal text the preview renders: 22 lines, each ended by CR LF, 394
// bytes. Every element shows in it, a directive and an asm block too.
extern const std::string_view SampleSource;

// Converts SampleSource with the converter's current scheme into the given
// output and returns the page to show: the document, or a fragment inside a
// plain page (FragmentPage). The page texts are emptied first, so the preview
// shows none of the user's; the converter keeps the sample, the empty texts
// and the options afterwards. Must not be called while the converter runs.
std::string RenderPreview(TTessivoHTML& converter, const TOutputOptions& options = {});
