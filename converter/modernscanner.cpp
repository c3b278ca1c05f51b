// The modern reading: Pascal as Free Pascal 3.2 and Delphi 12 read it.
// Comments wherever they start, directives, one-line and multi-line strings,
// character literals, numbers with separators, fractions, exponents and
// radix prefixes, escaped and UTF-8 identifiers, asm blocks, and directive
// words decided by the word context.
#include "scanner.h"

#include "classicwriter.h"
#include "html5writer.h"
#include "tokenwriter.h"
#include "lexicon.h"
#include "scancore.h"
#include "wordcontext.h"

namespace {

using scancore::Byte;

// What the first byte of a token decides.
enum ByteClass : std::uint8_t {
    bcControl,  // blanks and control bytes
    bcHigh,     // 128 and up: a UTF-8 letter, a byte order mark, or an invalid byte
    bcApostrophe,
    bcNumberSign,
    bcSlash,
    bcLeftBrace,
    bcLeftParen,
    bcIdentStart,
    bcDigit,
    bcDollar,
    bcPercent,
    bcAmpersand,
    bcCaret,
    bcSymbol,
};

enum BodyFlag : std::uint8_t {
    bfDigit = 1,
    bfHex = 2,
    bfOctal = 4,
    bfBinary = 8,
    bfRunSymbol = 16,  // continues a run of symbols
    bfMarkup = 32,     // written as an entity
    bfIdentStart = 64,
    bfOpener = 128,    // '(', '/', '^': continues a run unless it opens a comment, or may start a character
};

struct Tables {
    std::uint8_t start[256]{};
    std::uint8_t body[256]{};
};

constexpr Tables MakeTables()
{
    Tables t{};
    for (int c = 0; c < 256; ++c)
        t.start[c] = c <= ' ' || c == 127 ? bcControl : c >= 128 ? bcHigh : bcSymbol;
    for (int c = '!'; c <= '~'; ++c)
        t.body[c] |= bfRunSymbol;
    for (int c = 'A'; c <= 'Z'; ++c) {
        t.start[c] = t.start[c + 32] = bcIdentStart;
        t.body[c] |= bfIdentStart;
        t.body[c + 32] |= bfIdentStart;
        t.body[c] &= ~bfRunSymbol;
        t.body[c + 32] &= ~bfRunSymbol;
    }
    t.start[Byte('_')] = bcIdentStart;
    t.body[Byte('_')] = bfIdentStart;
    for (int c = '0'; c <= '9'; ++c) {
        t.start[c] = bcDigit;
        t.body[c] = bfDigit | bfHex | (c <= '7' ? bfOctal : 0) | (c <= '1' ? bfBinary : 0);
    }
    for (int c = 'A'; c <= 'F'; ++c) {
        t.body[c] |= bfHex;
        t.body[c + 32] |= bfHex;
    }
    // These start tokens of their own, so a run of symbols stops before them.
    for (char c : std::string_view("'#$%&{")) {
        t.body[Byte(c)] &= ~bfRunSymbol;
    }
    for (char c : std::string_view("(/^"))
        t.body[Byte(c)] = bfOpener;
    for (char c : std::string_view("<>\"&"))
        t.body[Byte(c)] |= bfMarkup;
    t.start[Byte('\'')] = bcApostrophe;
    t.start[Byte('#')] = bcNumberSign;
    t.start[Byte('/')] = bcSlash;
    t.start[Byte('{')] = bcLeftBrace;
    t.start[Byte('(')] = bcLeftParen;
    t.start[Byte('$')] = bcDollar;
    t.start[Byte('%')] = bcPercent;
    t.start[Byte('&')] = bcAmpersand;
    t.start[Byte('^')] = bcCaret;
    return t;
}

constexpr Tables kTables = MakeTables();

constexpr unsigned IndexOf(TWordId id)
{
    for (std::size_t i = 0; i < ModernWords.size(); ++i)
        if (ModernWords[i].Id == id)
            return static_cast<unsigned>(i + 1);
    return 0;
}
// What ModernWordLookup gives for "asm", compared whole: one test a word.
constexpr unsigned AsmLookup = wlSpecial | (static_cast<unsigned>(TWordId::Asm) << 10) | IndexOf(TWordId::Asm);
static_assert(AsmLookup == lexicon::ModernTable.Lookup[lexicon::SlotOf<lexicon::ModernSlotBits>(
                                lexicon::KeyOf("asm"), lexicon::ModernMultiplier)],
              "the lookup of asm");

constexpr bool ControlMatchesTable()
{
    for (int c = 0; c < 256; ++c)
        if ((kTables.start[c] == bcControl) != bytescan::Control::Is(static_cast<unsigned char>(c)))
            return false;
    return true;
}
static_assert(ControlMatchesTable(), "the run of blanks must end where a token can start");

inline bool Has(char c, std::uint8_t flag)
{
    return (kTables.body[Byte(c)] & flag) != 0;
}

template <class Writer>
class TModernScanner final : public TScanCore<TModernScanner<Writer>, Writer> {
    using Core = TScanCore<TModernScanner<Writer>, Writer>;
    using Core::begin_;
    using Core::end_;
    using Core::Through;
    using Core::Text;
    using Core::Escaped;
    using Core::Closed;
    using Core::FindByte;
    using Core::FindCommentClose;

public:
    TModernScanner(TTessivoHTML& converter, Writer& writer) : Core(converter, writer), context_(begin_, end_) {}

