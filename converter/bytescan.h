// Searches over runs of bytes for the scanner and the writers: 16 bytes at a
// time with SSE2 (every x86-64 build), one at a time elsewhere. Internal to the
// converter library.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// TESSIVO_NO_SIMD builds the byte-at-a-time forms, to test them on x86-64.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(TESSIVO_NO_SIMD)
#include <emmintrin.h>
#define TESSIVO_SSE2 1
#endif

// For the few functions of the scan whose inlining decides the speed: left
// to itself, the compiler drops one now and then as the code around changes.
#if defined(__GNUC__)
#define TESSIVO_ALWAYS_INLINE [[gnu::always_inline]] inline
#define TESSIVO_NOINLINE [[gnu::noinline]]
#elif defined(_MSC_VER)
#define TESSIVO_ALWAYS_INLINE __forceinline
#define TESSIVO_NOINLINE __declspec(noinline)
#else
#define TESSIVO_ALWAYS_INLINE inline
#define TESSIVO_NOINLINE
#endif

namespace bytescan {

// Byte classes. Is() answers for one byte; with SSE2, Match() for 16 at once
// (0xFF in each matching lane).

// Identifier bodies: ASCII letters, digits, '_'.
struct IdentBody {
    static constexpr bool Is(unsigned char c)
    {
        return static_cast<unsigned char>((c | 0x20) - 'a') < 26 || static_cast<unsigned char>(c - '0') < 10 || c == '_';
    }
#ifdef TESSIVO_SSE2
    static __m128i Match(__m128i v)
    {
        const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
        const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
        // x <= n unsigned, lane by lane: min(x, n) == x.
        const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(25)), letter);
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
        return _mm_or_si128(_mm_or_si128(isLetter, isDigit), _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
    }
#endif
};

// Bytes that start no token: controls, blanks, DEL and everything from 128 up.
struct Unclassed {
    static constexpr bool Is(unsigned char c) { return c <= ' ' || c >= 127; }
#ifdef TESSIVO_SSE2
    static __m128i Match(__m128i v)
    {
        // Signed, bytes from 128 up are negative and so below '!'.
        return _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8('!')), _mm_cmpeq_epi8(v, _mm_set1_epi8(127)));
    }
#endif
};

// Blanks and control bytes: everything up to the space, and DEL.
struct Control {
    static constexpr bool Is(unsigned char c) { return c <= ' ' || c == 127; }
#ifdef TESSIVO_SSE2
    static __m128i Match(__m128i v)
    {
        // x <= ' ' unsigned: min(x, ' ') == x.
        return _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(' ')), v), _mm_cmpeq_epi8(v, _mm_set1_epi8(127)));
    }
#endif
};

// Where a one-line string stops: its apostrophe, or a line end.
struct StringStop {
    static constexpr bool Is(unsigned char c) { return c == '\'' || c == '\n' || c == '\r'; }
#ifdef TESSIVO_SSE2
    static __m128i Match(__m128i v)
    {
        return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\'')),
                            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    }
#endif
};

// Bytes below 128.
struct Ascii {
    static constexpr bool Is(unsigned char c) { return c < 0x80; }
#ifdef TESSIVO_SSE2
    static __m128i Match(__m128i v) { return _mm_cmpgt_epi8(v, _mm_set1_epi8(-1)); }
#endif
};

// The characters written as entities.
struct Markup {
    static constexpr bool Is(unsigned char c) { return c == '&' || c == '<' || c == '>' || c == '"'; }
#ifdef TESSIVO_SSE2
    static __m128i Match(__m128i v)
    {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
                            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
    }
#endif
};

// The characters written as entities, and NUL, which HTML parsers drop and
// the HTML5 pages write as a character of its own.
struct MarkupOrNul {
    static constexpr bool Is(unsigned char c) { return Markup::Is(c) || c == 0; }
#ifdef TESSIVO_SSE2
    static __m128i Match(__m128i v)
    {
        return _mm_or_si128(Markup::Match(v), _mm_cmpeq_epi8(v, _mm_setzero_si128()));
    }
#endif
};

struct LineEnd {
    static constexpr bool Is(unsigned char c) { return c == '\n' || c == '\r'; }
#ifdef TESSIVO_SSE2
    static __m128i Match(__m128i v)
    {
        return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    }
#endif
};

// Blanks a browser shows as empty space: space, tab, line ends.
struct Blank {
    static constexpr bool Is(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
#ifdef TESSIVO_SSE2
    static __m128i Match(__m128i v)
    {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                            LineEnd::Match(v));
    }
#endif
};

#ifdef TESSIVO_SSE2
// Bit i set: byte i of the block at p is of the class.
template <class Class>
inline unsigned MatchMask(const char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(Class::Match(v)));
}
#endif

