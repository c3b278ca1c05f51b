/*
 * Carries a site job and the builder's messages between two processes as plain bytes. A job is a
 * run of named fields with their lengths, so values may hold line breaks; EncodeSiteJob writes
 * them and DecodeSiteJob reads them back, throwing on a malformed field. Messages go the other way
 * as lines of tab-separated fields, with names and texts escaped so that they can't break the
 * line. Each writer and its reader must agree on the field names and their order within a message.
 */
#include "sitejob.h"

#include <charconv>
#include <stdexcept>
#include <vector>

#include "settings/records.h"

namespace {

// Fields as "NAME LENGTH\n" and the bytes, each ended by a line break.
void AddField(std::string& out, std::string_view name, std::string_view value)
{
    // The length counts the value's bytes without the closing line break: title with the value
    // "Hi" becomes "title 2\nHi\n".
    out.append(name).append(" ").append(std::to_string(value.size())).append("\n");
    out.append(value).append("\n");
}

// Writes one record a line in the order of the element kinds. No line says which kind it is for,
// so TableOf must read them in the same order.
std::string TableText(const TElementTable& table)
{
    TTessivoHTML converter;
    converter.SetElements(table);
    std::string text;
    for (int k = 0; k < ElementKindCount; ++k)
        text.append(FormatElementRecord(converter, static_cast<TElementKind>(k))).append("\n");
    return text;
}

TElementTable TableOf(std::string_view text)
{
    TTessivoHTML converter;
    for (int k = 0; k < ElementKindCount; ++k) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            throw std::runtime_error("A site job's scheme has fewer than nine records");
        // The record's place in the text alone decides its kind, as TableText wrote it.
        ApplyElementRecord(converter, static_cast<TElementKind>(k), text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return converter.Elements();
}

// Accepts decimal digits only, and the whole text must be used up: "12" gives 12, while "", "-1",
// "12x" and a number beyond 64 bits throw.
std::uint64_t Number(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw std::runtime_error("A site job holds \"" + std::string(text) + "\" where a number belongs");
    return value;
}

// Turns the bytes that would end or split a message line into escapes.
std::string Escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        // The backslash must be escaped too, or a name that really holds a backslash followed by n
        // would come back with a line break in it.
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Unescaped(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        // Any other character after a backslash stands for itself, which is how a doubled
        // backslash becomes one again.
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
    }
    return out;
}

// Splits at each tab and keeps empty fields: "a\t\tb" gives "a", "" and "b". Even an empty line
// gives one field, so fields[0] exists for the caller. The views point into line and live no
// longer than its bytes.
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos; line.remove_prefix(tab + 1))
        fields.push_back(line.substr(0, tab));
    fields.push_back(line);
    return fields;
}

}  // namespace

std::string EncodeSiteJob(const SiteJob& job)
{
    std::string out;
    AddField(out, "folder", job.folder);
    AddField(out, "output", job.output);
    AddField(out, "stylesheet", job.stylesheet);
    AddField(out, "title", job.title);
    AddField(out, "header", job.header);
    AddField(out, "body-start", job.bodyStart);
    AddField(out, "body-end", job.bodyEnd);
    AddField(out, "scheme", TableText(job.scheme));
    AddField(out, "format", FormatName(job.options.Format));
    AddField(out, "reading", ReadingName(job.options.Reading));
    AddField(out, "id-prefix", job.options.IdPrefix);
    AddField(out, "font", job.options.Font);
    // Written only when there is a dark scheme; with no such field, the decoder leaves the option
    // at its default.
    if (job.options.DarkScheme)
        AddField(out, "dark-scheme", TableText(*job.options.DarkScheme));
    return out;
}

