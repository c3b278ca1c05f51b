// The HTML5 page: its head (the charset, the rules or the style sheet's link)
// and foot, and its listing: one <pre>, spans with a style attribute (inline)
// or a class (css), and with Lines every line an element of its own.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <vector>

#include "writer.h"

inline constexpr std::string_view SpanEndTag = "</span>";

// A character an attribute's value may hold without quotes (HTML allows
// more; these are all a page's addresses and ids need).
constexpr bool IsBareAttributeChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == ':' || c == '/' || c == '#' || c == '%' || c == '@' || c == '~' || c == '+' || c == ',' ||
           c == ';' || c == '!' || c == '$' || c == '(' || c == ')' || c == '*' || c == '?';
}

// The switching of an HTML5 page's runs: its table's, or with a dark scheme
// the light and the dark table's together, whose states are pairs, so that a
// span is cut wherever either scheme's look changes. Light and Dark hold each
// state's switching state in each scheme (Dark is empty without one).
struct TPageSwitching {
    TPageSwitching(const TElementTable& table, const TElementTable* dark, TKindSet kinds);

    TSwitchTable Switches;
    std::vector<TSwitchState> Light;
    std::vector<TSwitchState> Dark;
};

// What the HTML5 writers look up, built from one element table and the output
// options; runs with the same pair share it.
struct THtml5Tables {
    THtml5Tables(const TElementTable& table, const TOutputOptions& options);
    THtml5Tables(const THtml5Tables&) = delete;
    THtml5Tables& operator=(const THtml5Tables&) = delete;

    TPageSwitching Switching;

    struct TText {
        std::uint32_t Offset;
        std::uint32_t Length;
    };

    const TSwitchTable& Switches;
    // Per switching state its span; 0 is "no span", equal numbers are equal
    // looks. InactiveSpanOf: the same in code that is not compiled (with
    // MarkInactive; else equal to SpanOf).
    std::vector<std::uint8_t> SpanOf;
    std::vector<std::uint8_t> InactiveSpanOf;
    // Per span: its start tag in SpanTexts (which starts with SpanEndTag and
    // is padded for block copies), and whether it draws lines (underline or
    // strike-out), which show on blanks too.
    std::vector<TText> SpanOpen;
    std::vector<std::uint8_t> Decorated;
    std::string SpanTexts;
    // Lines: a line's start tag up to its id, and the text after `L<n>` of
    // a plain and of a marked line. LinkStart: a link's or anchor's start
    // tag up to its attributes. BareAttributes: values that need no quotes
    // go without (a site's pages: a tenth of their markup).
    std::string LinkStart;
    std::string LineStart;
    bool BareAttributes = false;
    std::string LineEnd;
    std::string MarkedLineEnd;
    std::string IdPrefix;
    std::vector<std::pair<int, int>> Marked;  // sorted, merged
    // The most markup one piece of a step writes besides its bytes: a line's
    // start tag, a span's end and start tags, a line's end.
    std::size_t MarkupRoom = 0;

    // The rules a page or fragment carries in its <style> when it links no
    // style sheet (empty: none needed), the listing's <pre> start tag, and
    // the look of a page's body (` class="tv-p"` or ` style="..."`).
    std::string Rules;
    std::string ListingStart;
    std::string BodyAttributes;
};

// Everything in front of the listing's first byte: the page's head and body
// tag (for a fragment only the rules or the style sheet's link), then the
// listing's <pre> start tag.
// utf8: the page is declared UTF-8 (PageCharset).
void AppendHtml5Start(std::string& out, const TTessivoHTML& converter, const TOutputOptions& options,
                      const THtml5Tables& tables, bool utf8);
// "</pre>", then (not for a fragment) the page's end.
void AppendHtml5End(std::string& out, const TTessivoHTML& converter, const TOutputOptions& options);

template <bool Lines>
class THtml5Writer final {
public:
    // source: the whole text the steps come from; tables must outlive the
    // writer. With a sink, the cursor hands what is written on to it.
    // utf8: the page is declared UTF-8, which decides how a NUL byte is written.
    // links: the token links of the run, sorted by offset.
    // inactive: code drawn dimmed, sorted by offset.
    THtml5Writer(std::string& out, const THtml5Tables& tables, std::string_view source, bool utf8,
                 TOutputSink* sink = nullptr, const std::vector<TTokenLink>* links = nullptr,
                 const std::vector<TTextRange>* inactive = nullptr)
        : tables_(tables), switches_(tables.Switches.View()), spanOf_(tables.SpanOf.data()),
          spanOpen_(tables.SpanOpen.data()), decorated_(tables.Decorated.data()), spanTexts_(tables.SpanTexts.data()),
          spanTextsEnd_(spanTexts_ + tables.SpanTexts.size()), markupRoom_(tables.MarkupRoom),
          sourceBegin_(source.data()), sourceEnd_(source.data() + source.size()),
          nul_(utf8 ? Utf8NulText : ReferenceNulText), out_(out, sourceEnd_, sink)
    {
        if (links && !links->empty()) {
            link_ = links->data();
            linksEnd_ = link_ + links->size();
        }
        if (inactive && !inactive->empty()) {
            inactive_ = inactive->data();
            inactiveEnd_ = inactive_ + inactive->size();
            toggleAt_ = inactive_->Offset;
        }
    }

