/*
 * Translates between the converter's element table and one comma-separated text record per
 * element, and moves those records through a HighlightStore. Saving builds each record with
 * FormatElementRecord under the name from ElementValueName; loading asks for the same names and
 * hands each record to ApplyElementRecord, which picks out fields with ExtractField and reads the
 * numbers with ParseStoredInteger. Reading is lenient: a number that does not parse is replaced by
 * 1 instead of failing the load.
 */
#include "records.h"

#include <limits>

#include "scheme.h"

namespace {

constexpr std::string_view SpeedSettingValueName = "ColorSpeedSetting";
// What a missing element value reads as: colour 0, use-default set, no attributes.
constexpr std::string_view DefaultElementRecord = "0,0,,1,1,0,0";
// A record is cut to this many characters when written and again when read.
constexpr std::size_t MaxRecordLength = 200;
// Only this many characters of the (upper-cased) attribute field are examined.
constexpr std::size_t MaxAttributeLetters = 20;

}  // namespace

std::string ExtractField(std::string_view s, char delimiter, int index)
{
    std::string result;
    // 64 bits, so that counting delimiters past INT_MAX cannot overflow.
    long long seen = 0;
    // Stops as soon as the delimiter after the wanted field is counted. For "7,9,B" and index 1
    // the first comma makes seen 1, '9' is copied, and the second comma makes seen 2 and ends the
    // loop. A negative index fails the test at once.
    for (std::size_t i = 0; seen <= index && i < s.size(); ++i) {
        if (s[i] == delimiter)
            ++seen;
        else if (seen == index)
            result += s[i];
    }
    return result;
}

std::string SpacesToUnderscores(std::string_view s)
{
    std::string result(s);
    for (char& c : result) {
        if (c == ' ')
            c = '_';
    }
    return result;
}

std::optional<std::int32_t> ParseStoredInteger(std::string_view s)
{
    bool negative = false;
    // Only one sign is taken off, so the second one in "+-5" reaches the digit loop and is
    // refused.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return std::nullopt;
    // Accumulated as a magnitude that may reach 2^31, the size of INT32_MIN.
    constexpr long long limit = static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1;
    long long magnitude = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // The limit is tested after each digit, so magnitude is at most 2^31 before the next
        // multiplication and a long run of digits cannot overflow 64 bits.
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    // 2^31 fits only with a minus sign: "-2147483648" is accepted, "2147483648" is not.
    if (!negative && magnitude == limit)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string ElementValueName(TElementKind kind)
{
    // "Whitespace (BG)" becomes "Whitespace_(BG)". Since the caption is the key, rewording one
    // leaves the records stored under the old name unread.
    return SpacesToUnderscores(ElementCaptions.at(kind));
}

std::string FormatElementRecord(const TTessivoHTML& converter, TElementKind kind)
{
    const TElementStyles styles = converter.ElementStyle(kind);
    std::string letters;
    if (styles & esBold)
        letters += 'B';
    if (styles & esItalic)
        letters += 'I';
    if (styles & esUnderline)
        letters += 'U';
    if (styles & esStrikeOut)
        letters += 'S';

    std::string record = std::to_string(converter.ElementColor(kind));
    record += ',';
    // Field 1 is not read back by ApplyElementRecord; the background is restored from the record
    // of ekWhitespace itself.
    record += std::to_string(converter.ElementColor(ekWhitespace));
    record += ',';
    record += letters;
    record += converter.UseDefaultColor(kind) ? ",1" : ",0";
    record += ",1,";
    record += std::to_string(static_cast<int>(kind));
    record += ",0";
    record.resize(std::min(record.size(), MaxRecordLength));
    return record;
}

void ApplyElementRecord(TTessivoHTML& converter, TElementKind kind, std::string_view record)
{
    record = record.substr(0, MaxRecordLength);

    // The colour before the flag: a changed colour clears the flag.
    converter.SetElementColor(kind, ParseStoredInteger(ExtractField(record, ',', 0)).value_or(1));
    // A record too short to have field 3 gives "", which is no integer, so the flag is set just as
    // for a malformed one.
    converter.SetUseDefaultColor(kind, ParseStoredInteger(ExtractField(record, ',', 3)).value_or(1) > 0);

    std::string letters = ExtractField(record, ',', 2);
    for (char& c : letters) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    letters.resize(std::min(letters.size(), MaxAttributeLetters));
    // Built up from zero and set as a whole, so an attribute whose letter is absent is switched
    // off and unknown letters have no effect.
    TElementStyles styles = 0;
    if (letters.find('B') != std::string::npos)
        styles |= esBold;
    if (letters.find('I') != std::string::npos)
        styles |= esItalic;
    if (letters.find('U') != std::string::npos)
        styles |= esUnderline;
    if (letters.find('S') != std::string::npos)
        styles |= esStrikeOut;
    converter.SetElementStyle(kind, styles);
}

int LoadHighlight(HighlightStore& store, TTessivoHTML& converter)
{
    if (!store.KeyExists(HighlightSection))
        return 0;
    // A section without this value counts as built-in scheme 0.
    const std::int32_t speedIndex = store.ReadInteger(HighlightSection, SpeedSettingValueName, 0);
    const bool builtIn = speedIndex >= 0 && speedIndex < SpeedSettingCount;
    for (int k = 0; k < ElementKindCount; ++k) {
        const auto kind = static_cast<TElementKind>(k);
        if (kind == ekDirective) {
            // The empty default makes a missing Directive record recognisable;
            // DefaultElementRecord would hide the difference.
            const std::string record = store.ReadString(HighlightSection, ElementValueName(kind), {});
            if (record.empty()) {
                // Elements are loaded in order and comments come before directives, so
                // table[ekComment] already holds the stored look of comments here.
                TElementTable table = converter.Elements();
                table[ekDirective] = builtIn ? SpeedSettingTables[static_cast<std::size_t>(speedIndex)][ekDirective]
                                             : table[ekComment];
                converter.SetElements(table);
                continue;
            }
        }
        const std::string record = store.ReadString(HighlightSection, ElementValueName(kind), DefaultElementRecord);
        ApplyElementRecord(converter, kind, record);
    }
    return builtIn ? speedIndex : -1;
}

void SaveHighlight(HighlightStore& store, const TTessivoHTML& converter, int speedIndex)
{
    // The index does not replace the records: the load takes the looks from them and uses the
    // index only for its result and for a missing Directive record.
    store.WriteInteger(HighlightSection, SpeedSettingValueName, speedIndex);
    for (int k = 0; k < ElementKindCount; ++k) {
        const auto kind = static_cast<TElementKind>(k);
        store.WriteString(HighlightSection, ElementValueName(kind), FormatElementRecord(converter, kind));
    }
}