    // Writes the token at p and gives its end; null when stopped inside it.
    TESSIVO_ALWAYS_INLINE const char* Token(const char* p)
    {
        const char* const next = p + 1;
        // The three kinds most tokens are, tested one after the other before
        // the jump for the rest: a chain of tests is guessed better than one
        // jump to many places, 4 to 8% of the time of a run.
        const std::uint8_t start = kTables.start[Byte(*p)];
        if (start == bcIdentStart)
            return WordToken(p, Core::template ClassRun<bytescan::IdentBody>(next));
        if (start == bcControl)
            return Blanks(p, next);
        if (start != bcSymbol) {
            switch (start) {
            case bcApostrophe:
                return StringToken(p, ekString);
            case bcDigit:
                return NumberToken(p, Number(p), ekNumber);
            case bcLeftBrace:
                return CommentToken(p);
            case bcLeftParen:
                // p[1] is readable at the text's end too: its terminator.
                if (p[1] == '*')
                    return CommentToken(p);
                break;
            case bcSlash:
                if (p[1] == '/')
                    return CommentToken(p);
                break;
            case bcNumberSign:
            case bcDollar:
            case bcPercent:
            case bcAmpersand:
                if (const char* end = Prefixed(p); end != p)
                    return end;
                break;
            case bcCaret:
                if (MayStartControlCharacter(p))
                    if (const char* end = ControlCharacter(p); end != p)
                        return end;
                break;
            default:  // bcHigh
                return HighToken(p);
            }
        }
        // Symbols, and each case that takes no token of its own: the
        // writer's code for a run of symbols is in the loop once, not once
        // per case.
        return SymbolRun(p, next);
    }

private:
    // A token that '#', '$', '%' or '&' at p starts: a character literal, a
    // number, an escaped identifier. Its end, null when stopped inside it, or
    // p itself (nothing written) when it starts none: then it is a symbol.
    // Out of line: these are few.
    TESSIVO_NOINLINE const char* Prefixed(const char* p)
    {
        const char* const next = p + 1;
        switch (*p) {
        case '#':
            if (const char* end = CharacterEnd(p)) {
                context_.Literal();
                // "#&15": the '&' is markup.
                return next[0] == '&' ? Escaped(ekString, p, end) : Text(ekString, p, end);
            }
            return p;
        case '$':
            if (next < end_ && Has(*next, bfHex))
                return NumberToken(p, Digits(next, bfHex), ekNumber);
            return p;
        case '%':
            if (next < end_ && Has(*next, bfBinary))
                return NumberToken(p, Digits(next, bfBinary), ekNumber);
            return p;
        default:  // '&': the '&' of both is markup.
            if (next < end_ && Has(*next, bfOctal)) {
                context_.Literal();
                return Escaped(ekNumber, p, Digits(next, bfOctal));
            }
            if (next < end_ && StartsIdentifier(next)) {
                // An escaped identifier, "&begin": never reserved.
                const char* end = WordEnd(next);
                if (end)
                    context_.Identifier();
                return Escaped(ekIdentifier, p, end);
            }
            return p;
        }
    }

