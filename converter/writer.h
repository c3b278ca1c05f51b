// The output side of a run: the scanner cuts the source into steps, decides
// each step's element once and hands it to a writer, which turns it into the
// markup of one format. Internal to the converter library.
#pragma once

#include <algorithm>
#include <concepts>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bytescan.h"
#include "tessivohtml.h"

// What a scanner asks of a writer; the scanners are templates over the
// writers, so no call goes through a table.
//   Text:    one scanner step, bytes of one element that hold no markup character;
//   Escaped: one scanner step whose bytes may hold & < > ", written as entities;
//   Finish:  the listing is complete: closes whatever is still open.
template <class Writer>
concept ListingWriter = requires(Writer& writer, TElementKind kind, const char* begin, const char* end) {
    writer.Text(kind, begin, end);
    writer.Escaped(kind, begin, end);
    writer.Finish();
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

// Every step starts under Whitespace, then switches to its own element.
template <class Tags>
inline void SwitchStep(TSwitchState& run, const TElementTable& table, TElementKind kind, Tags& tags)
{
    SwitchElement(run, table, ekWhitespace, tags);
    SwitchElement(run, table, kind, tags);
}

// Whether the element gets a colour of its own, or shows the page's text colour.
inline bool HasOwnColor(const TElementTable& table, TElementKind kind)
{
    return kind != ekWhitespace && !table[kind].UseDefaultColor && table[kind].Color != table[ekIdentifier].Color;
}

// "#" and the colour's red, green and blue bytes, two of the given digits
// each: upper case on the classic page, lower case in CSS.
inline std::string HexColor(TColor color, const char (&digits)[17])
{
    const auto value = static_cast<std::uint32_t>(color);
    const unsigned bytes[3] = {value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF};
    std::string text = "#";
    for (unsigned byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

// A browser drops a line feed right after a <pre> start tag; a listing whose
// source starts with a line end gets one more, the one dropped. Parsers drop
// NUL bytes too, which the classic page keeps (nuls): there the first byte a
// parser keeps decides.
inline void KeepFirstLineFeed(std::string& out, const std::string& plain, bool nuls)
{
    const std::size_t first = nuls ? plain.find_first_not_of('\0') : 0;
    if (first < plain.size() && (plain[first] == '\n' || plain[first] == '\r'))
        out += '\n';
}

// Tags that write nothing: for following the state alone.
struct TNoTags {
    std::string* Target = nullptr;
    void StyleClose(TElementKind) {}
    void StyleOpen(TElementKind) {}
    void FontClose(TElementKind) {}
    void FontOpen(TElementKind) {}
};

// The switching decisions of one run, worked out before it starts: for every
// state the run can reach and every element a step of the run's reading can
// have, the state the step leads to and the tags written before its bytes.
// States are numbered from 0, the state a run starts in.
class TSwitchTable {
public:
    struct TStep {
        std::uint16_t Next = 0;
        std::uint16_t TagsLength = 0;
        std::uint32_t TagsOffset = 0;
    };

    // kinds: the elements steps can have. Tags writes into the string its
    // Target member points to.
    template <class Tags>
    TSwitchTable(const TElementTable& table, TKindSet kinds, Tags tags);

    // Two tables' switching at once, writing no tags: a state is a pair of
    // their states, stepped in both. pairs receives each state's pair.
    static TSwitchTable Product(const TSwitchTable& first, const TSwitchTable& second,
                                std::vector<std::pair<std::uint16_t, std::uint16_t>>& pairs);

    // The lookups of the steps as plain pointers, for a writer to keep in
    // its own members: one load fewer per step than through the table.
    struct TView {
        const TStep* Steps;
        const char* Tags;
        const char* TagsEnd;

        const TStep& Step(std::uint16_t state, TElementKind kind) const { return Steps[state * ElementKindCount + kind]; }
        const char* TagsOf(const TStep& step) const { return Tags + step.TagsOffset; }
    };
    TView View() const { return {steps_.data(), tags_.data(), TagsEnd()}; }

    const TStep& Step(std::uint16_t state, TElementKind kind) const { return steps_[state * ElementKindCount + kind]; }
    const TSwitchState& State(std::uint16_t state) const { return states_[state]; }
    std::size_t StateCount() const { return states_.size(); }
    const char* TagsOf(const TStep& step) const { return tags_.data() + step.TagsOffset; }
    // The tag texts are followed by this many readable bytes, for block copies.
    static constexpr std::size_t TagsPadding = 64;
    const char* TagsEnd() const { return tags_.data() + tags_.size(); }

private:
    TSwitchTable() = default;

    std::vector<TSwitchState> states_;
    std::vector<TStep> steps_;
    std::string tags_;
};

inline TSwitchTable TSwitchTable::Product(const TSwitchTable& first, const TSwitchTable& second,
                                          std::vector<std::pair<std::uint16_t, std::uint16_t>>& pairs)
{
    TSwitchTable product;
    pairs.assign(1, {0, 0});
    std::vector<std::uint16_t> number(first.StateCount() * second.StateCount(), 0xFFFF);
    number[0] = 0;
    // pairs grows while it is walked: every pair reached is walked in turn.
    for (std::size_t s = 0; s < pairs.size(); ++s) {
        const auto [a, b] = pairs[s];
        product.states_.push_back(first.State(a));
        for (int k = 0; k < ElementKindCount; ++k) {
            const auto kind = static_cast<TElementKind>(k);
            const std::pair<std::uint16_t, std::uint16_t> next{first.Step(a, kind).Next, second.Step(b, kind).Next};
            std::uint16_t& id = number[next.first * second.StateCount() + next.second];
            if (id == 0xFFFF) {
                id = static_cast<std::uint16_t>(pairs.size());
                pairs.push_back(next);
            }
            TStep step;
            step.Next = id;
            product.steps_.push_back(step);
        }
    }
    product.tags_.assign(TagsPadding, '\0');
    return product;
}

template <class Tags>
TSwitchTable::TSwitchTable(const TElementTable& table, TKindSet kinds, Tags tags)
{
    // A state's number by its fields; the open styles make it 4 bits wider.
    const auto key = [](const TSwitchState& s) {
        return ((s.CurrentElement * ElementKindCount + s.OpenElement) * ElementKindCount + s.ColorElement) * 16 +
               (s.OpenStyles & 15);
    };
    constexpr std::uint16_t unseen = 0xFFFF;
    std::vector<std::uint16_t> number(ElementKindCount * ElementKindCount * ElementKindCount * 16, unseen);
    states_.push_back(TSwitchState{});
    number[key(states_[0])] = 0;
    std::string written;
    tags.Target = &written;
    // states_ grows while it is walked: every state reached is walked in turn.
    for (std::size_t s = 0; s < states_.size(); ++s) {
        for (int k = 0; k < ElementKindCount; ++k) {
            if ((kinds & (1u << k)) == 0) {
                steps_.push_back(TStep{});  // never looked up
                continue;
            }
            TSwitchState next = states_[s];
            written.clear();
            SwitchStep(next, table, static_cast<TElementKind>(k), tags);
            std::uint16_t& id = number[key(next)];
            if (id == unseen) {
                id = static_cast<std::uint16_t>(states_.size());
                states_.push_back(next);
            }
            TStep step;
            step.Next = id;
            step.TagsLength = static_cast<std::uint16_t>(written.size());
            step.TagsOffset = static_cast<std::uint32_t>(tags_.size());
            tags_ += written;
            steps_.push_back(step);
        }
    }
    tags_.append(TagsPadding, '\0');
}

// What the HTML5 pages write for a NUL byte, which parsers drop: U+2400
// SYMBOL FOR NULL on a UTF-8 page, U+FFFD REPLACEMENT CHARACTER as a
// reference otherwise. Padded to 8 bytes for one fixed-size copy.
struct TNulText {
    char Text[8];
    std::uint8_t Length;
};
inline constexpr TNulText Utf8NulText = {{'\xE2', '\x90', '\x80'}, 3};
inline constexpr TNulText ReferenceNulText = {{'&', '#', 'x', 'F', 'F', 'F', 'D', ';'}, 8};

// Writes a run's listing straight into the document's buffer. Writers make
// room once per step (Room), copy through the pointer it gives, and hand the
// end back (Advance): the position stays in a register for the whole step.
// The room is committed (zero-filled by std::string) a little ahead of the
// writing; when the cursor goes, the document is cut back to what was
// written, so a run ended by an exception keeps exactly the bytes written
// until then.
class TOutputCursor {
public:
    // Room every Room call adds to what it is asked for: block copies write
    // up to 63 bytes, an entity up to 2 bytes, past the end of what they count.
    static constexpr std::size_t Slack = 64;

    // Reads of the source in whole blocks stay before sourceEnd. With a sink,
    // what is written goes to it about every TTessivoHTML::SinkPiece bytes,
    // and out is reused from its start.
    TOutputCursor(std::string& out, const char* sourceEnd, TOutputSink* sink = nullptr)
        : out_(out), sourceEnd_(sourceEnd), sink_(sink)
    {
        cur_ = out.data() + out.size();
        end_ = cur_;
    }
    TOutputCursor(const TOutputCursor&) = delete;
    TOutputCursor& operator=(const TOutputCursor&) = delete;
    ~TOutputCursor() { out_.resize(Used()); }

    // Makes room for n more bytes and gives where they go.
    TESSIVO_ALWAYS_INLINE char* Room(std::size_t n)
    {
        if (static_cast<std::size_t>(end_ - cur_) < n + Slack)
            Grow(n);
        return cur_;
    }
    // The end of what was written from Room's pointer on.
    void Advance(char* to) { cur_ = to; }

    // Copies n bytes from a buffer readable up to readEnd; gives the end.
    TESSIVO_ALWAYS_INLINE static char* Copy(char* to, const char* p, std::size_t n, const char* readEnd)
    {
        // Tokens and tag texts are mostly short: a few block moves beat a call.
        if (n <= 64 && readEnd - p >= 64) {
            CopyBlock(to, p);
            CopyBlock(to + 16, p + 16);
            if (n > 32) {
                CopyBlock(to + 32, p + 32);
                CopyBlock(to + 48, p + 48);
            }
        } else {
            std::memcpy(to, p, n);
        }
        return to + n;
    }
    // Source bytes.
    TESSIVO_ALWAYS_INLINE char* Copy(char* to, const char* p, const char* end) const
    {
        return Copy(to, p, static_cast<std::size_t>(end - p), sourceEnd_);
    }
    static char* Copy(char* to, std::string_view text)
    {
        std::memcpy(to, text.data(), text.size());
        return to + text.size();
    }

    // Source bytes with & < > " written as entities, so that markup in the
    // source stays text in the page. Makes its own room.
    void PutEscaped(const char* p, const char* end) { PutEscaped<bytescan::Markup>(p, end, sourceEnd_, nullptr); }
    // The same, with each NUL byte written as nul (8 bytes readable, the
    // text's length in its last byte).
    void PutEscaped(const char* p, const char* end, const TNulText& nul)
    {
        PutEscaped<bytescan::MarkupOrNul>(p, end, sourceEnd_, &nul);
    }
    // A text of its own (a link's address, an id), escaped the same way: its
    // block reads stay inside it, as nothing is known to follow it.
    void PutEscaped(std::string_view text)
    {
        PutEscaped<bytescan::Markup>(text.data(), text.data() + text.size(), text.data() + text.size(), nullptr);
    }

private:
    // readEnd: how far p's buffer may be read in whole blocks.
    template <class Special>
    void PutEscaped(const char* p, const char* end, const char* readEnd, const TNulText* nul);

    std::size_t Used() const { return static_cast<std::size_t>(cur_ - out_.data()); }

    static void CopyBlock(char* to, const char* from)
    {
#ifdef TESSIVO_SSE2
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
#else
        std::memcpy(to, from, 16);
#endif
    }

    static char* CopyEntity(char* to, unsigned char c, const TNulText* nul)
    {
        if (c == 0 && nul) {
            std::memcpy(to, nul->Text, 8);
            return to + nul->Length;
        }
        // Each entity padded to 8 bytes: one fixed-size copy writes it.
        static constexpr char entities[4][8] = {"&amp;", "&lt;", "&gt;", "&quot;"};
        static constexpr std::uint8_t lengths[4] = {5, 4, 4, 6};
        const int i = c == '&' ? 0 : c == '<' ? 1 : c == '>' ? 2 : 3;
        std::memcpy(to, entities[i], 8);
        return to + lengths[i];
    }

    void Grow(std::size_t n)
    {
        // Everything before cur_ is final: no writer keeps a pointer from an
        // earlier Room call.
        if (sink_ && Used() >= TTessivoHTML::SinkPiece) {
            sink_->Write(std::string_view(out_.data(), Used()));
            cur_ = out_.data();
            if (static_cast<std::size_t>(end_ - cur_) >= n + Slack)
                return;
        }
        // Committing ahead keeps the zero-filling in cache and rare; growing
        // the step with what is written keeps a small page from zero-filling
        // many times its own size.
        const std::size_t used = Used();
        const std::size_t ahead = std::clamp<std::size_t>(used, 4 * 1024, 64 * 1024);
        out_.resize(used + n + Slack + ahead);
        cur_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }

    std::string& out_;
    const char* const sourceEnd_;
    TOutputSink* const sink_;
    char* cur_;
    char* end_;
};

template <class Special>
inline void TOutputCursor::PutEscaped(const char* p, const char* end, const char* readEnd, const TNulText* nul)
{
    // Worst case every byte becomes "&quot;" (or an 8-byte NUL): room is made
    // per block of the input, so a huge comment does not ask for eight times
    // its size at once.
    constexpr std::size_t block = 4096;
    while (p < end) {
        const char* const stop = end - p > static_cast<std::ptrdiff_t>(block) ? p + block : end;
        char* out = Room(static_cast<std::size_t>(stop - p) * 8);
#ifdef TESSIVO_SSE2
        while (p < stop && readEnd - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
            const std::ptrdiff_t count = stop - p < 16 ? stop - p : 16;
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(Special::Match(bytes))) &
                                  ((1u << count) - 1);
            if (mask == 0) {
                out += count;
                p += count;
                continue;
            }
            const int clean = std::countr_zero(mask);
            out += clean;
            p += clean;
            out = CopyEntity(out, static_cast<unsigned char>(*p++), nul);
        }
#endif
        for (; p < stop; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            if (Special::Is(c))
                out = CopyEntity(out, c, nul);
            else
                *out++ = *p;
        }
        Advance(out);
    }
}

// Appends bytes with & < > " written as entities (for page texts built
// outside a run).
inline void AppendEscaped(std::string& out, const char* p, const char* end)
{
    TOutputCursor cursor(out, end);
    cursor.PutEscaped(p, end);
}
