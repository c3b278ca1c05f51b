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

inline constexpr std::string_view SpanEndTag = "</span>";

// What the HTML5 writers look up, built from one element table and the output
// options; runs with the same pair share it.
struct THtml5Tables {
    THtml5Tables(const TElementTable& table, const TOutputOptions& options);

    struct TText {
        std::uint32_t Offset;
        std::uint32_t Length;
    };

    TSwitchTable Switches;
    // Per switching state its span; 0 is "no span", equal numbers are equal looks.
    std::vector<std::uint8_t> SpanOf;
    // Per span: its start tag in SpanTexts (which starts with SpanEndTag and
    // is padded for block copies), and whether it draws lines (underline or
    // strike-out), which show on blanks too.
    std::vector<TText> SpanOpen;
    std::vector<std::uint8_t> Decorated;
    std::string SpanTexts;
    // Lines: the text after `<span id="L<n>` of a plain and of a marked line.
    std::string LineEnd;
    std::string MarkedLineEnd;
    std::vector<std::pair<int, int>> Marked;  // sorted, merged
    // The most markup one piece of a step writes besides its bytes: a line's
    // start tag, a span's end and start tags, a line's end.
    std::size_t MarkupRoom = 0;
};

// The rules a page or fragment carries in its <style> (empty: none needed)
// when it links no style sheet.
std::string EmbeddedRules(const TElementTable& table, const TOutputOptions& options);

// The <pre> start tag of the listing.
std::string ListingStartTag(const TElementTable& table, const TOutputOptions& options);

// The look of a page's body: ` class="tv-p"` or ` style="..."`.
std::string PageBodyAttributes(const TElementTable& table, const TOutputOptions& options);

template <bool Lines>
class THtml5Writer final : public TWriter {
public:
    // source: the whole text the steps come from; tables must outlive the
    // writer. With a sink, the cursor hands what is written on to it.
    // utf8: the page is declared UTF-8, which decides how a NUL byte is written.
    THtml5Writer(std::string& out, const THtml5Tables& tables, std::string_view source, bool utf8,
                 TOutputSink* sink = nullptr)
        : FTables(tables), FSwitches(tables.Switches.View()), FSpanOf(tables.SpanOf.data()),
          FSpanOpen(tables.SpanOpen.data()), FDecorated(tables.Decorated.data()), FSpanTexts(tables.SpanTexts.data()),
          FSpanTextsEnd(FSpanTexts + tables.SpanTexts.size()), FMarkupRoom(tables.MarkupRoom),
          FSourceEnd(source.data() + source.size()), FNul(utf8 ? Utf8NulText : ReferenceNulText),
          FOut(out, FSourceEnd, sink)
    {
    }

    void Text(TElementKind kind, const char* begin, const char* end) override { Step(kind, begin, end, false); }
    void Escaped(TElementKind kind, const char* begin, const char* end) override { Step(kind, begin, end, true); }
    void Finish() override
    {
        char* out = UseSpan(FOut.Room(FMarkupRoom), 0);
        if (Lines && FLineOpen)
            out = TOutputCursor::Copy(out, SpanEndTag);
        FOut.Advance(out);
    }

private:
    // The markup writers below take where to write (room made) and give the end.

    char* UseSpan(char* out, std::uint8_t span)
    {
        if (span == FOpen)
            return out;
        if (FOpen != 0)
            out = TOutputCursor::Copy(out, FSpanTexts, SpanEndTag.size(), FSpanTextsEnd);
        const THtml5Tables::TText open = FSpanOpen[span];
        FOpen = span;
        return TOutputCursor::Copy(out, FSpanTexts + open.Offset, open.Length, FSpanTextsEnd);
    }

    char* OpenLine(char* out)
    {
        if (FLineOpen)
            return out;
        out = TOutputCursor::Copy(out, "<span id=\"L");
        out = std::to_chars(out, out + 11, FLine).ptr;
        while (FMarked < FTables.Marked.size() && FTables.Marked[FMarked].second < FLine)
            ++FMarked;
        const bool marked = FMarked < FTables.Marked.size() && FTables.Marked[FMarked].first <= FLine;
        FLineOpen = true;
        return TOutputCursor::Copy(out, marked ? FTables.MarkedLineEnd : FTables.LineEnd);
    }

    // The bytes of one piece, after its markup up to out; for unescaped
    // bytes the room was made with the markup's.
    void Piece(char* out, const char* begin, const char* end, bool escape)
    {
        if (escape) {
            FOut.Advance(out);
            FOut.PutEscaped(begin, end, FNul);
        } else {
            FOut.Advance(FOut.Copy(out, begin, end));
        }
    }

    TESSIVO_ALWAYS_INLINE void Step(TElementKind kind, const char* begin, const char* end, bool escape)
    {
        FState = FSwitches.Step(FState, kind).Next;
        const std::uint8_t span = FSpanOf[FState];
        // Blanks and line ends stay in whatever span is open, unless it draws a line through them.
        const bool blank = kind == ekWhitespace && bytescan::All<bytescan::Blank>(begin, end, FSourceEnd);
        // Other whitespace bytes (controls, bytes from 128 up) may hold a NUL.
        escape = escape || (kind == ekWhitespace && !blank);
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
                FOut.Advance(TOutputCursor::Copy(out, SpanEndTag));
                FLineOpen = false;
                ++FLine;
                begin = next;
            }
        }
    }

    const THtml5Tables& FTables;
    // The tables' lookups of every step, held here: one load fewer each.
    const TSwitchTable::TView FSwitches;
    const std::uint8_t* const FSpanOf;
    const THtml5Tables::TText* const FSpanOpen;
    const std::uint8_t* const FDecorated;
    const char* const FSpanTexts;
    const char* const FSpanTextsEnd;
    const std::size_t FMarkupRoom;
    std::uint16_t FState = 0;
    const char* const FSourceEnd;
    const TNulText FNul;
    TOutputCursor FOut;
    std::uint8_t FOpen = 0;
    bool FLineOpen = false;
    int FLine = 1;
    std::size_t FMarked = 0;
};
