// The source scanner: one forward pass over Plain that cuts it into tokens and
// hands each token, with its element, to the run's writer.
#include "scanner.h"

#include <bit>
#include <cstring>

#include "bytescan.h"
#include "classicwriter.h"
#include "html5writer.h"
#include "lexicon.h"

constexpr std::array<std::string_view, 99> ReservedWords = {
    "and", "exports", "mod", "shr", "array", "file", "nil", "string", "as", "finalization",
    "not", "stringresource", "asm", "finally", "object", "then", "begin", "for", "of", "threadvar",
    "case", "function", "or", "to", "class", "goto", "out", "try", "const", "if",
    "packed", "type", "constructor", "implementation", "procedure", "unit", "destructor", "in", "program", "until",
    "dispinterface", "inherited", "property", "uses", "div", "initialization", "raise", "var", "do", "inline",
    "record", "while", "downto", "interface", "repeat", "with", "else", "is", "resourcestring", "xor",
    "end", "label", "set", "except", "library", "shl", "absolute", "external", "pascal", "safecall",
    "abstract", "far", "private", "stdcall", "assembler", "forward", "protected", "stored", "automated", "index",
    "public", "virtual", "cdecl", "message", "published", "write", "default", "name", "read", "writeonly",
    "dispid", "near", "readonly", "dynamic", "nodefault", "register", "export", "override", "resident",
};

constexpr std::string_view SymbolChars = "!%()*+,-./:;=?@[\\]^`{|}~";
constexpr std::string_view EscapedChars = "&<>\"";