    // Whether "^M" at p has the shape of a control character: a letter or one
    // of @[\]_ after the caret, and no more of a name after it. p[1] is
    // readable at the text's end too: its terminator.
    static bool MayStartControlCharacter(const char* p)
    {
        const char c = p[1];
        const bool letter = Has(c, bfIdentStart) || c == '@' || c == '[' || c == '\\' || c == ']';
        return letter && !bytescan::IdentBody::Is(Byte(p[2]));
    }

    // Whether the caret at q, inside a run of symbols, may start a control
    // character: not after ')', ']' or '^'. Out of line, as the run's loop
    // would only carry it.
    TESSIVO_NOINLINE static bool CaretEndsRun(const char* q)
    {
        return q[-1] != ')' && q[-1] != ']' && q[-1] != '^' && MayStartControlCharacter(q);
    }

    // The control character at p, "^M" for #13, where an operand comes
    // (Free Pascal's reading; "P^" and a type's "^T" are carets): its end,
    // null when stopped, or p when it is none. Out of line: these are few.
    TESSIVO_NOINLINE const char* ControlCharacter(const char* p)
    {
        const char* end = p + 2;
        if (!context_.ControlCharacterAt(end))
            return p;
        context_.Literal();
        return Text(ekString, p, end);
    }

    // A word [p, end) that goes on in UTF-8 from end: none of the table's.
    TESSIVO_NOINLINE const char* Utf8Word(const char* p, const char* end)
    {
        end = WordEnd(end);
        if (!end)
            return nullptr;
        context_.Identifier();
        return Text(ekIdentifier, p, end);
    }

    // A token that a byte from 128 up starts: a UTF-8 identifier, or blanks
    // (a byte order mark, a byte that is no UTF-8). Out of line: these are few.
    TESSIVO_NOINLINE const char* HighToken(const char* p)
    {
        if (StartsIdentifier(p))
            return Utf8Word(p, p);
        return Blanks(p, p);
    }

    bool OpensComment(const char* p) const
    {
        // p[1] is readable at the text's end too (its terminator, no '*' or
        // '/'); bitwise, as whether a comment comes is no better than a guess.
        return (p[0] == '{') | ((p[0] == '(') & (p[1] == '*')) | ((p[0] == '/') & (p[1] == '/'));
    }

    // Whether an identifier starts at p: an ASCII letter or '_', or a UTF-8
    // letter from U+0080 up (a byte order mark is none).
    bool StartsIdentifier(const char* p) const
    {
        if (Has(*p, bfIdentStart))
            return true;
        return Byte(*p) >= 0x80 && !bytescan::IsByteOrderMark(p, end_) && bytescan::Utf8Length(p, end_) > 0;
    }

    // The end of the identifier whose first byte is at p: ASCII letters,
    // digits, '_' and UTF-8 characters. Null when stopped.
    const char* WordEnd(const char* p)
    {
        return Through(p, [this](const char* from, const char* stop) {
            for (;;) {
                from = bytescan::SkipRun<bytescan::IdentBody>(from, stop, end_);
                if (from >= stop || Byte(*from) < 0x80 || bytescan::IsByteOrderMark(from, end_))
                    return from;
                const int length = bytescan::Utf8Length(from, end_);
                if (length == 0)
                    return from;
                from += length;
            }
        });
    }

