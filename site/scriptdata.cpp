/*
 * Turns a name and its JSON text into a script file that is a single tvData call, and takes such a
 * file apart again. On the way out the JSON is deflated, written in base64 and set behind the
 * escaped name; on the way back the layers come off in the reverse order. The two appending
 * functions add to the caller's string, so a long JSON text can grow in one buffer. No state is
 * kept between calls.
 */
#include "scriptdata.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <stdexcept>

#include <zlib.h>

#include "converter/bytescan.h"

namespace site {
namespace {

constexpr bool IsPlainJson(unsigned char c)
{
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
}

void AppendEscape(std::string& out, unsigned code)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += Hex[(code >> shift) & 0xF];
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        // Names and lines are mostly plain ASCII: whole runs of it at a time.
        const char* run = p;
        while (run < end && IsPlainJson(static_cast<unsigned char>(*run)))
            ++run;
        out.append(p, run);
        if (run == end)
            break;
        p = run;
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            // A bad byte costs one step only, so the scan goes on at the very next byte and a
            // sequence that starts there is not lost. The separators end in A8 and A9: the mask
            // drops the lowest bit to test for both, and the sum puts it back, so E2 80 A9 gives
            // 0x2029.
            const int length = bytescan::Utf8Length(p, end);
            if (length == 0) {
                out += "\xEF\xBF\xBD";
                ++p;
                continue;
            }
            // U+2028 and U+2029 end a line in older scripts.
            if (length == 3 && c == 0xE2 && static_cast<unsigned char>(p[1]) == 0x80 &&
                (static_cast<unsigned char>(p[2]) & 0xFE) == 0xA8)
                AppendEscape(out, 0x2028 + (static_cast<unsigned char>(p[2]) & 1));
            else
                out.append(p, static_cast<std::size_t>(length));
            p += length;
            continue;
        }
        if (c == 0)
            out += "\xE2\x90\x80";
        else if (c == '"' || c == '\\')
            (out += '\\') += static_cast<char>(c);
        else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7F)
            AppendEscape(out, c);
        else
            out += static_cast<char>(c);
        ++p;
    }
    out += '"';
}

void AppendJsonNumber(std::string& out, std::size_t number)
{
    // The largest 64-bit number has 20 digits, so to_chars cannot run out of room here.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

std::string Deflated(std::string_view data)
{
    // The fastest level: a fifth more bytes than the default's, in a
    // quarter of the time (the whole Free Pascal tree's index is 200 MB of
    // JSON).
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string packed(size, '\0');
    // size goes in as the room there is and comes back as the bytes used, which is why packed is
    // cut to it afterwards.
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), 1) != Z_OK)
        throw std::runtime_error("Cannot compress the data of the symbol index: out of memory");
    packed.resize(size);
    return packed;
}

std::string Base64(std::string_view bytes)
{
    static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes fill n + 1 digits and the rest is padding. The single byte 0x4D makes the group
        // 0x4D0000, whose first two digits are 19 and 16: TQ==.
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? Digits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

std::string ScriptData(std::string_view name, std::string_view json)
{
    std::string text = "tvData(";
    AppendJsonString(text, name);
    text += ",\"";
    // Base64 has neither quotes nor backslashes, so it stands between its quotes without escaping.
    text += Base64(Deflated(json));
    text += "\");\n";
    return text;
}

namespace {

// bits counts the bits of group not yet given out. For TQ== the digits 19 and 16 make 12 bits; the
// upper 8 are the byte 0x4D, and the 4 left over are dropped at the padding. Older bits simply
// fall off the top of group.
std::string FromBase64(std::string_view text)
{
    std::string bytes;
    std::uint32_t group = 0;
    int bits = 0;
    for (const char c : text) {
        int value = c >= 'A' && c <= 'Z' ? c - 'A'
                    : c >= 'a' && c <= 'z' ? c - 'a' + 26
                    : c >= '0' && c <= '9' ? c - '0' + 52
                    : c == '+' ? 62
                    : c == '/' ? 63
                    : -1;
        if (c == '=')
            break;
        if (value < 0)
            throw std::runtime_error("Not base64");
        group = (group << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((group >> bits) & 0xFF);
        }
    }
    return bytes;
}

}  // namespace

std::pair<std::string, std::string> ReadScriptData(std::string_view file)
{
    constexpr std::string_view Start = "tvData(\"", End = "\");\n";
    const std::size_t name = Start.size(), comma = file.find("\",\"");
    if (!file.starts_with(Start) || !file.ends_with(End) || comma == std::string_view::npos)
        throw std::runtime_error("Not a data file of a site");
    const std::string packed = FromBase64(file.substr(comma + 3, file.size() - End.size() - comma - 3));
    // Data files are small: a few hundred kilobytes unpacked.
    for (uLongf room = 1 << 20; room <= (1u << 30); room *= 4) {
        // Set anew in each round, because uncompress overwrites it with the length it made.
        uLongf size = room;
        std::string json(size, '\0');
        const int status = uncompress(reinterpret_cast<Bytef*>(json.data()), &size,
                                      reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size()));
        if (status == Z_OK) {
            json.resize(size);
            return {std::string(file.substr(name, comma - name)), json};
        }
        // Only a lack of room is worth another round, with a buffer four times as large: 1 MB,
        // then 4 MB, then 16 MB.
        if (status != Z_BUF_ERROR)
            throw std::runtime_error("Not deflated data");
    }
    throw std::runtime_error("Data too large");
}

}  // namespace site
