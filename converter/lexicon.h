// The words the two readings know, with their lookups by perfect hash.
// Internal to the converter library (tests may include it).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bytescan.h"

namespace lexicon {

// A word as a key: its bytes in two little-endian 64-bit halves, zero past its
// length. No entry holds a zero byte, so the length is part of the key.
struct TWordKey {
    std::uint64_t Low = 0;
    std::uint64_t High = 0;

    constexpr bool operator==(const TWordKey&) const = default;
};

// The longest word of either table.
inline constexpr std::size_t MaxWordLength = 14;

constexpr TWordKey KeyOf(std::string_view word)
{
    TWordKey key;
    for (std::size_t i = 0; i < word.size(); ++i)
        (i < 8 ? key.Low : key.High) |= std::uint64_t{static_cast<unsigned char>(word[i])} << (8 * (i % 8));
    return key;
}

template <int Bits>
constexpr std::size_t SlotOf(TWordKey key, std::uint64_t multiplier)
{
    return static_cast<std::size_t>(((key.Low ^ (key.High * 0x9E3779B1u)) * multiplier) >> (64 - Bits));
}

// FoldedKey byte by byte, for the last words of a text: out of line, as the
// scan's loop would only carry it.
TESSIVO_NOINLINE inline TWordKey FoldedKeyNearEnd(const char* p, std::size_t m)
{
    TWordKey key;
    for (std::size_t i = 0; i < m; ++i)
        (i < 8 ? key.Low : key.High) |= std::uint64_t{static_cast<unsigned char>(p[i]) | 0x20u} << (8 * (i % 8));
    return key;
}

// The key of the identifier of n (> 0) bytes at p, ASCII letters folded to
// lower case; the buffer is readable up to readEnd. A word longer than any
// entry is cut to one byte more, which still matches none.
TESSIVO_ALWAYS_INLINE TWordKey FoldedKey(const char* p, std::size_t n, const char* readEnd)
{
    const std::size_t m = n < MaxWordLength + 1 ? n : MaxWordLength + 1;
    // Folding sets bit 5 of every byte: letters become lower case, digits stay,
    // '_' becomes DEL and bytes from 128 up stay above 127; no entry holds any
    // of the last three.
    constexpr std::uint64_t fold = 0x2020202020202020ull;
    if (std::endian::native == std::endian::little && readEnd - p >= 16) {
        std::uint64_t low;
        std::uint64_t high;
        std::memcpy(&low, p, 8);
        std::memcpy(&high, p + 8, 8);
        // Masks by shifts of at most 56 bits, without a branch on the length.
        const std::size_t inLow = m < 8 ? m : 8;
        const std::size_t inHigh = m > 8 ? m - 8 : 0;
        const std::uint64_t lowMask = ~std::uint64_t{0} >> (8 * (8 - inLow));
        const std::uint64_t highMask = (std::uint64_t{1} << (8 * inHigh)) - 1;
        return {(low | fold) & lowMask, (high | fold) & highMask};
    }
    return FoldedKeyNearEnd(p, m);
}

}  // namespace lexicon