    // A word [p, end): reserved, a directive word acting, or an identifier.
    TESSIVO_ALWAYS_INLINE const char* WordToken(const char* p, const char* end)
    {
        if (!end)
            return nullptr;
        // *end is readable at the text's end too: its terminator.
        if (static_cast<signed char>(*end) < 0)
            return Utf8Word(p, end);
        const unsigned lookup = ModernWordLookup(p, static_cast<std::size_t>(end - p), end_);
        const TElementKind kind = context_.Word(lookup, end);
        Text(kind, p, end);
        if (lookup == AsmLookup)
            return AsmBlock(end);
        return end;
    }

    // Blanks, control bytes, byte order marks and bytes that are not UTF-8
    // from p, whose first bytes up to from are taken.
    TESSIVO_ALWAYS_INLINE const char* Blanks(const char* p, const char* from)
    {
        from = Core::template ClassRun<bytescan::Control>(from);
        // *from is readable at the text's end too: its terminator.
        if (from && static_cast<signed char>(*from) < 0)
            from = MoreBlanks(from);
        return Text(ekWhitespace, p, from);
    }

    const char* MoreBlanks(const char* from)
    {
        while (from && from != end_ && Byte(*from) >= 0x80) {
            if (bytescan::IsByteOrderMark(from, end_))
                from += 3;
            else if (bytescan::Utf8Length(from, end_) == 0)
                ++from;
            else
                break;
            from = Core::template ClassRun<bytescan::Control>(from);
        }
        return from;
    }

    // The end of the run of symbols from q: a '(' or '/' that opens a comment
    // ends it, and a '^' that may start a control character. flags gathers
    // the run's table entries. The text's terminator
    // continues no run and opens nothing, so the run needs no test of the
    // end: at end_ it stops, and an opener's next byte is readable.
    TESSIVO_ALWAYS_INLINE const char* SymbolsEnd(const char* q, unsigned& flags) const
    {
        static_assert(kTables.body[0] == 0, "the terminator ends a run of symbols");
        for (;;) {
            unsigned f;
            while (((f = kTables.body[Byte(*q)]) & bfRunSymbol) != 0) {
                flags |= f;
                ++q;
            }
            if ((f & bfOpener) == 0)
                return q;
            if (q[0] == '^' ? CaretEndsRun(q) : q[0] == '(' ? q[1] == '*' : q[1] == '/')
                return q;
            ++q;
        }
    }

    // A run of symbols from p (whose first byte is taken, next is the one
    // after it). It stops before a comment opener; markup in it is escaped.
    TESSIVO_ALWAYS_INLINE const char* SymbolRun(const char* p, const char* next)
    {
        unsigned flags = kTables.body[Byte(*p)];
        const char* const q = SymbolsEnd(next, flags);
        context_.Symbols(p, q);
        return (flags & bfMarkup) ? Escaped(ekSymbol, p, q) : Text(ekSymbol, p, q);
    }

    // The comment or directive that p opens ({, (* or //); null when stopped
    // inside it. A directive's opener is followed directly by '$'; "//$" is
    // a comment.
    // Comments nest as the file's mode has it ({$mode objfpc}); directives
    // never do. The bytes after the opener are readable at the text's end
    // too: its terminator.
    const char* CommentToken(const char* p)
    {
        const char* const next = p + 1;
        if (*p == '{' || *p == '(') {
            const bool brace = *p == '{';
            const bool directive = p[brace ? 1 : 2] == '$';
            const char* end;
            if (!directive && context_.NestsComments())
                end = NestedCommentEnd(p);
            else
                end = brace ? Closed(FindByte(next, '}'), 1) : Closed(FindCommentClose(p + 2), 2);
            if (directive && end)
                context_.Directive(p, end);
            return Escaped(directive ? ekDirective : ekComment, p, end);
        }
        return Escaped(ekComment, p, Core::template FindClass<bytescan::LineEnd>(p + 2));
    }

