// The source scanner: one forward pass over Plain that cuts it into tokens and
// hands each token, with its element, to the run's writer.
#include "scanner.h"

#include <cstring>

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
constexpr std::array<std::string_view, 4> HTMLEntities = {"&amp;", "&lt;", "&gt;", "&quot;"};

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
    bfEscaped = 16,
    bfLineEnd = 32,
};

struct Tables {
    std::uint8_t start[256]{};
    std::uint8_t body[256]{};
    std::int8_t entity[256]{};
};

// A character as a table index: bytes 128..255 must not go negative.
constexpr unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

constexpr Tables MakeTables()
{
    Tables t{};
    for (int c = 0; c < 256; ++c)
        t.entity[c] = -1;
    for (char c : SymbolChars) {
        t.start[static_cast<unsigned char>(c)] = bcSymbol;
        t.body[static_cast<unsigned char>(c)] |= bfSymbol;
    }
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>(EscapedChars[i]);
        t.start[c] = bcEscaped;
        t.body[c] |= bfEscaped;
        t.entity[c] = static_cast<std::int8_t>(i);
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        t.start[c] = t.start[c + 32] = bcIdentStart;
        t.body[c] |= bfIdentBody;
        t.body[c + 32] |= bfIdentBody;
    }
    t.start[Byte('_')] = bcIdentStart;
    t.body[Byte('_')] |= bfIdentBody;
    for (int c = '0'; c <= '9'; ++c) {
        t.start[c] = bcDigit;
        t.body[c] |= bfIdentBody | bfDecimalBody | bfHexBody;
    }
    for (int c = 'A'; c <= 'F'; ++c) {
        t.body[c] |= bfHexBody;
        t.body[c + 32] |= bfHexBody;
    }
    t.body[Byte('$')] |= bfHexBody;
    t.body[Byte('.')] |= bfDecimalBody;
    t.body[Byte('\r')] |= bfLineEnd;
    t.body[Byte('\n')] |= bfLineEnd;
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

// Reserved words by open addressing over a folded-word hash; gives the same
// answer as comparing against every entry without regard to letter case.
constexpr std::size_t kMaxWordLength = 14;
constexpr std::size_t kSlots = 512;

constexpr std::size_t WordHash(const unsigned char* w, std::size_t n)
{
    return (n * 131 + w[0] * 31 + w[n - 1] * 7 + w[1] * 3) & (kSlots - 1);
}

struct WordTable {
    std::uint8_t slot[kSlots]{};  // entry index + 1, 0 for empty
};

constexpr WordTable MakeWordTable()
{
    WordTable t{};
    for (std::size_t i = 0; i < ReservedWords.size(); ++i) {
        unsigned char w[kMaxWordLength]{};
        const std::string_view word = ReservedWords[i];
        for (std::size_t j = 0; j < word.size(); ++j)
            w[j] = static_cast<unsigned char>(word[j]);
        std::size_t h = WordHash(w, word.size());
        while (t.slot[h] != 0)
            h = (h + 1) & (kSlots - 1);
        t.slot[h] = static_cast<std::uint8_t>(i + 1);
    }
    return t;
}

}  // namespace

bool IsReservedWord(std::string_view word)
{
    static constexpr WordTable table = MakeWordTable();
    const std::size_t n = word.size();
    if (n < 2 || n > kMaxWordLength)
        return false;
    unsigned char folded[kMaxWordLength];
    for (std::size_t i = 0; i < n; ++i) {
        // Folds ASCII letters; other bytes may change too, but into values
        // that no entry holds (every entry is lower-case letters only).
        folded[i] = static_cast<unsigned char>(word[i]) | 0x20;
    }
    for (std::size_t h = WordHash(folded, n);; h = (h + 1) & (kSlots - 1)) {
        const std::uint8_t entry = table.slot[h];
        if (entry == 0)
            return false;
        const std::string_view candidate = ReservedWords[entry - 1];
        if (candidate.size() == n && std::memcmp(candidate.data(), folded, n) == 0)
            return true;
    }
}

