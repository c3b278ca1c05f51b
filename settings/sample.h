// The live preview's sample and its conversion. Toolkit-free.
#pragma once

#include <string>
#include <string_view>

#include "converter/tessivohtml.h"

// The Pascal text the preview renders: 22 lines, each ended by CR LF, 394
// bytes. Every element shows in it, a directive and an asm block too.
extern const std::string_view SampleSource;

// How much of a source the preview shows at most.
inline constexpr std::size_t PreviewSourceLimit = 64 * 1024;

// The part of a source's start that the preview converts: all of it when it
// is the whole source, else up to its last line break, so that no line is
// cut (a start without one is taken as it is).
std::string_view PreviewPart(std::string_view start, bool whole);

// Converts source (the sample, or the part of a source) with the converter's
// current scheme into the given output and returns the page to show: the
// document, or a fragment inside a plain page (FragmentPage). The page texts
// are emptied first, so the preview shows none of the user's; the converter
// keeps the source, the empty texts and the options afterwards. Throws
// TessivoError for a source the engine refuses (an HTML document). Must not
// be called while the converter runs.
std::string RenderPreview(TTessivoHTML& converter, const TOutputOptions& options = {},
                          std::string_view source = SampleSource);