// Takes the fields in any order. One that is missing leaves its default in the job, and of two
// with the same name the later wins. An unknown field name throws, but an unknown format or
// reading name falls back to Css or Modern.
SiteJob DecodeSiteJob(std::string_view bytes)
{
    SiteJob job;
    while (!bytes.empty()) {
        const std::size_t space = bytes.find(' ');
        const std::size_t eol = bytes.find('\n');
        // The first space may lie beyond the first line, inside a value, so its place is checked
        // against the line break as well.
        if (space == std::string_view::npos || eol == std::string_view::npos || space > eol)
            throw std::runtime_error("A site job's field has no name and length");
        const std::string name(bytes.substr(0, space));
        // For "title 2\nHi\n" the space is at 5 and the line break at 7, so the length is the one
        // character at 6. With the header removed, "Hi\n" is left, and its byte 2 must be the
        // closing line break.
        const std::uint64_t length = Number(bytes.substr(space + 1, eol - space - 1));
        bytes.remove_prefix(eol + 1);
        if (length + 1 > bytes.size() || bytes[length] != '\n')
            throw std::runtime_error("A site job's field \"" + name + "\" is cut short");
        const std::string_view value = bytes.substr(0, length);
        bytes.remove_prefix(length + 1);
        if (name == "folder")
            job.folder = value;
        else if (name == "output")
            job.output = value;
        else if (name == "stylesheet")
            job.stylesheet = value;
        else if (name == "title")
            job.title = value;
        else if (name == "header")
            job.header = value;
        else if (name == "body-start")
            job.bodyStart = value;
        else if (name == "body-end")
            job.bodyEnd = value;
        else if (name == "scheme")
            job.scheme = TableOf(value);
        else if (name == "dark-scheme")
            job.options.DarkScheme = TableOf(value);
        else if (name == "format")
            job.options.Format = FormatByName(value).value_or(TOutputFormat::Css);
        else if (name == "reading")
            job.options.Reading = ReadingByName(value).value_or(TReading::Modern);
        else if (name == "id-prefix")
            job.options.IdPrefix = value;
        else if (name == "font")
            job.options.Font = value;
        else
            throw std::runtime_error("A site job has an unknown field \"" + name + "\"");
    }
    return job;
}

// The four numbers go out in the order in which ParseSiteMessage takes them; digits need no
// escaping.
std::string ProgressMessage(const site::ProgressFigures& figures)
{
    return "progress\t" + std::to_string(figures.filesDone) + "\t" + std::to_string(figures.files) + "\t" +
           std::to_string(figures.bytesDone) + "\t" + std::to_string(figures.bytes) + "\n";
}

std::string LineMessage(std::string_view name, std::string_view reason)
{
    return "line\t" + Escaped(name) + "\t" + Escaped(reason) + "\n";
}

std::string UsageMessage(std::string_view message)
{
    return "usage\t" + Escaped(message) + "\n";
}

// A line counts as a message only when both its first word and its number of fields fit. Tabs
// inside names and texts travel escaped, so they don't upset that number.
std::optional<SiteMessage> ParseSiteMessage(std::string_view line)
{
    const std::vector<std::string_view> fields = Fields(line);
    SiteMessage message;
    try {
        // The kind is not set here, as a new SiteMessage is already of kind Progress.
        if (fields[0] == "progress" && fields.size() == 5) {
            message.figures.filesDone = Number(fields[1]);
            message.figures.files = Number(fields[2]);
            message.figures.bytesDone = Number(fields[3]);
            message.figures.bytes = Number(fields[4]);
            return message;
        }
    } catch (const std::runtime_error&) {
        // A number that can't be read makes the line no message, so the reader passes over it
        // instead of failing the build.
        return std::nullopt;
    }
    if (fields[0] == "line" && fields.size() == 3) {
        message.kind = SiteMessage::Kind::Line;
        message.name = Unescaped(fields[1]);
        message.text = Unescaped(fields[2]);
        return message;
    }
    if (fields[0] == "usage" && fields.size() == 2) {
        message.kind = SiteMessage::Kind::Usage;
        message.text = Unescaped(fields[1]);
        return message;
    }
    return std::nullopt;
}
