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
#include "pascalwords.h"

namespace lexicon {

// A word as a key: its bytes in two little-endian 64-bit halves, zero past its
// length. No entry holds a zero byte, so the length is part of the key.
struct TWordKey {
    std::uint64_t Low = 0;
    std::uint64_t High = 0;

    constexpr bool operator==(const TWordKey&) const = default;
};

// The longest word either table holds: a word cut to one more byte must
// leave a byte of the key zero.
inline constexpr std::size_t MaxWordLength = 14;

// The key of a table's word (lower case), folded as FoldedKey folds a text's.
constexpr TWordKey KeyOf(std::string_view word)
{
    TWordKey key;
    for (std::size_t i = 0; i < word.size(); ++i)
        (i < 8 ? key.Low : key.High) |= std::uint64_t{static_cast<unsigned char>(word[i]) | 0x20u} << (8 * (i % 8));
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
    // '_' becomes DEL (as in the entries' keys) and bytes from 128 up stay
    // above 127, which no entry holds.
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

// What a modern word is, and where a directive word acts as one: the
// reading's view of the Pascal words' roles.
enum TWordFlag : std::uint16_t {
    wfReserved = 1,          // always reserved
    wfRoutine = 2,           // a routine's or a variable's directive, as an item after a ';'
    wfVisibility = 4,        // starts a member section
    wfProperty = 8,          // a property's specifier
    wfPropertyOperand = 16,  // ... followed by an operand
    wfHint = 32,             // platform, deprecated, experimental, unimplemented
    wfExternalPart = 64,     // name, index, delayed in an external (or public) clause
    wfClassWord = 128,       // opens a class-like body
    wfModeReserved = 256,    // reserved in the modes of TModernWord::Modes
    wfColonOperand = 512,    // takes its operand after a ':' (alias: 'P')
    wfSyscallPart = 1024,    // a system call's convention (syscall sysvbase ...)
};

struct TModernWord {
    std::string_view Name;
    TWordId Id;
    std::uint16_t Flags;
    std::uint16_t Modes;  // with wfModeReserved: TFpcMode bits
};

namespace lexicon {

// The word context's own id of a word: the cross-reference's words are plain
// words of their kind to it, but for bitpacked, which it reads as packed.
constexpr TWordId ReadingId(TWordId id)
{
    if (id == TWordId::Bitpacked)
        return TWordId::Packed;
    return id < FirstCrossReferenceId ? id : TWordId::None;
}

constexpr std::uint16_t ReadingFlags(const TPascalWord& word)
{
    // A reserved word's roles change nothing: it is reserved wherever it is.
    if (word.Reserved == TReservedIn::Always)
        return wfReserved;
    const std::uint32_t roles = word.Roles;
    std::uint16_t flags = 0;
    if (roles & (wrRoutine | wrVariable | wrHint))
        flags |= wfRoutine;
    if (roles & wrVisibility)
        flags |= wfVisibility;
    if (roles & wrProperty)
        flags |= wfProperty;
    if (roles & wrPropertyOperand)
        flags |= wfPropertyOperand;
    if (roles & wrHint)
        flags |= wfHint;
    if (roles & wrExternalPart)
        flags |= wfExternalPart;
    if (roles & wrClassWord)
        flags |= wfClassWord;
    if (roles & wrColonOperand)
        flags |= wfColonOperand;
    if (roles & wrSyscallPart)
        flags |= wfSyscallPart;
    if (word.Reserved == TReservedIn::InModes)
        flags |= wfModeReserved;
    return flags;
}

// The words the modern reading tells apart from identifiers: those with a
// kind or a role of their own there. A word longer than a key holds (the
// one, "sysv_abi_default") reads as an identifier.
constexpr bool IsModernWord(const TPascalWord& word)
{
    return word.Name.size() <= MaxWordLength && (ReadingFlags(word) != 0 || ReadingId(word.Id) != TWordId::None);
}

constexpr std::size_t ModernWordCount()
{
    std::size_t count = 0;
    for (const TPascalWord& word : PascalWords())
        count += IsModernWord(word);
    return count;
}

constexpr std::array<TModernWord, ModernWordCount()> MakeModernWords()
{
    std::array<TModernWord, ModernWordCount()> words{};
    std::size_t i = 0;
    for (const TPascalWord& word : PascalWords())
        if (IsModernWord(word))
            words[i++] = {word.Name, ReadingId(word.Id), ReadingFlags(word),
                          word.Reserved == TReservedIn::InModes ? word.FpcModes : std::uint16_t{0}};
    return words;
}

}  // namespace lexicon

// The modern reading's words, in the order of the Pascal words: the reserved
// ones, the directive words, which are identifiers except where the word
// context finds them acting, and the words reserved only in some modes.
inline constexpr auto ModernWords = lexicon::MakeModernWords();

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
           id == TWordId::Packed || id == TWordId::Const || id == TWordId::Var || id == TWordId::String ||
           id == TWordId::File;
}

namespace lexicon {

// A slot holds the entry's key (all zero when empty), and the slot's place
// in Lookup what ModernWordLookup gives for it: the entry's index in
// ModernWords plus one, its TWordLookup bits and its TWordId.
// 1,024 slots: in 512, no multiplier parts 162 words.
inline constexpr int ModernSlotBits = 10;
// Found by trying odd multipliers (splitmix64's sequence) until no two
// entries shared a slot; a change of the words calls for a new search.
inline constexpr std::uint64_t ModernMultiplier = 0x79cfb2e95d0d323bull;
static_assert(static_cast<unsigned>(FirstCrossReferenceId) <= 64, "the reading's ids must fit six bits");
static_assert(ModernWords.size() < 255, "the index must fit a byte");
// A word cut to one byte more than the longest entry still fits a key, and
// FoldedKey's masks shift by at most 56 bits.
static_assert(MaxWordLength < 15, "a modern word must fit a key");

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
