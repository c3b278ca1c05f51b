/*
 * Turns a site's record into text and back. RecordText writes a format line, the program, the
 * options, a line per file and a closing digest of all that precedes it. ParseRecord checks that
 * digest before it reads the fields, and gives nothing at the first thing that does not fit, so a
 * caller gets a whole record or none. Both sides share the field names below and the escaping of
 * AppendPlace and PlaceOf.
 */
#include "siterecord.h"

#include <charconv>

namespace site {
namespace {

constexpr std::string_view FormatLine = "tessivohtml site record 1\n";
constexpr std::string_view ProgramField = "program ";
constexpr std::string_view OptionsField = "options ";
constexpr std::string_view FileField = "file ";
constexpr std::string_view EndField = "end ";

// Names are bytes: a place may hold a line break, which would end its line.
void AppendPlace(std::string& text, std::string_view place)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    for (const char c : place) {
        const auto byte = static_cast<unsigned char>(c);
        // The percent sign is escaped too, so that reading back is unambiguous: "50%" becomes
        // "50%25". Spaces stay, as a place is the last thing on its line.
        if (byte < 0x20 || byte == 0x7F || c == '%') {
            text += '%';
            text += Digits[byte >> 4];
            text += Digits[byte & 15];
        } else {
            text += c;
        }
    }
}

int HexDigit(char c)
{
    // Lower case is refused, as AppendPlace writes capitals only.
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

std::optional<std::string> PlaceOf(std::string_view text)
{
    std::string place;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            place += text[i];
            continue;
        }
        // Both digits must be there: in "a%4" the sign is at 1 and the size is 3, so 1 + 2 reaches
        // the end and the text is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        place += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return place;
}

// "file DIGEST SIZE PLACE"
std::optional<RecordedFile> FileOf(std::string_view line)
{
    RecordedFile file;
    const std::size_t digestEnd = line.find(' ');
    if (digestEnd == std::string_view::npos)
        return std::nullopt;
    const std::optional<DigestValue> digest = DigestValue::FromText(line.substr(0, digestEnd));
    if (!digest)
        return std::nullopt;
    file.digest = *digest;
    const char* sizeStart = line.data() + digestEnd + 1;
    // A number too large for the size is an error here. The size must be followed by a space,
    // which also keeps the read of *sizeEnd inside the line.
    const auto [sizeEnd, error] = std::from_chars(sizeStart, line.data() + line.size(), file.size);
    if (error != std::errc() || sizeEnd == line.data() + line.size() || *sizeEnd != ' ')
        return std::nullopt;
    const std::optional<std::string> place = PlaceOf(line.substr(static_cast<std::size_t>(sizeEnd + 1 - line.data())));
    if (!place || place->empty())
        return std::nullopt;
    file.place = *place;
    return file;
}

}  // namespace

std::string RecordText(const SiteRecord& record)
{
    std::string text(FormatLine);
    text += ProgramField;
    AppendPlace(text, record.program);
    text += '\n';
    text += OptionsField;
    text += record.options.Text();
    text += '\n';
    for (const RecordedFile& file : record.files) {
        text += FileField;
        text += file.digest.Text();
        text += ' ';
        text += std::to_string(file.size);
        text += ' ';
        AppendPlace(text, file.place);
        text += '\n';
    }
    // Taken before the end line is added, so it covers every byte up to that line, the format line
    // included.
    const DigestValue whole = Digest().Add(text).Value();
    text += EndField;
    text += whole.Text();
    text += '\n';
    return text;
}

std::optional<SiteRecord> ParseRecord(std::string_view text)
{
    // The last match is sought because a place may hold the same letters, as "the end x.html"
    // does. It must also stand at the start of a line.
    const std::size_t endLine = text.rfind(EndField);
    if (!text.starts_with(FormatLine) || endLine == std::string_view::npos || !text.ends_with('\n') ||
        (endLine > 0 && text[endLine - 1] != '\n'))
        return std::nullopt;
    const std::optional<DigestValue> whole =
        DigestValue::FromText(text.substr(endLine + EndField.size(), text.size() - 1 - endLine - EndField.size()));
    // A record cut short or altered fails here, before its fields are read.
    if (!whole || *whole != Digest().Add(text.substr(0, endLine)).Value())
        return std::nullopt;

    SiteRecord record;
    std::string_view rest = text.substr(FormatLine.size(), endLine - FormatLine.size());
    // Takes one line off rest and gives what follows the field's name. Each success moves rest on,
    // so the calls must follow the order RecordText writes in.
    const auto nextLine = [&](std::string_view field) -> std::optional<std::string_view> {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos || !rest.starts_with(field))
            return std::nullopt;
        const std::string_view line = rest.substr(field.size(), end - field.size());
        rest.remove_prefix(end + 1);
        return line;
    };
    const std::optional<std::string_view> program = nextLine(ProgramField);
    const std::optional<std::string_view> options = program ? nextLine(OptionsField) : std::nullopt;
    const std::optional<std::string> programText = program ? PlaceOf(*program) : std::nullopt;
    const std::optional<DigestValue> optionsValue = options ? DigestValue::FromText(*options) : std::nullopt;
    if (!programText || !optionsValue)
        return std::nullopt;
    record.program = *programText;
    record.options = *optionsValue;
    while (!rest.empty()) {
        const std::optional<std::string_view> line = nextLine(FileField);
        const std::optional<RecordedFile> file = line ? FileOf(*line) : std::nullopt;
        // Places must rise strictly, which rules out a place listed twice as well as a wrong
        // order.
        if (!file || (!record.files.empty() && !(record.files.back().place < file->place)))
            return std::nullopt;
        record.files.push_back(*file);
    }
    return record;
}

}  // namespace site
