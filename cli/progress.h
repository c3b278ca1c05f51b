// The progress line of a run, drawn on a terminal's standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "site/report.h"

using ProgressFigures = site::ProgressFigures;

// "[12/2000 files] 215.3 MB/s, 0:03 left"; speed and time left read "--"
// until there is anything to go by.
std::string ProgressText(const ProgressFigures& figures);