std::string_view ExtractIdentifier(std::string_view text, std::size_t start)
{
    std::size_t end = start;
    while (end < text.size() && Has(static_cast<unsigned char>(text[end]), bfIdentBody))
        ++end;
    return text.substr(start, end - start);
}

std::size_t FindFrom(std::string_view target, std::string_view text, std::size_t start)
{
    if (start > text.size())
        return std::string_view::npos;
    return text.find(target, start);
}

template <class Writer>
void ScanSource(TTessivoHTML& converter, Writer& writer)
{
    const std::string& plain = converter.FPlain;
    const char* const text = plain.data();
    const std::size_t len = plain.size();
    const auto at = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // i is the 0-based index of the next character, so "P < Len" reads i < len.
    std::size_t i = 0;
    // The first position whose percentage exceeds the last one reported.
    std::size_t nextReport = (len + 99) / 100;

    while (i < len && !converter.FStopRequested) {
        const unsigned char c = at(i);
        std::size_t end = i + 1;  // one past the token
        switch (kTables.start[c]) {
        case bcNumberSign:
            while (end < len && static_cast<unsigned>(at(end) - '0') < 10)
                ++end;
            writer.Text(ekString, text + i, text + end);
            break;
        case bcApostrophe: {
            const void* close = std::memchr(text + end, '\'', len - end);
            end = close ? static_cast<const char*>(close) - text + 1 : len;
            writer.Escaped(ekString, text + i, text + end);
            break;
        }
        case bcSlash:
            if (end < len && at(end) == '/') {
                end = i + 2;
                while (end < len && !Has(at(end), bfLineEnd))
                    ++end;
                writer.Escaped(ekComment, text + i, text + end);
            } else {
                writer.Text(ekWhitespace, text + i, text + end);
            }
            break;
        case bcLeftBrace: {
            const void* close = std::memchr(text + end, '}', len - end);
            end = close ? static_cast<const char*>(close) - text + 1 : len;
            writer.Escaped(ekComment, text + i, text + end);
            break;
        }
        case bcLeftParen:
            if (end < len && at(end) == '*') {
                const std::size_t close = FindFrom("*)", std::string_view(text, len), i + 2);
                end = close == std::string_view::npos ? len : close + 2;
                writer.Escaped(ekComment, text + i, text + end);
                break;
            }
            [[fallthrough]];
        case bcSymbol:
            while (end < len && Has(at(end), bfSymbol))
                ++end;
            writer.Text(ekSymbol, text + i, text + end);
            break;
        case bcIdentStart: {
            while (end < len && Has(at(end), bfIdentBody))
                ++end;
            const std::string_view word(text + i, end - i);
            writer.Text(IsReservedWord(word) ? ekReservedWord : ekIdentifier, text + i, text + end);
            // Progress: end is the 1-based position of the word's last character.
            if (end >= nextReport && converter.FOnProgress) {
                const int percent = static_cast<int>(end * 100 / len);
                nextReport = (static_cast<std::size_t>(percent + 1) * len + 99) / 100;
                converter.ReportProgress(percent);
            }
            break;
        }
        case bcDigit:
            while (end < len && Has(at(end), bfDecimalBody))
                ++end;
            writer.Text(ekNumber, text + i, text + end);
            break;
        case bcDollar:
            while (end < len && Has(at(end), bfHexBody))
                ++end;
            writer.Text(ekNumber, text + i, text + end);
            break;
        case bcEscaped:
            writer.Escaped(ekSymbol, text + i, text + end);
            break;
        default:
            // A run of such bytes all go out under whitespace with nothing between
            // them, and no report can set the stop flag within the run: one step.
            while (end < len && kTables.start[at(end)] == bcOther)
                ++end;
            writer.Text(ekWhitespace, text + i, text + end);
            break;
        }
        i = end;
    }
}

template void ScanSource(TTessivoHTML&, TClassicWriter&);
template void ScanSource(TTessivoHTML&, THtml5Writer<false>&);
template void ScanSource(TTessivoHTML&, THtml5Writer<true>&);
