/*
 * Tests single class names against fixed spellings, keeping no state. Language names ignore the
 * case of A to Z, while the names that ask for numbered lines must match exactly.
 */
#include "pascalblock.h"

#include <array>

namespace documents {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes must agree first, as the loop indexes both by a's length.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

constexpr std::array<std::string_view, 4> Languages = {"pascal", "delphi", "objectpascal", "fpc"};

}  // namespace

bool IsPascalClass(std::string_view name)
{
    for (std::string_view prefix : {"language-", "lang-"})
        if (StartsWithIgnoringCase(name, prefix)) {
            // Only one prefix comes off: "Lang-Delphi" leaves "Delphi", which matches, while
            // "language-lang-fpc" leaves "lang-fpc", which does not.
            name.remove_prefix(prefix.size());
            break;
        }
    for (std::string_view language : Languages)
        if (EqualsIgnoringCase(name, language))
            return true;
    return false;
}

bool IsNumberLinesClass(std::string_view name)
{
    return name == "numberLines" || name == "number-lines";
}

}  // namespace documents