    // Out of line: few files nest comments, and few comments there hold an
    // opener.
    TESSIVO_NOINLINE const char* NestedCommentEnd(const char* p)
    {
        return Closed(Core::FindNestedCommentClose(p), *p == '{' ? 1 : 2);
    }

    // A string at p (an apostrophe): one line with doubled apostrophes
    // inside, ended by its apostrophe or before a line end; or a multi-line
    // string, opened by an odd run of three or more apostrophes at a line's
    // end and closed by the next run of exactly as many.
    const char* StringToken(const char* p, TElementKind kind)
    {
        const char* q = p + 1;
        while (q < end_ && *q == '\'')
            ++q;
        const auto opening = q - p;
        const char* end;
        if (opening >= 3 && opening % 2 == 1 && q < end_ && (*q == '\n' || *q == '\r')) {
            end = end_;
            for (;;) {
                const char* quote = FindByte(q, '\'');
                if (!quote)
                    return nullptr;
                if (quote == end_)
                    break;
                q = quote;
                while (q < end_ && *q == '\'')
                    ++q;
                if (q - quote == opening) {
                    end = q;
                    break;
                }
            }
        } else {
            // The opening run is the opening apostrophe and doubled ones;
            // an even run closes the string too ('', '''').
            if (opening % 2 == 0) {
                end = q;
            } else {
                for (;;) {
                    const char* stop = Core::template FindClass<bytescan::StringStop>(q);
                    if (!stop)
                        return nullptr;
                    if (stop == end_ || *stop != '\'') {
                        end = stop;  // unterminated: up to the line end
                        break;
                    }
                    if (end_ - stop >= 2 && stop[1] == '\'') {
                        q = stop + 2;
                        continue;
                    }
                    end = stop + 1;
                    break;
                }
            }
        }
        if (kind == ekString)
            context_.Literal();
        return Escaped(kind, p, end);
    }

    // The end of a run of digits of the flag from p (at a digit), with
    // single underscores between digits.
    const char* Digits(const char* p, std::uint8_t flag) const
    {
        for (;;) {
            while (p < end_ && Has(*p, flag))
                ++p;
            if (end_ - p >= 2 && *p == '_' && Has(p[1], flag))
                ++p;
            else
                return p;
        }
    }

    // A decimal number at p: digits, a fraction, an exponent.
    const char* Decimal(const char* p) const { return Fraction(Digits(p, bfDigit)); }

    // The fraction and the exponent of a decimal whose digits end at p.
    const char* Fraction(const char* p) const
    {
        if (end_ - p >= 2 && *p == '.' && Has(p[1], bfDigit))
            p = Digits(p + 1, bfDigit);
        if (p < end_ && (*p | 0x20) == 'e') {
            const char* q = p + 1;
            if (q < end_ && (*q == '+' || *q == '-'))
                ++q;
            if (q < end_ && Has(*q, bfDigit))
                p = Digits(q, bfDigit);
        }
        return p;
    }

    // A number at p as Free Pascal reads one: a decimal's point takes no
    // digit before an exponent ("1.e5") or anything that is no name and no
    // second point ("2." but "5.ToString", "1..2", "(.1.)").
    TESSIVO_NOINLINE const char* Number(const char* p) const
    {
        p = Digits(p, bfDigit);
        // p[1] is readable at the text's end too: its terminator.
        if (*p == '.' && !Has(p[1], bfDigit))
            return PointAfterDigits(p);
        return Fraction(p);
    }

