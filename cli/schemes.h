// The colour schemes that --scheme can name.
#pragma once

#include <span>
#include <string>
#include <string_view>

class TTessivoHTML;

struct SchemeChoice {
    std::string_view name;  // matched ignoring ASCII case; listed in lower case
    void (*apply)(TTessivoHTML& converter);
};

// The scheme with that name (ASCII case ignored), or nullptr.
const SchemeChoice* FindScheme(std::string_view name);

// "builtin, default, classic, twilight, ocean".
std::string SchemeNameList();

// Whether a scheme option's value names a scheme file: it is no scheme's
// name, and it holds a slash (or, on Windows, a backslash) or names an
// existing file. "./ocean" is the file named like a scheme.
bool IsSchemeFile(std::string_view name);

// The scheme of the file (schemefile.h) into the converter. Throws
// fileio::FileError, or SchemeFileError naming the line that is wrong.
void ApplySchemeFile(TTessivoHTML& converter, const std::string& path);