    TESSIVO_ALWAYS_INLINE void Text(TElementKind kind, const char* begin, const char* end) { Step(kind, begin, end, false); }
    TESSIVO_ALWAYS_INLINE void Escaped(TElementKind kind, const char* begin, const char* end) { Step(kind, begin, end, true); }
    void Finish()
    {
        char* out = UseSpan(out_.Room(markupRoom_), 0);
        if (Lines && lineOpen_)
            out = TOutputCursor::Copy(out, SpanEndTag);
        out_.Advance(out);
    }

private:
    // The markup writers below take where to write (room made) and give the end.

    TESSIVO_ALWAYS_INLINE char* UseSpan(char* out, std::uint8_t span)
    {
        if (span == open_)
            return out;
        if (open_ != 0)
            out = TOutputCursor::Copy(out, spanTexts_, SpanEndTag.size(), spanTextsEnd_);
        const THtml5Tables::TText open = spanOpen_[span];
        open_ = span;
        return TOutputCursor::Copy(out, spanTexts_ + open.Offset, open.Length, spanTextsEnd_);
    }

    char* OpenLine(char* out)
    {
        if (lineOpen_)
            return out;
        out = TOutputCursor::Copy(out, tables_.LineStart);
        out = TOutputCursor::Copy(out, tables_.IdPrefix);
        *out++ = 'L';
        out = std::to_chars(out, out + 11, line_).ptr;
        while (marked_ < tables_.Marked.size() && tables_.Marked[marked_].second < line_)
            ++marked_;
        const bool marked = marked_ < tables_.Marked.size() && tables_.Marked[marked_].first <= line_;
        lineOpen_ = true;
        return TOutputCursor::Copy(out, marked ? tables_.MarkedLineEnd : tables_.LineEnd);
    }

    // The bytes of one piece, after its markup up to out; for unescaped
    // bytes the room was made with the markup's.
    TESSIVO_ALWAYS_INLINE void Piece(char* out, const char* begin, const char* end, bool escape)
    {
        if (escape) {
            out_.Advance(out);
            out_.PutEscaped(begin, end, nul_);
        } else {
            out_.Advance(out_.Copy(out, begin, end));
        }
    }

    // An id or a link within the page as the page writes it: with the
    // prefix. A site's page leaves out the quotes where the value needs none.
    void PutAttribute(std::string_view name, std::string_view text, bool id)
    {
        std::string value;
        const bool local = id || text.starts_with('#');
        if (local && !text.empty() && text.front() == '#') {
            value += '#';
            text.remove_prefix(1);
        }
        if (local)
            value += tables_.IdPrefix;
        value += text;
        const bool bare = tables_.BareAttributes && !value.empty() &&
                          std::all_of(value.begin(), value.end(), [](char c) { return IsBareAttributeChar(c); });
        out_.Advance(TOutputCursor::Copy(out_.Room(name.size() + 3), name));
        out_.Advance(TOutputCursor::Copy(out_.Room(2), bare ? "=" : "=\""));
        out_.PutEscaped(value);
        if (!bare)
            out_.Advance(TOutputCursor::Copy(out_.Room(1), "\""));
    }

    // A step that is a linked token: its own span inside the link, so the
    // link does not change its look.
    void LinkedStep(const TTokenLink& link, TElementKind kind, const char* begin, const char* end, bool escape)
    {
        state_ = switches_.Step(state_, kind).Next;
        const std::uint8_t span = spanOf_[state_];
        char* out = out_.Room(markupRoom_);
        if (Lines)
            out = OpenLine(out);
        out_.Advance(TOutputCursor::Copy(UseSpan(out, 0), tables_.LinkStart));
        if (!link.Href.empty())
            PutAttribute(" href", link.Href, false);
        if (!link.Id.empty())
            PutAttribute(" id", link.Id, true);
        out = TOutputCursor::Copy(out_.Room(markupRoom_ + (escape ? 0 : static_cast<std::size_t>(end - begin))), ">");
        Piece(UseSpan(out, span), begin, end, escape);
        out_.Advance(TOutputCursor::Copy(UseSpan(out_.Room(markupRoom_), 0), "</a>"));
    }

