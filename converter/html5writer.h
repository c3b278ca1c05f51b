// The HTML5 listing: one <pre>, spans with a style attribute (inline) or a
// class (css), and with Lines every line an element of its own.
#pragma once

#include <charconv>
#include <cstddef>
#include <vector>

#include "writer.h"

// Class names of the css format and of the line elements; README lists them.
inline constexpr std::string_view ListingClass = "tv";       // the <pre>
inline constexpr std::string_view PageClass = "tv-p";        // the <body> of a whole page
inline constexpr std::string_view LineClass = "tv-l";        // one line
inline constexpr std::string_view GutterClass = "tv-g";      // a <pre> whose lines show numbers
inline constexpr std::string_view HighlightClass = "tv-h";   // a marked line
// Per element kind: "tv-" and this letter; "tv-x" and it for the colour alone.
inline constexpr std::string_view KindLetters = "wckiysna";

// What the HTML5 writer looks up, built once per run.
struct THtml5Tags {
    // Span number for each (colour element * 8 + open element) of the
    // switching state; 0 is "no span", equal numbers are equal looks.
    std::array<std::uint8_t, ElementKindCount * ElementKindCount> SpanOf{};
    std::vector<std::string> SpanOpen{std::string()};
    std::vector<bool> Decorated{false};  // underline or strike-out: visible on blanks
    // Lines: the text after `<span id="L<n>` of a plain and of a marked line.
    std::string LineEnd;
    std::string MarkedLineEnd;
    std::vector<std::pair<int, int>> Marked;  // sorted, merged
};

THtml5Tags MakeHtml5Tags(const TElementTable& table, const TOutputOptions& options);

// The rules a page or fragment carries in its <style> (empty: none needed).
std::string EmbeddedRules(const TElementTable& table, const TOutputOptions& options);

// The <pre> start tag of the listing.
std::string ListingStartTag(const TElementTable& table, const TOutputOptions& options);

// The look of a page's body: ` class="tv-p"` or ` style="..."`.
std::string PageBodyAttributes(const TElementTable& table, const TOutputOptions& options);

template <bool Lines>
class THtml5Writer final : public TWriter {
public:
    THtml5Writer(std::string& out, const TElementTable& table, const THtml5Tags& tags)
        : FOut(out), FTable(table), FTags(tags)
    {
    }

    void Text(TElementKind kind, const char* begin, const char* end) override { Step(kind, begin, end, false); }
    void Escaped(TElementKind kind, const char* begin, const char* end) override { Step(kind, begin, end, true); }
    void Finish() override
    {
        CloseSpan();
        if (Lines && FLineOpen)
            FOut += "</span>";
    }

    // The Tags side of SwitchElement: the state is followed, no tag is written here.
    void StyleClose(TElementKind) {}
    void StyleOpen(TElementKind) {}
    void FontClose(TElementKind) {}
    void FontOpen(TElementKind) {}

private:
    static bool Invisible(const char* p, const char* end)
    {
        for (; p < end; ++p)
            if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
                return false;
        return true;
    }

    void CloseSpan()
    {
        if (FOpen != 0)
            FOut += "</span>";
        FOpen = 0;
    }

    void UseSpan(std::uint8_t span)
    {
        if (span == FOpen)
            return;
        CloseSpan();
        FOut += FTags.SpanOpen[span];
        FOpen = span;
    }

    void Put(const char* begin, const char* end, bool escape)
    {
        if (escape)
            AppendEscaped(FOut, begin, end);
        else
            FOut.append(begin, static_cast<std::size_t>(end - begin));
    }

    void Step(TElementKind kind, const char* begin, const char* end, bool escape)
    {
        SwitchElement(FRun, FTable, ekWhitespace, *this);
        SwitchElement(FRun, FTable, kind, *this);
        const std::uint8_t span = FTags.SpanOf[FRun.ColorElement * ElementKindCount + FRun.OpenElement];
        // Blanks and line ends stay in whatever span is open, unless it draws a line through them.
        const bool blank = kind == ekWhitespace && Invisible(begin, end);
        if (blank && FTags.Decorated[FOpen])
            CloseSpan();
        if constexpr (!Lines) {
            if (!blank)
                UseSpan(span);
            Put(begin, end, escape);
        } else {
            while (begin < end) {
                const char* p = begin;
                while (p < end && *p != '\n' && *p != '\r')
                    ++p;
                if (p > begin) {
                    OpenLine();
                    if (!blank)
                        UseSpan(span);
                    Put(begin, p, escape);
                }
                if (p == end)
                    break;
                const char* next = p + (*p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1);
                // Each line carries its own spans, so a long comment is cut here.
                OpenLine();
                CloseSpan();
                FOut.append(p, static_cast<std::size_t>(next - p));
                FOut += "</span>";
                FLineOpen = false;
                ++FLine;
                begin = next;
            }
        }
    }

    void OpenLine()
    {
        if (FLineOpen)
            return;
        FOut += "<span id=\"L";
        char digits[16];
        const auto result = std::to_chars(digits, digits + sizeof digits, FLine);
        FOut.append(digits, result.ptr);
        while (FMarked < FTags.Marked.size() && FTags.Marked[FMarked].second < FLine)
            ++FMarked;
        const bool marked = FMarked < FTags.Marked.size() && FTags.Marked[FMarked].first <= FLine;
        FOut += marked ? FTags.MarkedLineEnd : FTags.LineEnd;
        FLineOpen = true;
    }

    std::string& FOut;
    const TElementTable& FTable;
    const THtml5Tags& FTags;
    TSwitchState FRun;
    std::uint8_t FOpen = 0;
    bool FLineOpen = false;
    int FLine = 1;
    std::size_t FMarked = 0;
};
