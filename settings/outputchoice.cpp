#include "outputchoice.h"

#include <optional>

namespace {

std::string Lowered(std::string text)
{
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
    return std::nullopt;
}

}  // namespace

TOutputOptions TOutputChoice::Options() const
{
    TOutputOptions options;
    options.Format = Format;
    options.Fragment = Fragment;
    options.LineNumbers = LineNumbers && Format != TOutputFormat::Classic;
    options.Reading = Reading;
    return options;
}

TOutputOptions TOutputChoice::SiteOptions() const
{
    TOutputOptions options = Options();
    if (options.Format != TOutputFormat::Inline)
        options.Format = TOutputFormat::Css;
    options.Fragment = false;
    options.LineNumbers = true;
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
    return choice;
}

void SaveOutputChoice(HighlightStore& store, const TOutputChoice& choice)
{
    store.WriteString(OutputSection, FormatValueName, FormatName(choice.Format));
    store.WriteString(OutputSection, FragmentValueName, choice.Fragment ? "true" : "false");
    store.WriteString(OutputSection, LineNumbersValueName, choice.LineNumbers ? "true" : "false");
    store.WriteString(OutputSection, ReadingValueName, ReadingName(choice.Reading));
}

std::string FragmentPage(std::string_view fragment, bool utf8)
{
    std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"";
    page += utf8 ? "utf-8" : "windows-1252";
    page += "\">\n<title></title>\n</head>\n<body>\n";
    page += fragment;
    page += "\n</body>\n</html>\n";
    return page;
}