// The first position in [p, stop) whose byte is (Wanted) or is not (!Wanted)
// of the class, or stop. Blocks are read up to readEnd, the end of the whole
// buffer (readEnd >= stop), so short runs need no byte loop either.
template <class Class, bool Wanted>
TESSIVO_ALWAYS_INLINE const char* Seek(const char* p, const char* stop, const char* readEnd)
{
#ifdef TESSIVO_SSE2
    for (; p < stop && readEnd - p >= 16; p += 16) {
        unsigned mask = MatchMask<Class>(p);
        if (!Wanted)
            mask ^= 0xFFFF;
        if (mask != 0) {
            const char* found = p + std::countr_zero(mask);
            return found < stop ? found : stop;
        }
    }
#else
    (void)readEnd;
#endif
    while (p < stop && Class::Is(static_cast<unsigned char>(*p)) != Wanted)
        ++p;
    return p < stop ? p : stop;
}

// The end of the run of bytes of the class that starts at p (at most stop).
template <class Class>
TESSIVO_ALWAYS_INLINE const char* SkipRun(const char* p, const char* stop, const char* readEnd)
{
    return Seek<Class, false>(p, stop, readEnd);
}

// The first byte of the class in [p, stop), or stop.
template <class Class>
TESSIVO_ALWAYS_INLINE const char* FindFirst(const char* p, const char* stop, const char* readEnd)
{
    return Seek<Class, true>(p, stop, readEnd);
}

// Whether every byte of [p, end) is of the class.
template <class Class>
TESSIVO_ALWAYS_INLINE bool All(const char* p, const char* end, const char* readEnd)
{
    return SkipRun<Class>(p, end, readEnd) == end;
}

// The '}' that closes a brace comment whose braces nest (Free Pascal's
// modes fpc and objfpc), its body going on at p: the first in [p, stop) that
// leaves no brace open, or stop. open counts the braces open, the comment's
// own included, from one call to the next.
inline const char* NestedBraceClose(const char* p, const char* stop, int& open)
{
    // Each '}', then the '{' before it: most comments hold none, and two
    // library searches cost less than one of both bytes.
    for (;;) {
        const void* hit = p < stop ? std::memchr(p, '}', static_cast<std::size_t>(stop - p)) : nullptr;
        const char* close = hit ? static_cast<const char*>(hit) : stop;
        for (const char* q = p; q < close;) {
            const void* opener = std::memchr(q, '{', static_cast<std::size_t>(close - q));
            if (!opener)
                break;
            ++open;
            q = static_cast<const char*>(opener) + 1;
        }
        if (close == stop || --open == 0)
            return close;
        p = close + 1;
    }
}

// The "*)" that closes a (* *) comment whose body goes on at p, p[-1] and
// stop[0] readable: the first in [p, stop), or stop. Nesting (open counts the
// comments open, the comment's own included), "(*" opens one more, but
// "(*)", which closes one, as Free Pascal reads it.
inline const char* StarParenClose(const char* p, const char* stop, bool nested, int& open)
{
    for (;;) {
        if (p >= stop)
            return stop;
        const void* hit = std::memchr(p, '*', static_cast<std::size_t>(stop - p));
        if (!hit)
            return stop;
        const char* star = static_cast<const char*>(hit);
        if (star[1] == ')') {
            if (!nested || --open == 0)
                return star;
        } else if (nested && star[-1] == '(') {
            ++open;
        }
        p = star + 1;
    }
}

// The length of the valid UTF-8 sequence of a character from U+0080 up that
// starts at p (end: the end of the buffer), or 0: no overlong forms, no
// surrogates, nothing past U+10FFFF.
inline int Utf8Length(const char* p, const char* end)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const auto left = end - p;
    int extra;
    std::uint32_t code;
    if ((u[0] & 0xE0) == 0xC0) {
        extra = 1;
        code = u[0] & 0x1F;
    } else if ((u[0] & 0xF0) == 0xE0) {
        extra = 2;
        code = u[0] & 0x0F;
    } else if ((u[0] & 0xF8) == 0xF0) {
        extra = 3;
        code = u[0] & 0x07;
    } else {
        return 0;
    }
    if (left <= extra)
        return 0;
    for (int i = 1; i <= extra; ++i) {
        if ((u[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (u[i] & 0x3F);
    }
    static constexpr std::uint32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
    if (code < smallest[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return extra + 1;
}

// Whether a UTF-8 byte order mark (U+FEFF) starts at p.
inline bool IsByteOrderMark(const char* p, const char* end)
{
    return end - p >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
           static_cast<unsigned char>(p[2]) == 0xBF;
}

}  // namespace bytescan