    // Whether the step starting at begin is the next linked token; links
    // the step passes by are dropped.
    TESSIVO_ALWAYS_INLINE const TTokenLink* LinkAt(const char* begin, const char* end)
    {
        const auto offset = static_cast<std::uint32_t>(begin - sourceBegin_);
        while (link_ != linksEnd_ && link_->Offset < offset)
            ++link_;
        if (link_ == linksEnd_ || link_->Offset != offset)
            return nullptr;
        const TTokenLink* link = link_++;
        // One token of one line, or no link.
        if (link->Length != static_cast<std::uint32_t>(end - begin) ||
            bytescan::FindFirst<bytescan::LineEnd>(begin, end, sourceEnd_) != end)
            return nullptr;
        return link;
    }

    // Code from offset on is or is not compiled: the spans of its looks, and
    // where that changes next.
    void ToggleInactive(std::uint32_t offset)
    {
        while (inactive_ != inactiveEnd_ && inactive_->Offset + inactive_->Length <= offset)
            ++inactive_;
        const bool inside = inactive_ != inactiveEnd_ && inactive_->Offset <= offset;
        spanOf_ = inside ? tables_.InactiveSpanOf.data() : tables_.SpanOf.data();
        toggleAt_ = inactive_ == inactiveEnd_ ? NoToggle : inside ? inactive_->Offset + inactive_->Length : inactive_->Offset;
    }

    TESSIVO_ALWAYS_INLINE void Step(TElementKind kind, const char* begin, const char* end, bool escape)
    {
        if (static_cast<std::uint32_t>(begin - sourceBegin_) >= toggleAt_) [[unlikely]]
            ToggleInactive(static_cast<std::uint32_t>(begin - sourceBegin_));
        if (link_ != linksEnd_ && link_->Offset <= static_cast<std::uint32_t>(begin - sourceBegin_)) [[unlikely]] {
            if (const TTokenLink* link = LinkAt(begin, end)) {
                LinkedStep(*link, kind, begin, end, escape || kind == ekWhitespace);
                return;
            }
        }
        state_ = switches_.Step(state_, kind).Next;
        const std::uint8_t span = spanOf_[state_];
        // Blanks and line ends stay in whatever span is open, unless it draws a line through them.
        const bool blank = kind == ekWhitespace && bytescan::All<bytescan::Blank>(begin, end, sourceEnd_);
        // Other whitespace bytes (controls, bytes from 128 up) may hold a NUL.
        escape = escape || (kind == ekWhitespace && !blank);
        if constexpr (!Lines) {
            char* out = out_.Room(markupRoom_ + (escape ? 0 : static_cast<std::size_t>(end - begin)));
            if (blank && decorated_[open_])
                out = UseSpan(out, 0);
            if (!blank)
                out = UseSpan(out, span);
            Piece(out, begin, end, escape);
        } else {
            if (blank && decorated_[open_])
                out_.Advance(UseSpan(out_.Room(markupRoom_), 0));
            while (begin < end) {
                const char* p = bytescan::FindFirst<bytescan::LineEnd>(begin, end, sourceEnd_);
                if (p > begin) {
                    char* out = OpenLine(out_.Room(markupRoom_ + (escape ? 0 : static_cast<std::size_t>(p - begin))));
                    if (!blank)
                        out = UseSpan(out, span);
                    Piece(out, begin, p, escape);
                }
                if (p == end)
                    break;
                const char* next = p + (*p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1);
                // Each line carries its own spans, so a long comment is cut here.
                char* out = UseSpan(OpenLine(out_.Room(markupRoom_)), 0);
                out = TOutputCursor::Copy(out, std::string_view(p, static_cast<std::size_t>(next - p)));
                out_.Advance(TOutputCursor::Copy(out, SpanEndTag));
                lineOpen_ = false;
                ++line_;
                begin = next;
            }
        }
    }

    const THtml5Tables& tables_;
    // The tables' lookups of every step, held here: one load fewer each.
    const TSwitchTable::TView switches_;
    const std::uint8_t* spanOf_;  // the tables' SpanOf, or InactiveSpanOf in code that is not compiled
    const THtml5Tables::TText* const spanOpen_;
    const std::uint8_t* const decorated_;
    const char* const spanTexts_;
    const char* const spanTextsEnd_;
    const std::size_t markupRoom_;
    std::uint16_t state_ = 0;
    const char* const sourceBegin_;
    const char* const sourceEnd_;
    const TNulText nul_;
    TOutputCursor out_;
    std::uint8_t open_ = 0;
    bool lineOpen_ = false;
    int line_ = 1;
    std::size_t marked_ = 0;
    const TTokenLink* link_ = nullptr;  // the next token link
    const TTokenLink* linksEnd_ = nullptr;
    static constexpr std::uint32_t NoToggle = ~std::uint32_t{0};
    const TTextRange* inactive_ = nullptr;  // the inactive code at or after the step
    const TTextRange* inactiveEnd_ = nullptr;
    std::uint32_t toggleAt_ = NoToggle;     // the offset where spanOf_ changes next
};
