// A source loaded from a file into the engine, and its page saved to one,
// through the file layer. For the callers that work with files (the window,
// the command-line converter, tests); the engine itself does no file I/O.
#pragma once

#include <cstdint>
#include <string>

#include "fileio/fileio.h"
#include "tessivohtml.h"

// Replaces the converter's Plain with the file's bytes; on failure Plain is
// left as it was. Throws fileio::FileError, also for a file of more than
// limit bytes, or TessivoError while a conversion runs.
void LoadFromFile(TTessivoHTML& converter, const std::string& fileName,
                  std::uint64_t limit = fileio::DefaultReadLimit);

// Writes the converter's document to the file atomically (fileio::SaveFile);
// on failure the old file is untouched. Throws fileio::FileError.
void SaveToFile(const TTessivoHTML& converter, const std::string& fileName,
                fileio::Durability durability = fileio::Durability::Durable);
