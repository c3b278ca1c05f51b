// What marks a code block of a document as Pascal, in the spellings Markdown
// tools write: a class naming the language ("pascal", as pandoc writes it),
// or the same with "language-" or "lang-" before it. Shared by the HTML
// documents and the pandoc filter.
#pragma once

#include <string_view>

namespace documents {

// Whether one class name names Pascal: pascal, delphi, objectpascal or fpc,
// alone or after "language-" or "lang-", ASCII case ignored (pandoc keeps a
// fence's "Pascal" as it is written).
bool IsPascalClass(std::string_view name);

// Whether one class name asks for numbered lines, as pandoc's numberLines
// (also written number-lines) does.
bool IsNumberLinesClass(std::string_view name);

// Calls each(name) for every class of a class attribute's value (names
// apart by ASCII white space) until it returns true; returns whether one did.
template <typename Each>
bool AnyClass(std::string_view classes, Each each)
{
    constexpr std::string_view Space = " \t\n\f\r";
    std::size_t at = classes.find_first_not_of(Space);
    while (at != std::string_view::npos) {
        const std::size_t end = classes.find_first_of(Space, at);
        if (each(classes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at)))
            return true;
        at = end == std::string_view::npos ? end : classes.find_first_not_of(Space, end);
    }
    return false;
}

}  // namespace documents
