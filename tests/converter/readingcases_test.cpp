// The readings over a folder of small inputs (readings/GROUP/NAME.pas), each
// with its expected token stream beside it: NAME.tokens when both readings
// agree, else NAME.classic.tokens and NAME.modern.tokens. A line per token:
// its kind, a tab, its text (\t \n \r \\ and bytes that are no UTF-8 as
// escapes). With TESSIVO_REGENERATE=1 the test writes the files instead
// (readings/regenerate.sh), for review as a diff.
#include "probe.h"
#include "converter/tessivohtml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path CasesFolder = TESSIVO_READING_CASES_DIR;

std::string ReadWhole(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The length of the UTF-8 sequence at text[at], 0 for a byte that starts none.
std::size_t Utf8Length(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 0;
    return length;
}

std::string Escaped(std::string_view text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            if (const std::size_t length = Utf8Length(text, at)) {
                out.append(text.substr(at, length));
                at += length;
                continue;
            }
        }
        ++at;
        switch (byte) {
        case '\\': out += "\\\\"; continue;
        case '\t': out += "\\t"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        default: break;
        }
        if (byte < 0x20 || byte >= 0x7F)
            out += std::string("\\x") + Hex[byte >> 4] + Hex[byte & 15];
        else
            out += static_cast<char>(byte);
    }
    return out;
}

// The token stream of source in the reading, a line per token; checks that
// the tokens cover the source exactly.
std::string Rendered(const std::string& source, TReading reading)
{
    const std::optional<std::string> stream = probe::TokenStream(source, reading);
    if (!stream)
        return "<stopped>\n";
    std::string out;
    std::size_t at = 0;
    for (const probe::StreamToken& token : probe::StreamTokens(*stream)) {
        if (token.offset != at)
            return out + "<gap or overlap at " + std::to_string(at) + ">\n";
        out += std::string(token.kind) + '\t' + Escaped(std::string_view(source).substr(token.offset, token.length)) +
               '\n';
        at = token.offset + token.length;
    }
    if (at != source.size())
        out += "<the tokens end at " + std::to_string(at) + ">\n";
    return out;
}

// Every input, as GROUP/NAME without ".pas", in order.
std::vector<std::string> CaseNames()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(CasesFolder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".pas")
            names.push_back(fs::relative(it->path(), CasesFolder).replace_extension().generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

void Regenerate(const fs::path& base, const std::string& classic, const std::string& modern)
{
    const auto write = [](const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    };
    const fs::path both = base.string() + ".tokens";
    const fs::path classicFile = base.string() + ".classic.tokens";
    const fs::path modernFile = base.string() + ".modern.tokens";
    if (classic == modern) {
        write(both, classic);
        fs::remove(classicFile);
        fs::remove(modernFile);
    } else {
        write(classicFile, classic);
        write(modernFile, modern);
        fs::remove(both);
    }
}

class ReadingCase : public testing::TestWithParam<std::string> {};

TEST_P(ReadingCase, ReadsAsItsExpectedTokens)
{
    const fs::path base = CasesFolder / GetParam();
    const std::string source = ReadWhole(base.string() + ".pas");
    const std::string classic = Rendered(source, TReading::Classic);
    const std::string modern = Rendered(source, TReading::Modern);
    if (const char* regenerate = std::getenv("TESSIVO_REGENERATE"); regenerate && std::string_view(regenerate) == "1") {
        Regenerate(base, classic, modern);
        return;
    }
    const fs::path both = base.string() + ".tokens";
    for (const auto& [reading, tokens] : {std::pair("classic", &classic), std::pair("modern", &modern)}) {
        const fs::path own = base.string() + "." + reading + ".tokens";
        const fs::path expected = fs::exists(own) ? own : both;
        ASSERT_TRUE(fs::exists(expected)) << "no expected tokens beside " << base.string() << ".pas";
        EXPECT_EQ(*tokens, ReadWhole(expected)) << reading << " reading, " << expected.string();
    }
}

std::string TestName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Readings, ReadingCase, testing::ValuesIn(CaseNames()), TestName);

// An empty folder would pass every case it does not have.
TEST(ReadingCases, TheFolderHasThem)
{
    EXPECT_FALSE(CaseNames().empty()) << CasesFolder.string();
}

}  // namespace
