// The output side of a run: the scanner cuts the source into steps, decides
// each step's element once and hands it to a writer, which turns it into the
// markup of one format. Internal to the converter library.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tessivohtml.h"

class TWriter {
public:
    virtual ~TWriter() = default;
    // One scanner step: bytes of one element that hold no markup character.
    virtual void Text(TElementKind kind, const char* begin, const char* end) = 0;
    // One scanner step whose bytes may hold & < > ", written as entities.
    virtual void Escaped(TElementKind kind, const char* begin, const char* end) = 0;
    // The listing is complete: closes whatever is still open.
    virtual void Finish() = 0;
};

// The element switching of the classic page: which attribute set is open and
// whose colour is in effect. The HTML5 writers follow the same decisions, so
// that every character keeps the look the classic page gives it.
struct TSwitchState {
    TElementKind CurrentElement = ekWhitespace;
    TElementKind OpenElement = ekWhitespace;
    TElementKind ColorElement = ekWhitespace;
    TElementStyles OpenStyles = 0;
};

// Tags: StyleClose(k), StyleOpen(k), FontClose(k), FontOpen(k), called where
// the classic page writes those tags.
template <class Tags>
inline void SwitchElement(TSwitchState& run, const TElementTable& table, TElementKind kind, Tags& tags)
{
    if (kind == run.CurrentElement)
        return;
    const auto changeColor = [&](bool withAttributes) {
        if (table[run.ColorElement].Color == table[kind].Color)
            return;
        if (withAttributes)
            tags.StyleClose(run.OpenElement);
        tags.FontClose(run.ColorElement);
        tags.FontOpen(kind);
        if (withAttributes)
            tags.StyleOpen(kind);
        run.ColorElement = kind;
    };
    if (kind == run.OpenElement) {
        changeColor(false);
    } else if (kind == ekWhitespace && (run.OpenStyles & (esUnderline | esStrikeOut)) == 0) {
        // Whitespace is written inside the open bold/italic/colour span.
    } else if (table[kind].Styles == run.OpenStyles) {
        changeColor(true);
    } else {
        tags.StyleClose(run.OpenElement);
        changeColor(false);
        tags.StyleOpen(kind);
        run.OpenStyles = table[kind].Styles;
        run.OpenElement = kind;
    }
    run.CurrentElement = kind;
}

// Whether the element gets a colour of its own, or shows the page's text colour.
inline bool HasOwnColor(const TElementTable& table, TElementKind kind)
{
    return kind != ekWhitespace && !table[kind].UseDefaultColor && table[kind].Color != table[ekIdentifier].Color;
}

inline constexpr std::array<std::string_view, 4> MarkupEntities = {"&amp;", "&lt;", "&gt;", "&quot;"};

// Per byte: the index of its entity in MarkupEntities, or -1.
inline constexpr std::array<std::int8_t, 256> MarkupEntityIndex = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    table['&'] = 0;
    table['<'] = 1;
    table['>'] = 2;
    table['"'] = 3;
    return table;
}();

// Appends bytes with & < > " written as entities, so that markup in the
// source stays text in the page.
inline void AppendEscaped(std::string& out, const char* p, const char* end)
{
    const char* chunk = p;
    for (; p < end; ++p) {
        const std::int8_t entity = MarkupEntityIndex[static_cast<unsigned char>(*p)];
        if (entity >= 0) {
            out.append(chunk, static_cast<std::size_t>(p - chunk));
            out += MarkupEntities[static_cast<std::size_t>(entity)];
            chunk = p + 1;
        }
    }
    out.append(chunk, static_cast<std::size_t>(end - chunk));
}
