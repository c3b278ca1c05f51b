// The classic reading: the original plain rules, one forward pass that
// knows nothing of directives, asm blocks or context.
#include "scanner.h"

#include "classicwriter.h"
#include "html5writer.h"
#include "tokenwriter.h"
#include "lexicon.h"
#include "scancore.h"

namespace {

using scancore::Byte;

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

// Bits, not values, since one byte can continue several kinds of run: '5' carries 1, 2, 4 and 16,
// so its entry is 23.
enum BodyFlag : std::uint8_t {
    bfIdentBody = 1,
    bfDecimalBody = 2,
    bfHexBody = 4,
    bfSymbol = 8,
    bfDigit = 16,
};

// The first byte of a token is looked up in start, the bytes after it in body, so one character
// can have a different role in each.
struct Tables {
    std::uint8_t start[256]{};
    std::uint8_t body[256]{};
};

// Order matters for start: a later assignment replaces an earlier one, so a character of
// SymbolChars that gets its own class below keeps only that class. Body flags are or-ed in, so
// such a character still continues a symbol run.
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
    // Body only: these letters still start identifiers, and count as hex digits just after a '$'.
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

// Tries all 256 byte values at compile time, so a printable character left without a start class
// stops the build.
constexpr bool UnclassedMatchesTable()
{
    for (int c = 0; c < 256; ++c)
        if ((kTables.start[c] == bcOther) != bytescan::Unclassed::Is(static_cast<unsigned char>(c)))
            return false;
    return true;
}
static_assert(UnclassedMatchesTable(), "the whitespace run must end where a token can start");

template <class Writer>
class TClassicScanner final : public TScanCore<TClassicScanner<Writer>, Writer> {
    using Core = TScanCore<TClassicScanner<Writer>, Writer>;
    using Core::end_;
    using Core::Through;
    using Core::Text;
    using Core::Escaped;
    using Core::Closed;
    using Core::FindByte;
    using Core::FindCommentClose;

    template <std::uint8_t Flag>
    const char* FlagRun(const char* p)
    {
        return Core::template FlagRun<Flag>(p, kTables.body);
    }
    template <class Class>
    const char* ClassRun(const char* p)
    {
        return Core::template ClassRun<Class>(p);
    }

public:
    using Core::Core;

    // Writes the token at p and gives its end; null when stopped inside it.
    TESSIVO_ALWAYS_INLINE const char* Token(const char* p)
    {
        const char* const next = p + 1;
        switch (kTables.start[Byte(*p)]) {
        case bcNumberSign:
            // Decimal digits only, so "#13#10" gives two tokens, and in "#$0D" the '#' stands
            // alone before a number.
            return Text(ekString, p, FlagRun<bfDigit>(next));
        case bcApostrophe:
            // The search stops at the next apostrophe, so a doubled one ends a string and starts
            // another: 'it''s' is written as two strings.
            return Escaped(ekString, p, Closed(FindByte(next, '\''), 1));
        case bcSlash:
            if (next < end_ && *next == '/') {
                // The line end stays out of the comment and starts the next token, under
                // whitespace.
                return Escaped(ekComment, p, Through(p + 2, [this](const char* from, const char* stop) {
                    return bytescan::FindFirst<bytescan::LineEnd>(from, stop, end_);
                }));
            }
            return Text(ekWhitespace, p, next);
        case bcLeftBrace:
            return Escaped(ekComment, p, Closed(FindByte(next, '}'), 1));
        case bcLeftParen:
            // Searching from p + 2 keeps the opening star from serving as the closing one, as in
            // "(*)".
            if (next < end_ && *next == '*')
                return Escaped(ekComment, p, Closed(FindCommentClose(p + 2), 2));
            [[fallthrough]];
        case bcSymbol:
            return Text(ekSymbol, p, FlagRun<bfSymbol>(next));
        case bcIdentStart: {
            const char* const end = ClassRun<bytescan::IdentBody>(next);
            // Null has to be caught before the length is computed, and a word is looked up only
            // once its end is known.
            if (!end)
                return nullptr;
            return Text(IsClassicReserved(p, static_cast<std::size_t>(end - p), end_) ? ekReservedWord : ekIdentifier, p, end);
        }
        case bcDigit:
            // Dots count as part of the number, so "1..5" is one token, while "1e5" ends after the
            // 1.
            return Text(ekNumber, p, FlagRun<bfDecimalBody>(next));
        case bcDollar:
            return Text(ekNumber, p, FlagRun<bfHexBody>(next));
        case bcEscaped:
            // One byte per token: neighbouring characters of this class are never joined.
            return Escaped(ekSymbol, p, next);
        default:
            // A run of such bytes all go out under whitespace with nothing
            // between them: one step.
            return Text(ekWhitespace, p, ClassRun<bytescan::Unclassed>(next));
        }
    }
};

}  // namespace

template <ListingWriter Writer>
void ScanClassic(TTessivoHTML& converter, Writer& writer)
{
    TClassicScanner<Writer> scanner(converter, writer);
    scanner.Run();
}

// The template's body is visible only in this source file, so each writer type used elsewhere
// needs its own instantiation here, or linking fails.
template void ScanClassic(TTessivoHTML&, TClassicWriter&);
template void ScanClassic(TTessivoHTML&, THtml5Writer<false>&);
template void ScanClassic(TTessivoHTML&, THtml5Writer<true>&);
template void ScanClassic(TTessivoHTML&, TTokenWriter&);
template void ScanClassic(TTessivoHTML&, TTokenList&);