namespace {

// What the first byte of a token decides. Bytes of no class start no token:
// they go out under Whitespace.
enum ByteClass : std::uint8_t {
    bcOther,
    bcNumberSign,
    bcApostrophe,
    bcSlash,
    bcLeftBrace,
    bcLeftParen,
    bcIdentStart,
    bcDigit,
    bcDollar,
    bcEscaped,
    bcSymbol,
};

enum BodyFlag : std::uint8_t {
    bfIdentBody = 1,
    bfDecimalBody = 2,
    bfHexBody = 4,
    bfSymbol = 8,
    bfDigit = 16,
};

struct Tables {
    std::uint8_t start[256]{};
    std::uint8_t body[256]{};
};

// A character as a table index: bytes 128..255 must not go negative.
constexpr unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

constexpr Tables MakeTables()
{
    Tables t{};
    for (char c : SymbolChars) {
        t.start[static_cast<unsigned char>(c)] = bcSymbol;
        t.body[static_cast<unsigned char>(c)] |= bfSymbol;
    }
    for (char c : EscapedChars)
        t.start[static_cast<unsigned char>(c)] = bcEscaped;
    for (int c = 'A'; c <= 'Z'; ++c) {
        t.start[c] = t.start[c + 32] = bcIdentStart;
        t.body[c] |= bfIdentBody;
        t.body[c + 32] |= bfIdentBody;
    }
    t.start[Byte('_')] = bcIdentStart;
    t.body[Byte('_')] |= bfIdentBody;
    for (int c = '0'; c <= '9'; ++c) {
        t.start[c] = bcDigit;
        t.body[c] |= bfIdentBody | bfDecimalBody | bfHexBody | bfDigit;
    }
    for (int c = 'A'; c <= 'F'; ++c) {
        t.body[c] |= bfHexBody;
        t.body[c + 32] |= bfHexBody;
    }
    t.body[Byte('$')] |= bfHexBody;
    t.body[Byte('.')] |= bfDecimalBody;
    t.start[Byte('#')] = bcNumberSign;
    t.start[Byte('\'')] = bcApostrophe;
    t.start[Byte('/')] = bcSlash;
    t.start[Byte('{')] = bcLeftBrace;
    t.start[Byte('(')] = bcLeftParen;
    t.start[Byte('$')] = bcDollar;
    return t;
}

constexpr Tables kTables = MakeTables();

inline bool Has(unsigned char c, std::uint8_t flag) { return (kTables.body[c] & flag) != 0; }

constexpr bool UnclassedMatchesTable()
{
    for (int c = 0; c < 256; ++c)
        if ((kTables.start[c] == bcOther) != bytescan::Unclassed::Is(static_cast<unsigned char>(c)))
            return false;
    return true;
}
static_assert(UnclassedMatchesTable(), "the whitespace run must end where a token can start");

// Reserved words by a perfect hash of the folded word as a key: its bytes in
// two little-endian 64-bit halves, zero past its length. No entry holds a zero
// byte, so the length is part of the key; every entry has a slot of its own,
// so one slot and two compares settle any word, with no branch to mispredict.
constexpr std::size_t kMaxWordLength = 14;
constexpr int kSlotBits = 9;
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
// Found by trying odd multipliers until no two entries share a slot.
constexpr std::uint64_t kSlotMultiplier = 0x9f49dc1c2bc9ea0full;

struct WordKey {
    std::uint64_t Low = 0;
    std::uint64_t High = 0;
};

constexpr WordKey KeyOf(const unsigned char* word, std::size_t n)
{
    WordKey key;
    for (std::size_t i = 0; i < n; ++i)
        (i < 8 ? key.Low : key.High) |= std::uint64_t{word[i]} << (8 * (i % 8));
    return key;
}

constexpr std::size_t SlotOf(WordKey key)
{
    return static_cast<std::size_t>(((key.Low ^ (key.High * 0x9E3779B1u)) * kSlotMultiplier) >> (64 - kSlotBits));
}

struct WordTable {
    WordKey slot[kSlots]{};  // all zero: empty
    bool perfect = true;
};

constexpr WordTable MakeWordTable()
{
    WordTable t{};
    for (std::string_view word : ReservedWords) {
        unsigned char w[kMaxWordLength]{};
        for (std::size_t j = 0; j < word.size(); ++j)
            w[j] = static_cast<unsigned char>(word[j]);
        const WordKey key = KeyOf(w, word.size());
        WordKey& slot = t.slot[SlotOf(key)];
        if (slot.Low != 0)
            t.perfect = false;
        slot = key;
    }
    return t;
}

constexpr WordTable kWordTable = MakeWordTable();
static_assert(kWordTable.perfect, "two reserved words share a slot: choose another kSlotMultiplier");

// An identifier of n (> 0) bytes at p; the buffer is readable up to readEnd.
inline bool IsReserved(const char* p, std::size_t n, const char* readEnd)
{
    // Words of one byte or of more than 14 match no entry; a longer word is
    // cut to 15 bytes, which still matches none.
    const std::size_t m = n < kMaxWordLength + 1 ? n : kMaxWordLength + 1;
    // Folding sets bit 5 of every byte: letters become lower case, digits stay,
    // '_' becomes DEL; no entry holds either of the last two.
    constexpr std::uint64_t fold = 0x2020202020202020ull;
    WordKey key;
    if (std::endian::native == std::endian::little && readEnd - p >= 16) {
        std::uint64_t low;
        std::uint64_t high;
        std::memcpy(&low, p, 8);
        std::memcpy(&high, p + 8, 8);
        const std::uint64_t lowMask = m >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * m)) - 1;
        const std::uint64_t highMask = m <= 8 ? 0 : (std::uint64_t{1} << (8 * (m - 8))) - 1;
        key = {(low | fold) & lowMask, (high | fold) & highMask};
    } else {
        unsigned char folded[kMaxWordLength + 1];
        for (std::size_t i = 0; i < m; ++i)
            folded[i] = static_cast<unsigned char>(p[i]) | 0x20;
        key = KeyOf(folded, m);
    }
    const WordKey& entry = kWordTable.slot[SlotOf(key)];
    return (entry.Low == key.Low) & (entry.High == key.High);
}

// The first c in [p, stop), or stop.
inline const char* FindIn(const char* p, const char* stop, char c)
{
    if (p >= stop)
        return stop;
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(stop - p));
    return hit ? static_cast<const char*>(hit) : stop;
}

// One forward pass over the text. Token scans stop at pause_, the position of
// the next whole percentage to report, so that progress moves and a stop is
// seen inside a token as long as the whole text, too.
template <class Writer, class Report>
class TScanner {
public:
    TScanner(const std::string& text, Writer& writer, Report& report, const bool& stopRequested, bool reporting)
        : begin_(text.data()), end_(text.data() + text.size()), writer_(writer), report_(report),
          stopRequested_(stopRequested)
    {
        // The run itself reports 1 before and 100 after the pass.
        nextPercent_ = reporting ? 2 : 100;
        pause_ = PositionOf(nextPercent_);
    }

