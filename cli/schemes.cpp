/*
 * Maps a scheme option's value to the code that colours a converter. Lookup, the printed name list
 * and the file test all read one constant table, so a new row reaches all three. A value counts as
 * a file only when it matches no row.
 */
#include "schemes.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "fileio/fileio.h"
#include "settings/scheme.h"
#include "settings/schemefile.h"
#include "savedscheme.h"
#include "converter/tessivohtml.h"

namespace {

// The index is a template argument so that each instance fits a row's plain function pointer,
// which cannot carry captured state.
template <int Index>
void ApplySpeed(TTessivoHTML& converter)
{
    ApplySpeedSetting(converter, Index);
}

// "builtin" keeps the converter's constructor table untouched; "saved" is the
// scheme the desktop program stored for this user (nothing stored: builtin).
// The built-in schemes go by their names in the editor, in lower case.
static_assert(SpeedSettingCount == 4, "one row per built-in scheme");
// Row order is the order SchemeNameList prints.
constexpr std::array<SchemeChoice, 6> Choices = {{
    {"builtin", [](TTessivoHTML&) {}},
    {SpeedSettingNames[0], &ApplySpeed<0>},
    {SpeedSettingNames[1], &ApplySpeed<1>},
    {SpeedSettingNames[2], &ApplySpeed<2>},
    {SpeedSettingNames[3], &ApplySpeed<3>},
    {"saved", &LoadSavedSchemeOnDemand},
}};

std::string Lowered(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z only, so the locale has no effect and non-ASCII bytes must match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

// The result points into the static table, so it stays valid and is not the caller's to free.
const SchemeChoice* FindScheme(std::string_view name)
{
    for (const SchemeChoice& choice : Choices)
        if (EqualsIgnoringCase(choice.name, name))
            return &choice;
    return nullptr;
}

std::string SchemeNameList()
{
    std::string list;
    for (const SchemeChoice& choice : Choices) {
        if (!list.empty())
            list += ", ";
        list += Lowered(choice.name);
    }
    return list;
}

bool IsSchemeFile(std::string_view name)
{
    if (name.empty() || FindScheme(name))
        return false;
    // With an error code, a failed query means no file instead of throwing. A separator decides
    // before the disk is asked, so a missing "./x" still counts as a file and fails on reading.
    std::error_code ec;
    return fileio::HasFolderSeparator(name) ||
           std::filesystem::is_regular_file(fileio::PathOf(std::string(name)), ec);
}

void ApplySchemeFile(TTessivoHTML& converter, const std::string& path)
{
    // Reading and parsing finish before SetElements runs, so a throw from either leaves the
    // converter's elements unchanged.
    converter.SetElements(ParseSchemeFile(fileio::ReadFile(path, SchemeFileLimit)));
}
