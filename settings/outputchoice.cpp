#include "outputchoice.h"

#include <optional>

#include "scheme.h"

namespace {

// Section "Output" and its values.
constexpr std::string_view OutputSection = "Output";
constexpr std::string_view FormatValueName = "Format";            // "classic", "inline" or "css"
constexpr std::string_view FragmentValueName = "Fragment";        // "true" or "false"
constexpr std::string_view LineNumbersValueName = "LineNumbers";  // "true" or "false"
constexpr std::string_view ReadingValueName = "Reading";          // "modern" or "classic"
// The HTML5 formats' options; each reads as its default ("none", empty) when it
// is none of the values allowed.
constexpr std::string_view DarkSchemeValueName = "DarkScheme";  // "none" or a built-in scheme's name, lower case
constexpr std::string_view StyleSheetValueName = "StyleSheet";  // a file's path, empty for none
constexpr std::string_view IdPrefixValueName = "IdPrefix";      // empty, or letters, digits and - _ . :
constexpr std::string_view TitleTemplateValueName = "TitleTemplate";  // empty: the page title is used
constexpr std::string_view MarkedLinesValueName = "MarkedLines";      // empty, or lines such as "3,10-12"
constexpr std::string_view FontValueName = "Font";  // empty, or families and a size: "DejaVu Sans Mono 10pt"
constexpr std::string_view NoDarkScheme = "none";

std::string Lowered(std::string text)
{
    // Changes ASCII letters only, whatever the locale; other bytes pass through.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::optional<bool> ParseStoredBool(const std::string& text)
{
    const std::string lowered = Lowered(text);
    if (lowered == "true" || lowered == "1")
        return true;
    if (lowered == "false" || lowered == "0")
        return false;
    // Distinct from false, so the caller's value_or can fall back to the default.
    return std::nullopt;
}

// The table of a dark scheme's name (a built-in one's, any case); none for
// "none", empty or an unknown name.
std::optional<TElementTable> DarkSchemeTable(std::string_view name)
{
    for (std::size_t i = 0; i < SpeedSettingNames.size(); ++i)
        if (Lowered(std::string(name)) == Lowered(std::string(SpeedSettingNames[i])))
            return SpeedSettingTables[i];
    return std::nullopt;
}

}  // namespace

TOutputOptions TOutputChoice::Options() const
{
    TOutputOptions options;
    options.Format = Format;
    options.Fragment = Fragment;
    options.Reading = Reading;
    if (Format == TOutputFormat::Inline || Format == TOutputFormat::Css) {
        options.LineNumbers = LineNumbers;
        options.IdPrefix = IdPrefix;
        options.HighlightLines = LineRangesOf(MarkedLines).value_or(std::vector<std::pair<int, int>>());
        if (ListingFontOf(Font))
            options.Font = Font;
    }
    if (Format == TOutputFormat::Css)
        options.DarkScheme = DarkSchemeTable(DarkScheme);
    return options;
}

TOutputOptions TOutputChoice::SiteOptions() const
{
    TOutputOptions options = Options();
    if (options.Format != TOutputFormat::Inline)
        options.Format = TOutputFormat::Css;
    options.Fragment = false;
    options.LineNumbers = true;
    // The same lines of every page marked would mean nothing.
    options.HighlightLines.clear();
    if (options.Format == TOutputFormat::Css)
        options.DarkScheme = DarkSchemeTable(DarkScheme);
    return options;
}

TOutputChoice LoadOutputChoice(HighlightStore& store)
{
    TOutputChoice choice;
    // Texts, not integers: a bool the settings file or the registry holds as
    // "true" reads the same way as one a user typed.
    // The window makes pages: the token stream is no choice of its.
    const std::optional<TOutputFormat> format = FormatByName(store.ReadString(OutputSection, FormatValueName, {}));
    if (format && *format != TOutputFormat::Tokens)
        choice.Format = *format;
    choice.Reading = ReadingByName(store.ReadString(OutputSection, ReadingValueName, {})).value_or(choice.Reading);
    choice.Fragment = ParseStoredBool(store.ReadString(OutputSection, FragmentValueName, {})).value_or(choice.Fragment);
    choice.LineNumbers =
        ParseStoredBool(store.ReadString(OutputSection, LineNumbersValueName, {})).value_or(choice.LineNumbers);
    const std::string dark = store.ReadString(OutputSection, DarkSchemeValueName, {});
    if (DarkSchemeTable(dark))
        choice.DarkScheme = Lowered(dark);
    choice.StyleSheet = store.ReadString(OutputSection, StyleSheetValueName, {});
    const std::string prefix = store.ReadString(OutputSection, IdPrefixValueName, {});
    if (IsIdPrefix(prefix))
        choice.IdPrefix = prefix;
    choice.TitleTemplate = store.ReadString(OutputSection, TitleTemplateValueName, {});
    const std::string lines = store.ReadString(OutputSection, MarkedLinesValueName, {});
    if (LineRangesOf(lines))
        choice.MarkedLines = lines;
    const std::string font = store.ReadString(OutputSection, FontValueName, {});
    if (ListingFontOf(font))
        choice.Font = font;
    return choice;
}

void SaveOutputChoice(HighlightStore& store, const TOutputChoice& choice)
{
    store.WriteString(OutputSection, FormatValueName, FormatName(choice.Format));
    store.WriteString(OutputSection, FragmentValueName, choice.Fragment ? "true" : "false");
    store.WriteString(OutputSection, LineNumbersValueName, choice.LineNumbers ? "true" : "false");
    store.WriteString(OutputSection, ReadingValueName, ReadingName(choice.Reading));
    store.WriteString(OutputSection, DarkSchemeValueName, choice.DarkScheme.empty() ? NoDarkScheme : choice.DarkScheme);
    store.WriteString(OutputSection, StyleSheetValueName, choice.StyleSheet);
    store.WriteString(OutputSection, IdPrefixValueName, choice.IdPrefix);
    store.WriteString(OutputSection, TitleTemplateValueName, choice.TitleTemplate);
    store.WriteString(OutputSection, MarkedLinesValueName, choice.MarkedLines);
    store.WriteString(OutputSection, FontValueName, choice.Font);
}

std::string FragmentPage(std::string_view fragment, bool utf8)
{
    std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"";
    page += utf8 ? "utf-8" : "windows-1252";
    page += "\">\n<title></title>\n</head>\n<body>\n";
    // Inserted byte for byte, neither converted nor escaped, so utf8 must describe the encoding
    // the fragment already has.
    page += fragment;
    page += "\n</body>\n</html>\n";
    return page;
}