    // Run and Token are inlined into ScanSource, whose scanner is then a
    // local with its fields in registers. Out of line, every byte a writer
    // stores could alias them, and they were read from memory again at each
    // token: 10% slower, whenever the compiler chose to leave one out.
    TESSIVO_ALWAYS_INLINE void Run()
    {
        if (stopRequested_)
            return;
        for (const char* p = begin_; p < end_;) {
            p = Token(p);
            if (!p)
                return;
            while (p >= pause_ && pause_ != end_)
                if (!Pause())
                    return;
        }
    }

private:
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
        report_(percent);
        return !stopRequested_;
    }

    // scan(p, stop): where the token ends in [p, stop), or stop when it goes
    // on. Null when a stop was requested during the token.
    template <class Scan>
    const char* Through(const char* p, Scan scan)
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
    const char* ClassRun(const char* p)
    {
        return Through(p, [this](const char* from, const char* stop) {
            return bytescan::SkipRun<Class>(from, stop, end_);
        });
    }

    template <std::uint8_t Flag>
    const char* FlagRun(const char* p)
    {
        return Through(p, [](const char* from, const char* stop) {
            while (from < stop && Has(Byte(*from), Flag))
                ++from;
            return from;
        });
    }

    // The first c from p: the end when there is none, null when stopped.
    const char* FindByte(const char* p, char c)
    {
        return Through(p, [c](const char* from, const char* stop) { return FindIn(from, stop, c); });
    }

    // Hands the token [p, end) to the writer; end is null when a stop came
    // during the token, which is then dropped.
    const char* Text(TElementKind kind, const char* p, const char* end)
    {
        if (end)
            writer_.Text(kind, p, end);
        return end;
    }
    const char* Escaped(TElementKind kind, const char* p, const char* end)
    {
        if (end)
            writer_.Escaped(kind, p, end);
        return end;
    }

    // Writes the token at p and gives its end; null when stopped inside it.
    TESSIVO_ALWAYS_INLINE const char* Token(const char* p)
    {
        const char* const next = p + 1;
        switch (kTables.start[Byte(*p)]) {
        case bcNumberSign:
            return Text(ekString, p, FlagRun<bfDigit>(next));
        case bcApostrophe:
            return Escaped(ekString, p, Closed(FindByte(next, '\''), 1));
        case bcSlash:
            if (next < end_ && *next == '/') {
                return Escaped(ekComment, p, Through(p + 2, [this](const char* from, const char* stop) {
                    return bytescan::FindFirst<bytescan::LineEnd>(from, stop, end_);
                }));
            }
            return Text(ekWhitespace, p, next);
        case bcLeftBrace:
            return Escaped(ekComment, p, Closed(FindByte(next, '}'), 1));
        case bcLeftParen:
            if (next < end_ && *next == '*')
                return Escaped(ekComment, p, Closed(FindCommentClose(p + 2), 2));
            [[fallthrough]];
        case bcSymbol:
            return Text(ekSymbol, p, FlagRun<bfSymbol>(next));
        case bcIdentStart: {
            const char* const end = ClassRun<bytescan::IdentBody>(next);
            if (!end)
                return nullptr;
            return Text(IsReserved(p, static_cast<std::size_t>(end - p), end_) ? ekReservedWord : ekIdentifier, p, end);
        }
        case bcDigit:
            return Text(ekNumber, p, FlagRun<bfDecimalBody>(next));
        case bcDollar:
            return Text(ekNumber, p, FlagRun<bfHexBody>(next));
        case bcEscaped:
            return Escaped(ekSymbol, p, next);
        default:
            // A run of such bytes all go out under whitespace with nothing
            // between them: one step.
            return Text(ekWhitespace, p, ClassRun<bytescan::Unclassed>(next));
        }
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
                const char* star = FindIn(from, stop, '*');
                if (star == stop || (end_ - star >= 2 && star[1] == ')'))
                    return star;
                from = star + 1;
            }
        });
    }

    const char* const begin_;
    const char* const end_;
    Writer& writer_;
    Report& report_;
    const bool& stopRequested_;
    int nextPercent_;
    const char* pause_;
};

}  // namespace

bool IsReservedWord(std::string_view word)
{
    // An empty word would meet an empty slot.
    return !word.empty() && IsReserved(word.data(), word.size(), word.data() + word.size());
}

template <class Writer>
void ScanSource(TTessivoHTML& converter, Writer& writer)
{
    const auto report = [&converter](int percent) { converter.ReportProgress(percent); };
    TScanner scanner(converter.plain_, writer, report, converter.stopRequested_, static_cast<bool>(converter.onProgress_));
    scanner.Run();
}

template void ScanSource(TTessivoHTML&, TClassicWriter&);
template void ScanSource(TTessivoHTML&, THtml5Writer<false>&);
template void ScanSource(TTessivoHTML&, THtml5Writer<true>&);
