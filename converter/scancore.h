// The scanning core both readings share: one forward pass over the text,
// progress pauses inside tokens, and the searches tokens are made of. A
// reading adds its token rules (Token). Internal to the converter library.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "bytescan.h"
#include "tessivohtml.h"
#include "writer.h"

namespace scancore {

// A character as a table index: bytes 128..255 must not go negative.
constexpr unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

// The first c in [p, stop), or stop.
inline const char* FindIn(const char* p, const char* stop, char c)
{
    if (p >= stop)
        return stop;
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(stop - p));
    return hit ? static_cast<const char*>(hit) : stop;
}

}  // namespace scancore

// One forward pass over the converter's Plain; Rules (the derived class)
// gives Token(p): writes the token at p and gives its end, null when stopped
// inside it. Token scans stop at pause_, the position of the next whole
// percentage to report, so that progress moves and a stop is seen inside a
// token as long as the whole text, too.
template <class Rules, class Writer>
class TScanCore {
public:
    TScanCore(TTessivoHTML& converter, Writer& writer)
        : begin_(converter.Plain().data()), end_(begin_ + converter.Plain().size()), writer_(writer),
          converter_(converter)
    {
        // The run itself reports 1 before and 100 after the pass.
        nextPercent_ = converter.OnProgress() ? 2 : 100;
        pause_ = PositionOf(nextPercent_);
    }

    // Run and Token are inlined into the scan function, whose scanner is then
    // a local with its fields in registers. Out of line, every byte a writer
    // stores could alias them, and they were read from memory again at each
    // token: 10% slower, whenever the compiler chose to leave one out.
    TESSIVO_ALWAYS_INLINE void Run()
    {
        if (converter_.StopRequested())
            return;
        // One test a token as long as no percentage is due: pause_ is the
        // end when there is nothing more to report.
        for (const char* p = begin_; p;) {
            if (p >= pause_ && (pause_ == end_ || !CaughtUp(p) || p == end_))
                return;
            p = static_cast<Rules*>(this)->Token(p);
        }
    }

protected:
    // Reports the percentages the scan has passed at p. False when a stop
    // was requested.
    TESSIVO_ALWAYS_INLINE bool CaughtUp(const char* p)
    {
        while (p >= pause_ && pause_ != end_)
            if (!Pause())
                return false;
        return true;
    }

    // The first position at or past `percent` percent of the text; the end
    // when there is nothing more to report.
    const char* PositionOf(int percent) const
    {
        const auto len = static_cast<std::size_t>(end_ - begin_);
        if (percent >= 100)
            return end_;
        return begin_ + (static_cast<std::size_t>(percent) * len + 99) / 100;
    }

    // Reports the percentage reached at pause_. False when a stop is requested.
    bool Pause()
    {
        const auto len = static_cast<std::size_t>(end_ - begin_);
        const int percent = static_cast<int>(static_cast<std::size_t>(pause_ - begin_) * 100 / len);
        nextPercent_ = percent + 1;
        pause_ = PositionOf(nextPercent_);
        if (converter_.OnProgress())
            converter_.OnProgress()(converter_, percent);
        return !converter_.StopRequested();
    }

    // scan(p, stop): where the token ends in [p, stop), or stop when it goes
    // on. Null when a stop was requested during the token.
    template <class Scan>
    TESSIVO_ALWAYS_INLINE const char* Through(const char* p, Scan scan)
    {
        for (;;) {
            // A token's opening may already reach past the pause.
            if (p < pause_ || pause_ == end_) {
                p = scan(p, pause_);
                if (p < pause_ || pause_ == end_)
                    return p;
            }
            if (!Pause())
                return nullptr;
        }
    }

    template <class Class>
    TESSIVO_ALWAYS_INLINE const char* ClassRun(const char* p)
    {
        return Through(p, [this](const char* from, const char* stop) {
            return bytescan::SkipRun<Class>(from, stop, end_);
        });
    }

    template <class Class>
    const char* FindClass(const char* p)
    {
        return Through(p, [this](const char* from, const char* stop) {
            return bytescan::FindFirst<Class>(from, stop, end_);
        });
    }

    // The end of the run from p of bytes whose entry in table has the flag.
    template <std::uint8_t Flag>
    const char* FlagRun(const char* p, const std::uint8_t (&table)[256])
    {
        return Through(p, [&table](const char* from, const char* stop) {
            while (from < stop && (table[scancore::Byte(*from)] & Flag) != 0)
                ++from;
            return from;
        });
    }

    // The first c from p: the end when there is none, null when stopped.
    const char* FindByte(const char* p, char c)
    {
        return Through(p, [c](const char* from, const char* stop) { return scancore::FindIn(from, stop, c); });
    }

    // Past a closing delimiter of `width` bytes found at `close` (the end:
    // none, the token runs to the end; null: stopped).
    const char* Closed(const char* close, int width) const
    {
        return close && close != end_ ? close + width : close;
    }

    // The "*)" that closes a comment whose body starts at p: the end when
    // there is none, null when stopped.
    const char* FindCommentClose(const char* p)
    {
        return Through(p, [this](const char* from, const char* stop) {
            for (;;) {
                const char* star = scancore::FindIn(from, stop, '*');
                if (star == stop || (end_ - star >= 2 && star[1] == ')'))
                    return star;
                from = star + 1;
            }
        });
    }

    // The same for comments that nest, as Free Pascal's modes fpc and objfpc
    // read them: the '}' or "*)" that closes the comment p opens, { or (*.
    const char* FindNestedCommentClose(const char* p)
    {
        int open = 1;
        if (*p == '{')
            return Through(p + 1, [&open](const char* from, const char* stop) {
                return bytescan::NestedBraceClose(from, stop, open);
            });
        return Through(p + 2, [&open](const char* from, const char* stop) {
            return bytescan::StarParenClose(from, stop, true, open);
        });
    }

    // Hands the token [p, end) to the writer; end is null when a stop came
    // during the token, which is then dropped.
    TESSIVO_ALWAYS_INLINE const char* Text(TElementKind kind, const char* p, const char* end)
    {
        if (end)
            writer_.Text(kind, p, end);
        return end;
    }
    TESSIVO_ALWAYS_INLINE const char* Escaped(TElementKind kind, const char* p, const char* end)
    {
        if (end)
            writer_.Escaped(kind, p, end);
        return end;
    }

    const char* const begin_;
    const char* const end_;
    Writer& writer_;
    TTessivoHTML& converter_;
    int nextPercent_;
    const char* pause_;
};
