/*
 * Reads and writes a scheme as text, and is strict when reading. ParseSchemeFile goes line by
 * line, remembers whether it is inside [Highlight], and checks each record with IsElementRecord
 * before ApplyElementRecord, which by itself would accept malformed fields, puts it into a local
 * converter. The first problem throws, so the caller gets a complete table or none. SchemeFileText
 * goes the other way, through FormatElementRecord.
 */
#include "schemefile.h"

#include <algorithm>
#include <array>
#include <optional>

#include "records.h"

namespace {

std::string MessageOf(SchemeFileError::Kind kind, int line, const std::string& detail)
{
    using Kind = SchemeFileError::Kind;
    const std::string at = "line " + std::to_string(line) + ": \"" + detail + "\" ";
    switch (kind) {
    case Kind::NotALine:
        return at + "is neither a [section] nor a name=record line";
    case Kind::UnknownName:
        return at + "names no element of a scheme";
    case Kind::Twice:
        return at + "is given twice";
    case Kind::BadRecord:
        return at + "is no element record (colour,background,attributes,use-default 0 or 1,and three numbers)";
    case Kind::Missing:
        return "the file has no record for \"" + detail + "\"";
    case Kind::NoHighlight:
        return "the file has no [Highlight] section";
    }
    return {};
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // Lines are split at '\n' alone, so the '\r' of a CR LF file is still at the end here.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A name as the settings file spells it: %28 for '(' and the like.
std::string Unescaped(std::string_view name)
{
    const auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // "%28" gives 2 * 16 + 8 = 40, which is '('. A percent sign without two hex digits after
        // it is kept as it stands.
        if (name[i] == '%' && i + 2 < name.size() && hex(name[i + 1]) >= 0 && hex(name[i + 2]) >= 0) {
            out += static_cast<char>(hex(name[i + 1]) * 16 + hex(name[i + 2]));
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::optional<TElementKind> KindNamed(std::string_view name)
{
    for (int k = 0; k < ElementKindCount; ++k)
        if (ElementValueName(static_cast<TElementKind>(k)) == name)
            return static_cast<TElementKind>(k);
    return std::nullopt;
}

// Whether the record is one the settings write: seven fields, the colour a
// number, the attributes letters of BIUS, the flag 0 or 1, the rest numbers.
bool IsElementRecord(std::string_view record)
{
    // Six commas make seven fields. They are counted first because ExtractField returns "" both
    // for an empty field and for one that is not there.
    if (std::count(record.begin(), record.end(), ',') != 6)
        return false;
    for (int field = 0; field < 7; ++field) {
        const std::string text = ExtractField(record, ',', field);
        if (field == 2) {
            // An empty field passes: it is an element without attributes.
            if (text.find_first_not_of("BIUSbius") != std::string::npos)
                return false;
        } else if (!ParseStoredInteger(text) || (field == 3 && text != "0" && text != "1")) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The base class is initialised before the members, so MessageOf reads detail before it is moved
// away.
SchemeFileError::SchemeFileError(Kind kind, int line, std::string detail)
    : std::runtime_error(MessageOf(kind, line, detail)), kind_(kind), line_(line), detail_(std::move(detail))
{
}

TElementTable ParseSchemeFile(std::string_view text)
{
    using Kind = SchemeFileError::Kind;
    TTessivoHTML converter;
    std::array<bool, ElementKindCount> seen{};
    bool highlight = false;
    bool inHighlight = false;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        // The last line may lack a line break. It is handled apart because npos + 1 wraps to 0,
        // which would remove nothing and keep the loop running for ever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank lines and comments are skipped, so that the number in an error
        // matches the file.
        ++number;
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // Any other section header switches reading off again, while highlight remembers that
            // the right section was seen.
            inHighlight = line == "[Highlight]";
            highlight = highlight || inHighlight;
            continue;
        }
        // Tested before the section is looked at, so a line without '=' is refused in other
        // sections too.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            throw SchemeFileError(Kind::NotALine, number, std::string(line));
        if (!inHighlight)
            continue;
        const std::string name = Unescaped(Trimmed(line.substr(0, equals)));
        std::string_view record = Trimmed(line.substr(equals + 1));
        // The size test keeps a single quote character from being taken as both the opening and
        // the closing one.
        if (record.size() >= 2 && record.front() == '"' && record.back() == '"')
            record = record.substr(1, record.size() - 2);
        if (name == "ColorSpeedSetting") {
            if (!ParseStoredInteger(record))
                throw SchemeFileError(Kind::BadRecord, number, std::string(record));
            continue;
        }
        const std::optional<TElementKind> kind = KindNamed(name);
        if (!kind)
            throw SchemeFileError(Kind::UnknownName, number, name);
        // Tested before the record, so a repeated name is reported as such even if its second
        // record is malformed.
        if (seen[*kind])
            throw SchemeFileError(Kind::Twice, number, name);
        if (!IsElementRecord(record))
            throw SchemeFileError(Kind::BadRecord, number, std::string(record));
        seen[*kind] = true;
        ApplyElementRecord(converter, *kind, record);
    }
    // Comes before the search for missing records; otherwise a file without the section would be
    // reported as lacking its first element.
    if (!highlight)
        throw SchemeFileError(Kind::NoHighlight, 0, {});
    TElementTable table = converter.Elements();
    // A file of the time before directives had an element of their own.
    if (!seen[ekDirective])
        table[ekDirective] = table[ekComment];
    // Reports the first missing element in element order. Directive is exempt because its entry
    // was filled in just above.
    for (int k = 0; k < ElementKindCount; ++k)
        if (!seen[k] && k != ekDirective)
            throw SchemeFileError(Kind::Missing, 0, ElementValueName(static_cast<TElementKind>(k)));
    return table;
}

std::string SchemeFileText(const TElementTable& table)
{
    // FormatElementRecord reads from a converter, so the table is loaded into a temporary one.
    TTessivoHTML converter;
    converter.SetElements(table);
    std::string text = "[Highlight]\n";
    for (int k = 0; k < ElementKindCount; ++k) {
        const auto kind = static_cast<TElementKind>(k);
        // "Whitespace_(BG)" is written as "Whitespace_%28BG%29", which Unescaped turns back when
        // the file is read.
        std::string name;
        // As the settings file writes the name, which holds parentheses.
        for (const char c : ElementValueName(kind))
            name += c == '(' ? std::string("%28") : c == ')' ? std::string("%29") : std::string(1, c);
        text += name + "=\"" + FormatElementRecord(converter, kind) + "\"\n";
    }
    return text;
}