// The classic reading: 99 words, every one reserved wherever it stands.
inline constexpr std::array<std::string_view, 99> ReservedWords = {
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
// The classic reading's symbol characters; the four markup characters are
// symbols of their own.
inline constexpr std::string_view SymbolChars = "!%()*+,-./:;=?@[\\]^`{|}~";
inline constexpr std::string_view EscapedChars = "&<>\"";

namespace lexicon {

// Every entry in a slot of its own, so one slot and two compares settle any
// word, with no branch to mispredict.
inline constexpr int ClassicSlotBits = 9;
// Found by trying odd multipliers until no two entries shared a slot.
inline constexpr std::uint64_t ClassicMultiplier = 0x9f49dc1c2bc9ea0full;

struct TClassicTable {
    TWordKey Slot[std::size_t{1} << ClassicSlotBits]{};  // all zero: empty
    bool Perfect = true;
};

constexpr TClassicTable MakeClassicTable()
{
    TClassicTable t{};
    for (std::string_view word : ReservedWords) {
        TWordKey& slot = t.Slot[SlotOf<ClassicSlotBits>(KeyOf(word), ClassicMultiplier)];
        if (slot.Low != 0)
            t.Perfect = false;
        slot = KeyOf(word);
    }
    return t;
}

inline constexpr TClassicTable ClassicTable = MakeClassicTable();
static_assert(ClassicTable.Perfect, "two classic words share a slot: choose another ClassicMultiplier");

}  // namespace lexicon

// Whether the identifier of n (> 0) bytes at p is one of ReservedWords, in
// any case; the buffer is readable up to readEnd.
inline bool IsClassicReserved(const char* p, std::size_t n, const char* readEnd)
{
    using namespace lexicon;
    const TWordKey key = FoldedKey(p, n, readEnd);
    const TWordKey& entry = ClassicTable.Slot[SlotOf<ClassicSlotBits>(key, ClassicMultiplier)];
    return (entry.Low == key.Low) & (entry.High == key.High);
}

// The same for a whole word; an empty word is none.
inline bool IsReservedWord(std::string_view word)
{
    return !word.empty() && IsClassicReserved(word.data(), word.size(), word.data() + word.size());
}

// The modern reading's words that its word context treats one by one.
enum class TWordId : std::uint8_t {
    None,
    // reserved
    Asm, Begin, Case, Class, Const, Constructor, Destructor, Dispinterface, End, Except, Exports,
    Finalization, Finally, For, Function, Implementation, Initialization, Interface, Label, Object, Of,
    Packed, Procedure, Property, Raise, Record, Resourcestring, Threadvar, To, Try, Type, Uses, Var,
    // directive words
    Absolute, Alias, At, Default, Delayed, Deprecated, Export, External, Generic, Helper, Index, Name,
    On, Operator, Private, Protected, Public, Reference, Resident, Sealed, Abstract, Specialize, Strict,
    // identifiers that open a class-like body in Free Pascal's modes for
    // Objective-C and C++ ("TFoo = objcclass external (NSObject) ... end")
    ClassWord,
};

// What a modern word is, and where a directive word acts as one.
enum TWordFlag : std::uint8_t {
    wfReserved = 1,          // always reserved
    wfRoutine = 2,           // a routine's or a variable's directive, as an item after a ';'
    wfVisibility = 4,        // starts a member section
    wfProperty = 8,          // a property's specifier
    wfPropertyOperand = 16,  // ... followed by an operand
    wfHint = 32,             // platform, deprecated, experimental
    wfExternalPart = 64,     // name, index, delayed in an external (or public) clause
    wfClassWord = 128,       // an identifier that opens a class-like body
};

struct TModernWord {
    std::string_view Name;
    TWordId Id;
    std::uint8_t Flags;
};

// The modern reading: words always reserved, then the directive words, which
// are identifiers except where the word context finds them acting, then
// identifiers the word context follows.
inline constexpr std::array<TModernWord, 129> ModernWords = {{
    {"and", TWordId::None, wfReserved},
    {"array", TWordId::None, wfReserved},
    {"as", TWordId::None, wfReserved},
    {"asm", TWordId::Asm, wfReserved},
    {"begin", TWordId::Begin, wfReserved},
    {"case", TWordId::Case, wfReserved},
    {"class", TWordId::Class, wfReserved},
    {"const", TWordId::Const, wfReserved},
    {"constructor", TWordId::Constructor, wfReserved},
    {"destructor", TWordId::Destructor, wfReserved},
    {"dispinterface", TWordId::Dispinterface, wfReserved},
    {"div", TWordId::None, wfReserved},
    {"do", TWordId::None, wfReserved},
    {"downto", TWordId::None, wfReserved},
    {"else", TWordId::None, wfReserved},
    {"end", TWordId::End, wfReserved},
    {"except", TWordId::Except, wfReserved},
    {"exports", TWordId::Exports, wfReserved},
    {"file", TWordId::None, wfReserved},
    {"finalization", TWordId::Finalization, wfReserved},
    {"finally", TWordId::Finally, wfReserved},
    {"for", TWordId::For, wfReserved},
    {"function", TWordId::Function, wfReserved},
    {"goto", TWordId::None, wfReserved},
    {"if", TWordId::None, wfReserved},
    {"implementation", TWordId::Implementation, wfReserved},
    {"in", TWordId::None, wfReserved},
    {"inherited", TWordId::None, wfReserved},
    {"initialization", TWordId::Initialization, wfReserved},
    {"inline", TWordId::None, wfReserved},
    {"interface", TWordId::Interface, wfReserved},
    {"is", TWordId::None, wfReserved},
    {"label", TWordId::Label, wfReserved},
    {"library", TWordId::None, wfReserved},
    {"mod", TWordId::None, wfReserved},
    {"nil", TWordId::None, wfReserved},
    {"not", TWordId::None, wfReserved},
    {"object", TWordId::Object, wfReserved},
    {"of", TWordId::Of, wfReserved},
    {"or", TWordId::None, wfReserved},
    {"out", TWordId::None, wfReserved},
    {"packed", TWordId::Packed, wfReserved},
    {"procedure", TWordId::Procedure, wfReserved},
    {"program", TWordId::None, wfReserved},
    {"property", TWordId::Property, wfReserved},
    {"raise", TWordId::Raise, wfReserved},
    {"record", TWordId::Record, wfReserved},
    {"repeat", TWordId::None, wfReserved},
    {"resourcestring", TWordId::Resourcestring, wfReserved},
    {"set", TWordId::None, wfReserved},
    {"shl", TWordId::None, wfReserved},
    {"shr", TWordId::None, wfReserved},
    {"string", TWordId::None, wfReserved},
    {"then", TWordId::None, wfReserved},
    {"threadvar", TWordId::Threadvar, wfReserved},
    {"to", TWordId::To, wfReserved},
    {"try", TWordId::Try, wfReserved},
    {"type", TWordId::Type, wfReserved},
    {"unit", TWordId::None, wfReserved},
    {"until", TWordId::None, wfReserved},
    {"uses", TWordId::Uses, wfReserved},
    {"var", TWordId::Var, wfReserved},
    {"while", TWordId::None, wfReserved},
    {"with", TWordId::None, wfReserved},
    {"xor", TWordId::None, wfReserved},

    {"absolute", TWordId::Absolute, 0},
    {"abstract", TWordId::Abstract, wfRoutine},
    {"alias", TWordId::Alias, 0},
    {"assembler", TWordId::None, wfRoutine},
    {"at", TWordId::At, 0},
    {"automated", TWordId::None, wfVisibility},
    {"cdecl", TWordId::None, wfRoutine},
    {"default", TWordId::Default, wfProperty | wfPropertyOperand},
    {"delayed", TWordId::Delayed, wfExternalPart},
    {"deprecated", TWordId::Deprecated, wfRoutine | wfHint},
    {"dispid", TWordId::None, wfRoutine | wfProperty | wfPropertyOperand},
    {"dynamic", TWordId::None, wfRoutine},
    {"experimental", TWordId::None, wfRoutine | wfHint},
    {"export", TWordId::Export, wfRoutine},
    {"external", TWordId::External, wfRoutine},
    {"far", TWordId::None, wfRoutine},
    {"final", TWordId::None, wfRoutine},
    {"forward", TWordId::None, wfRoutine},
    {"generic", TWordId::Generic, 0},
    {"helper", TWordId::Helper, 0},
    {"implements", TWordId::None, wfProperty | wfPropertyOperand},
    {"index", TWordId::Index, wfProperty | wfPropertyOperand | wfExternalPart},
    {"interrupt", TWordId::None, wfRoutine},
    {"local", TWordId::None, wfRoutine},
    {"message", TWordId::None, wfRoutine},
    {"name", TWordId::Name, wfExternalPart},
    {"near", TWordId::None, wfRoutine},
    {"nodefault", TWordId::None, wfProperty},
    {"noreturn", TWordId::None, wfRoutine},
    {"nostackframe", TWordId::None, wfRoutine},
    {"oldfpccall", TWordId::None, wfRoutine},
    {"on", TWordId::On, 0},
    {"operator", TWordId::Operator, 0},
    {"overload", TWordId::None, wfRoutine},
    {"override", TWordId::None, wfRoutine},
    {"pascal", TWordId::None, wfRoutine},
    {"platform", TWordId::None, wfRoutine | wfHint},
    {"private", TWordId::Private, wfVisibility},
    {"protected", TWordId::Protected, wfVisibility},
    {"public", TWordId::Public, wfRoutine | wfVisibility},
    {"published", TWordId::None, wfVisibility},
    {"read", TWordId::None, wfProperty | wfPropertyOperand},
    {"readonly", TWordId::None, wfProperty},
    {"reference", TWordId::Reference, 0},
    {"register", TWordId::None, wfRoutine},
    {"reintroduce", TWordId::None, wfRoutine},
    {"resident", TWordId::Resident, 0},
    {"safecall", TWordId::None, wfRoutine},
    {"sealed", TWordId::Sealed, 0},
    {"specialize", TWordId::Specialize, 0},
    {"static", TWordId::None, wfRoutine},
    {"stdcall", TWordId::None, wfRoutine},
    {"stored", TWordId::None, wfProperty | wfPropertyOperand},
    {"strict", TWordId::Strict, wfVisibility},
    {"unsafe", TWordId::None, wfRoutine},
    {"varargs", TWordId::None, wfRoutine},
    {"virtual", TWordId::None, wfRoutine},
    {"winapi", TWordId::None, wfRoutine},
    {"write", TWordId::None, wfProperty | wfPropertyOperand},
    {"writeonly", TWordId::None, wfProperty},

    {"objcclass", TWordId::ClassWord, wfClassWord},
    {"objcprotocol", TWordId::ClassWord, wfClassWord},
    {"objccategory", TWordId::ClassWord, wfClassWord},
    {"cppclass", TWordId::ClassWord, wfClassWord},
}};

// What ModernWordLookup gives besides the index (in its low byte): the
// word's TWordId from bit 10 up, and
enum TWordLookup : unsigned {
    wlPlainReserved = 0x100,  // always reserved, and nothing for the word context to decide or count
    wlSpecial = 0x200,        // any other word of the table
};

// Reserved words the word context only notes as the previous word outside
// its modes (it looks back at them, or ahead for them).
constexpr bool IsNotedOnly(TWordId id)
{
    return id == TWordId::None || id == TWordId::Of || id == TWordId::To || id == TWordId::For ||
           id == TWordId::Packed || id == TWordId::Const || id == TWordId::Var;
}

namespace lexicon {

// A slot holds the entry's key (all zero when empty), and the slot's place
// in Lookup what ModernWordLookup gives for it: the entry's index in
// ModernWords plus one, its TWordLookup bits and its TWordId.
inline constexpr int ModernSlotBits = 9;
// Found by trying odd multipliers until no two entries shared a slot.
inline constexpr std::uint64_t ModernMultiplier = 0xe2e15677bc278ff5ull;
static_assert(static_cast<unsigned>(TWordId::ClassWord) < 64, "a word's id must fit six bits");
static_assert(ModernWords.size() < 255, "the index must fit a byte");
constexpr bool ModernWordsFit()
{
    for (const TModernWord& word : ModernWords)
        if (word.Name.size() > MaxWordLength)
            return false;
    return true;
}
// A word cut to one byte more than the longest entry still fits a key.
static_assert(ModernWordsFit() && MaxWordLength < 16, "a modern word must fit a key");

struct TModernTable {
    TWordKey Slot[std::size_t{1} << ModernSlotBits]{};
    std::uint16_t Lookup[std::size_t{1} << ModernSlotBits]{};
    bool Perfect = true;
};

constexpr TModernTable MakeModernTable()
{
    TModernTable t{};
    for (std::size_t i = 0; i < ModernWords.size(); ++i) {
        const TModernWord& word = ModernWords[i];
        const TWordKey key = KeyOf(word.Name);
        const std::size_t slot = SlotOf<ModernSlotBits>(key, ModernMultiplier);
        if (t.Slot[slot].Low != 0)
            t.Perfect = false;
        t.Slot[slot] = key;
        t.Lookup[slot] = static_cast<std::uint16_t>(
            (word.Flags == wfReserved && IsNotedOnly(word.Id) ? wlPlainReserved : wlSpecial) |
            (static_cast<unsigned>(static_cast<std::uint8_t>(word.Id)) << 10) | (i + 1));
    }
    return t;
}

inline constexpr TModernTable ModernTable = MakeModernTable();
static_assert(ModernTable.Perfect, "two modern words share a slot: choose another ModernMultiplier");

}  // namespace lexicon

// Which modern word the identifier of n (> 0) bytes at p is, in any case: its
// index in ModernWords plus one in the low byte, 0 for none, and its
// TWordLookup bits. The buffer is readable up to readEnd.
TESSIVO_ALWAYS_INLINE unsigned ModernWordLookup(const char* p, std::size_t n, const char* readEnd)
{
    using namespace lexicon;
    const TWordKey key = FoldedKey(p, n, readEnd);
    const std::size_t slot = SlotOf<ModernSlotBits>(key, ModernMultiplier);
    const TWordKey& entry = ModernTable.Slot[slot];
    // An empty slot's zero key meets no word: folding leaves no byte zero.
    const bool match = (entry.Low == key.Low) & (entry.High == key.High);
    // Masked, not chosen: whether a word is one of the table's is no better
    // than a guess, and a branch on it costs more than the arithmetic.
    return ModernTable.Lookup[slot] & (0u - static_cast<unsigned>(match));
}

// The same as an entry of ModernWords, or null.
inline const TModernWord* FindModernWord(const char* p, std::size_t n, const char* readEnd)
{
    const unsigned index = ModernWordLookup(p, n, readEnd) & 0xFF;
    return index ? &ModernWords[index - 1] : nullptr;
}