    // The end of a number whose digits end at a point, p, followed by no
    // digit. Out of line: few numbers have one.
    const char* PointAfterDigits(const char* p) const
    {
        const char next = p[1];
        const bool exponent = (next | 0x20) == 'e' && end_ - p > 2 &&
                              (Has(p[2], bfDigit) || ((p[2] == '+' || p[2] == '-') && end_ - p > 3 && Has(p[3], bfDigit)));
        if (exponent)
            return Fraction(p + 1);
        const bool name = Has(next, bfIdentStart) || Byte(next) >= 0x80;
        return next == '.' || next == ')' || name ? p : p + 1;
    }

    const char* NumberToken(const char* p, const char* end, TElementKind kind)
    {
        if (kind == ekNumber)
            context_.Literal();
        return Text(kind, p, end);
    }

    // The end of the character literal at p ('#'): #13, #$0D, #%1101, #&15;
    // null when the '#' starts none.
    const char* CharacterEnd(const char* p) const
    {
        const char* q = p + 1;
        if (q < end_ && Has(*q, bfDigit))
            return Digits(q, bfDigit);
        if (end_ - q >= 2) {
            const std::uint8_t flag = *q == '$' ? bfHex : *q == '%' ? bfBinary : *q == '&' ? bfOctal : 0;
            if (flag && Has(q[1], flag))
                return Digits(q + 1, flag);
        }
        return nullptr;
    }

    // The tokens of an asm block from p up to its closing "end", which is
    // written too; null when stopped.
    const char* AsmBlock(const char* p)
    {
        inAsm_ = true;
        while (p < end_ && inAsm_) {
            if (!Core::CaughtUp(p))
                return nullptr;
            p = AsmToken(p);
            if (!p)
                return nullptr;
        }
        return p;
    }

    // Inside an asm block every token but comments, directives and blanks is
    // Assembler; a word "end" closes the block, unless it follows '@' (a
    // label such as @@end).
    const char* AsmToken(const char* p)
    {
        const char* const next = p + 1;
        switch (kTables.start[Byte(*p)]) {
        case bcIdentStart:
        case bcHigh: {
            if (!StartsIdentifier(p))
                return Blanks(p, p);
            const char* end = WordEnd(p);
            if (!end)
                return nullptr;
            if (end - p == 3 && (p[0] | 0x20) == 'e' && (p[1] | 0x20) == 'n' && (p[2] | 0x20) == 'd' &&
                (p == begin_ || p[-1] != '@')) {
                inAsm_ = false;
                context_.AsmEnded();
                return Text(ekReservedWord, p, end);
            }
            return Text(ekAssembler, p, end);
        }
        case bcControl:
            return Blanks(p, next);
        case bcApostrophe:
            return StringToken(p, ekAssembler);
        case bcLeftBrace:
        case bcLeftParen:
        case bcSlash:
            if (OpensComment(p))
                return CommentToken(p);
            break;
        case bcDigit:
            return Text(ekAssembler, p, Decimal(p));
        case bcDollar:
            if (next < end_ && Has(*next, bfHex))
                return Text(ekAssembler, p, Digits(next, bfHex));
            break;
        default:
            break;
        }
        // A run of symbols, or one byte of the rest.
        unsigned flags = 0;
        const char* q = Has(*p, bfRunSymbol | bfOpener) ? SymbolsEnd(next, flags) : next;
        return Escaped(ekAssembler, p, q);
    }

    TWordContext context_;
    bool inAsm_ = false;
};

}  // namespace

template <ListingWriter Writer>
void ScanModern(TTessivoHTML& converter, Writer& writer)
{
    TModernScanner<Writer> scanner(converter, writer);
    scanner.Run();
}

template void ScanModern(TTessivoHTML&, TClassicWriter&);
template void ScanModern(TTessivoHTML&, THtml5Writer<false>&);
template void ScanModern(TTessivoHTML&, THtml5Writer<true>&);
template void ScanModern(TTessivoHTML&, TTokenWriter&);
template void ScanModern(TTessivoHTML&, TTokenList&);
