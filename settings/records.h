// The stored highlight scheme: the element record format, its two text helpers,
// and the load and save of section "Highlight" over any per-user store.
// Toolkit-free; the Qt store adapter lives in userstore.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "converter/tessivohtml.h"

inline constexpr std::string_view HighlightSection = "Highlight";

// Field Index (counted from 0) of S split at Delimiter. Two delimiters in a row
// or one at either end give an empty field; an index below 0 or beyond the last
// field gives "". Nothing is trimmed, there is no quoting.
std::string ExtractField(std::string_view s, char delimiter, int index);

// S with every space turned into an underscore.
std::string SpacesToUnderscores(std::string_view s);

// The integer reading of stored values: an optional '+' or '-' followed by one
// or more decimal digits, nothing else (no blanks, no other bases), within the
// signed 32-bit range. Anything else is no integer.
std::optional<std::int32_t> ParseStoredInteger(std::string_view s);

// The value name of element k's record: its editor caption with underscores.
std::string ElementValueName(TElementKind kind);

// Element k's record "%d,%d,%s,%d,%d,%d,%d": its colour, the page background
// (element 0's colour), its attribute letters (BIUS order), its use-default
// flag as 1/0, 1, k, 0.
std::string FormatElementRecord(const TTessivoHTML& converter, TElementKind kind);

// Sets element k from a record as the load reads it: colour from field 0 (1 when
// no integer), then the flag from field 3 (> 0; set when no integer), then the
// attribute letters of field 2 in any case and order.
void ApplyElementRecord(TTessivoHTML& converter, TElementKind kind, std::string_view record);

// The operations the highlight load and save need of a per-user store.
// Sections and names are plain ASCII; values are byte strings.
class HighlightStore {
public:
    virtual ~HighlightStore() = default;
    // Does the section exist with any value in it.
    virtual bool KeyExists(std::string_view section) = 0;
    // A missing value, or one that is no integer, gives the default.
    virtual std::int32_t ReadInteger(std::string_view section, std::string_view name, std::int32_t defaultValue) = 0;
    // A missing value gives the default.
    virtual std::string ReadString(std::string_view section, std::string_view name, std::string_view defaultValue) = 0;
    virtual void WriteInteger(std::string_view section, std::string_view name, std::int32_t value) = 0;
    virtual void WriteString(std::string_view section, std::string_view name, std::string_view value) = 0;
};

// Reads section "Highlight" into the element table and returns the speed-setting
// index to show (it is not applied): 0 when the section does not exist (the
// table is left as it is), the stored index when it is 0..3, -1 otherwise.
// Settings stored before there was a Directive element have no (or an empty)
// record for it: it then gets the entry of the stored built-in scheme, and
// under a scheme of the user's own the look of comments, as directives had.
int LoadHighlight(HighlightStore& store, TTessivoHTML& converter);

// Writes "ColorSpeedSetting" (speedIndex as given, -1 for none) and all nine
// element records. Nothing is deleted.
void SaveHighlight(HighlightStore& store, const TTessivoHTML& converter, int speedIndex);
