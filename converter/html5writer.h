// The HTML5 listing: one <pre>, spans with a style attribute (inline) or a
// class (css), and with Lines every line an element of its own.
#pragma once

#include <algorithm>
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
    // source: the whole text the steps come from.
    THtml5Writer(std::string& out, const TElementTable& table, const THtml5Tags& tags, std::string_view source,
                 TOutputSink* sink = nullptr)
        : FTags(tags), FSwitches(table, FNoTags), FSourceEnd(source.data() + source.size()),
          FOut(out, FSourceEnd, sink)
    {
        for (std::size_t s = 0; s < FSwitches.StateCount(); ++s) {
            const TSwitchState& state = FSwitches.State(static_cast<std::uint16_t>(s));
            FSpanOf.push_back(FTags.SpanOf[state.ColorElement * ElementKindCount + state.OpenElement]);
        }
        FSpanTexts = CloseTag;
        std::size_t longestSpan = 0;
        for (std::size_t span = 0; span < FTags.SpanOpen.size(); ++span) {
            const std::string& open = FTags.SpanOpen[span];
            FSpanOpen.push_back({static_cast<std::uint32_t>(FSpanTexts.size()), static_cast<std::uint32_t>(open.size())});
            FSpanTexts += open;
            FDecorated.push_back(FTags.Decorated[span]);
            longestSpan = std::max(longestSpan, open.size());
        }
        FSpanTexts.append(TSwitchTable::TagsPadding * 2, '\0');
        // The most markup one piece of a step writes besides its bytes: a
        // line's start tag, a span's end and start tags, a line's end.
        FMarkupRoom = std::string_view("<span id=\"L").size() + 11 +
                      std::max(FTags.LineEnd.size(), FTags.MarkedLineEnd.size()) + CloseTag.size() + longestSpan +
                      CloseTag.size() * 2 + 2;
    }

    void Text(TElementKind kind, const char* begin, const char* end) override { Step(kind, begin, end, false); }
    void Escaped(TElementKind kind, const char* begin, const char* end) override { Step(kind, begin, end, true); }
    void Finish() override
    {
        char* out = UseSpan(FOut.Room(FMarkupRoom), 0);
        if (Lines && FLineOpen)
            out = TOutputCursor::Copy(out, CloseTag);
        FOut.Advance(out);
    }

private:
    static constexpr std::string_view CloseTag = "</span>";

    struct TText {
        std::uint32_t Offset;
        std::uint32_t Length;
    };

    // The markup writers below take where to write (room made) and give the end.

    char* UseSpan(char* out, std::uint8_t span)
    {
        if (span == FOpen)
            return out;
        const char* const textsEnd = FSpanTexts.data() + FSpanTexts.size();
        if (FOpen != 0)
            out = TOutputCursor::Copy(out, FSpanTexts.data(), CloseTag.size(), textsEnd);
        const TText open = FSpanOpen[span];
        FOpen = span;
        return TOutputCursor::Copy(out, FSpanTexts.data() + open.Offset, open.Length, textsEnd);
    }

    char* OpenLine(char* out)
    {
        if (FLineOpen)
            return out;
        out = TOutputCursor::Copy(out, "<span id=\"L");
        out = std::to_chars(out, out + 11, FLine).ptr;
        while (FMarked < FTags.Marked.size() && FTags.Marked[FMarked].second < FLine)
            ++FMarked;
        const bool marked = FMarked < FTags.Marked.size() && FTags.Marked[FMarked].first <= FLine;
        FLineOpen = true;
        return TOutputCursor::Copy(out, marked ? FTags.MarkedLineEnd : FTags.LineEnd);
    }

    // The bytes of one piece, after its markup up to out; for unescaped
    // bytes the room was made with the markup's.
    void Piece(char* out, const char* begin, const char* end, bool escape)
    {
        if (escape) {
            FOut.Advance(out);
            FOut.PutEscaped(begin, end);
        } else {
            FOut.Advance(FOut.Copy(out, begin, end));
        }
    }

    void Step(TElementKind kind, const char* begin, const char* end, bool escape)
    {
        FState = FSwitches.Step(FState, kind).Next;
        const std::uint8_t span = FSpanOf[FState];
        // Blanks and line ends stay in whatever span is open, unless it draws a line through them.
        const bool blank = kind == ekWhitespace && bytescan::All<bytescan::Blank>(begin, end, FSourceEnd);
        if constexpr (!Lines) {
            char* out = FOut.Room(FMarkupRoom + (escape ? 0 : static_cast<std::size_t>(end - begin)));
            if (blank && FDecorated[FOpen])
                out = UseSpan(out, 0);
            if (!blank)
                out = UseSpan(out, span);
            Piece(out, begin, end, escape);
        } else {
            if (blank && FDecorated[FOpen])
                FOut.Advance(UseSpan(FOut.Room(FMarkupRoom), 0));
            while (begin < end) {
                const char* p = bytescan::FindFirst<bytescan::LineEnd>(begin, end, FSourceEnd);
                if (p > begin) {
                    char* out = OpenLine(FOut.Room(FMarkupRoom + (escape ? 0 : static_cast<std::size_t>(p - begin))));
                    if (!blank)
                        out = UseSpan(out, span);
                    Piece(out, begin, p, escape);
                }
                if (p == end)
                    break;
                const char* next = p + (*p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1);
                // Each line carries its own spans, so a long comment is cut here.
                char* out = UseSpan(OpenLine(FOut.Room(FMarkupRoom)), 0);
                out = TOutputCursor::Copy(out, std::string_view(p, static_cast<std::size_t>(next - p)));
                FOut.Advance(TOutputCursor::Copy(out, CloseTag));
                FLineOpen = false;
                ++FLine;
                begin = next;
            }
        }
    }

    const THtml5Tags& FTags;
    TNoTags FNoTags;
    TSwitchTable FSwitches;
    std::vector<std::uint8_t> FSpanOf;  // per switching state
    // Per span: its start tag in FSpanTexts (which starts with CloseTag), and
    // whether it draws lines.
    std::vector<TText> FSpanOpen;
    std::vector<std::uint8_t> FDecorated;
    std::string FSpanTexts;
    std::uint16_t FState = 0;
    const char* const FSourceEnd;
    std::size_t FMarkupRoom = 0;
    TOutputCursor FOut;
    std::uint8_t FOpen = 0;
    bool FLineOpen = false;
    int FLine = 1;
    std::size_t FMarked = 0;
};
