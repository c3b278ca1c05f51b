/*
 * Collects the text of the source lines that the declarations' uses name and hands it out by file
 * and line number. The constructor first sorts the uses into one list of line numbers per file,
 * then has the pool work through the files, each task touching its own list and its own entry of
 * files_. A task walks its text once from front to back and joins the shown lines into one string,
 * with their end offsets beside it. Lookups afterwards are a binary search and a slice of that
 * string.
 */
#include "linetexts.h"

#include <algorithm>

#include "converter/bytescan.h"
#include "converter/tessivohtml.h"
#include "workpool.h"

namespace site {
namespace {

// The most bytes of a line shown; the rest is left out with an ellipsis.
constexpr std::size_t LongestShown = 240;

// Windows-1252's characters for 0x80..0x9F (0: none, shown as U+FFFD).
constexpr char16_t High1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are the longest form written, enough for the callers here, whose highest code is
// U+FFFD. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The lines of file the uses of the declarations name, sorted, once each.
std::vector<std::vector<std::uint32_t>> UsedLines(std::size_t files, const std::vector<Declaration>& declarations)
{
    std::vector<std::vector<std::uint32_t>> lines(files);
    // Uses with a file outside the texts or a line below 1 are passed over, so the index stays in
    // range and the numbers fit the unsigned type.
    for (const Declaration& d : declarations)
        for (const Use& use : d.usedBy)
            if (use.file >= 0 && static_cast<std::size_t>(use.file) < files && use.line > 0)
                lines[static_cast<std::size_t>(use.file)].push_back(static_cast<std::uint32_t>(use.line));
    return lines;
}

}  // namespace

std::string ShownLine(std::string_view line, bool utf8)
{
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    // Measured in source bytes after trimming and before conversion: a windows-1252 line may come
    // out longer than the limit, as its high bytes grow to two or three.
    const bool cut = line.size() > LongestShown;
    if (cut) {
        // The line is longer than the limit here, so line[at] exists. With a three-byte character
        // at 239 to 241, byte 240 is a continuation byte, at steps back to 239 and the character
        // is left out whole.
        std::size_t at = LongestShown;
        // Not inside a character.
        while (utf8 && at > 0 && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80)
            --at;
        line = line.substr(0, at);
    }
    std::string shown;
    if (utf8) {
        shown.assign(line);
    } else {
        for (const char c : line) {
            // From 0xA0 up a windows-1252 byte equals its Unicode code: 0xE9 is U+00E9 and comes
            // out as C3 A9.
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80)
                shown += c;
            else if (byte < 0xA0)
                AppendUtf8(shown, High1252[byte - 0x80] ? High1252[byte - 0x80] : 0xFFFD);
            else
                AppendUtf8(shown, byte);
        }
    }
    // Tabs as the listing's stops would not line up without their line's start.
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    // Added after the conversion, because these bytes are UTF-8 already and would be converted a
    // second time in a windows-1252 line.
    if (cut)
        shown += "\xE2\x80\xA6";
    return shown;
}

LineTexts::LineTexts(const std::vector<std::string_view>& texts, const std::vector<Declaration>& declarations,
                     WorkPool& pool)
{
    std::vector<std::vector<std::uint32_t>> wanted = UsedLines(texts.size(), declarations);
    files_.resize(texts.size());
    pool.ForEach(texts.size(), [&](std::size_t f) {
        std::vector<std::uint32_t>& lines = wanted[f];
        if (lines.empty())
            return;
        // The pass below moves forward only, so the numbers must rise; a repeated line would be
        // stored twice. The same order serves the binary search in Of.
        std::sort(lines.begin(), lines.end());
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        FileLines& kept = files_[f];
        const std::string_view text = texts[f];
        // Decided once on the whole file, so that all its lines are read in the same charset, even
        // those that are plain ASCII.
        const bool utf8 = IsValidUtf8(text);
        // Lines end at CR LF, LF or CR, as the cross-reference counts them.
        std::size_t start = 0;
        std::uint32_t number = 1;
        // start and number carry over from one wanted line to the next: start is the offset at
        // which line number begins.
        for (const std::uint32_t line : lines) {
            while (number < line && start < text.size()) {
                const char* end = bytescan::FindFirst<bytescan::LineEnd>(text.data() + start, text.data() + text.size(),
                                                                         text.data() + text.size());
                start = static_cast<std::size_t>(end - text.data());
                if (start < text.size())
                    start += text[start] == '\r' && start + 1 < text.size() && text[start + 1] == '\n' ? 2 : 1;
                ++number;
            }
            // The text ended before this line; the later ones are higher still, so none of them
            // can be found either.
            if (number != line)
                break;
            const char* end = bytescan::FindFirst<bytescan::LineEnd>(text.data() + start, text.data() + text.size(),
                                                                     text.data() + text.size());
            kept.text += ShownLine(text.substr(start, static_cast<std::size_t>(end - text.data()) - start), utf8);
            kept.lines.push_back(line);
            kept.ends.push_back(static_cast<std::uint32_t>(kept.text.size()));
        }
    });
}

// The view points into this object's own string and is good only while the object lives unchanged.
// A kept line that was blank gives an empty view too.
std::string_view LineTexts::Of(int file, int line) const
{
    if (file < 0 || static_cast<std::size_t>(file) >= files_.size() || line <= 0)
        return {};
    const FileLines& lines = files_[static_cast<std::size_t>(file)];
    const auto at = std::lower_bound(lines.lines.begin(), lines.lines.end(), static_cast<std::uint32_t>(line));
    if (at == lines.lines.end() || *at != static_cast<std::uint32_t>(line))
        return {};
    const std::size_t k = static_cast<std::size_t>(at - lines.lines.begin());
    const std::uint32_t begin = k == 0 ? 0 : lines.ends[k - 1];
    return std::string_view(lines.text).substr(begin, lines.ends[k] - begin);
}

}  // namespace site
