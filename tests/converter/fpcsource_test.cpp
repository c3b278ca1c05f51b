// The modern reading over the Free Pascal sources (Debian's fpc-source, which
// scripts/setup.sh installs): skipped where they are missing.
#include "probe.h"
#include "converter/sourcefile.h"
#include "converter/tessivohtml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Walks the tree with the error_code overloads, so a missing root gives an empty list instead of
// an exception, and the test can skip. An error on the way ends the walk with the files found so
// far.
std::vector<fs::path> PascalSources(const fs::path& root)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::string extension = it->path().extension().string();
        // Extensions are compared in lower case, so .PAS counts too. The unsigned char matters
        // because tolower is undefined for negative values other than EOF.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (it->is_regular_file(ec) && (extension == ".pas" || extension == ".pp" || extension == ".inc" ||
                                        extension == ".lpr" || extension == ".dpr" || extension == ".p"))
            files.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the reported failures come in the same order
    // each time.
    std::sort(files.begin(), files.end());
    return files;
}

// The position must lie within the text. At the last byte compare sees one character only, so a
// lone '(' or '/' there is no opener.
bool OpensComment(std::string_view text, std::size_t at)
{
    return text[at] == '{' || text.compare(at, 2, "(*") == 0 || text.compare(at, 2, "//") == 0;
}

// Every source: the tokens cover it exactly; every comment opener outside a
// string, a comment or a directive opens a comment or a directive (and each
// of those starts with one); no source is refused, in either reading.
TEST(FpcSources, ReadAsTheirCompilerReadsThem)
{
    const fs::path root = TESSIVO_FPC_SOURCE_DIR;
    const std::vector<fs::path> files = PascalSources(root);
    if (files.empty())
        GTEST_SKIP() << "no Pascal sources under " << root << " (Debian: fpc-source)";

    // Two converters, because source below refers to the text held by this one, while the other is
    // given new options and runs for each reading.
    TTessivoHTML tokens;
    TOutputOptions streamOptions;
    streamOptions.Format = TOutputFormat::Tokens;
    tokens.SetOutputOptions(streamOptions);
    TTessivoHTML pages;
    std::size_t bytes = 0;
    std::size_t comments = 0;
    std::size_t directives = 0;
    std::size_t failures = 0;
    // Counts every failure but prints the first 20 only, so one broad mistake does not flood the
    // log. The check at the end uses the full count.
    const auto fail = [&failures](const fs::path& file, const std::string& what) {
        if (++failures <= 20)
            ADD_FAILURE() << file << ": " << what;
    };
    for (const fs::path& file : files) {
        LoadFromFile(tokens, file.string());
        const std::string& source = tokens.Plain();
        bytes += source.size();
        ASSERT_TRUE(tokens.Convert());
        // The end of the token before, and so the offset where the next must begin. For tokens of
        // length 3 and 2 it goes from 0 to 3 to 5.
        std::size_t at = 0;
        for (const probe::StreamToken& token : probe::StreamTokens(tokens.HTML())) {
            if (token.offset != at) {
                fail(file, "a gap or an overlap at byte " + std::to_string(at));
                // After a gap the later offsets would all be reported too, so the rest of this
                // file's tokens are left out.
                break;
            }
            const std::string_view text = std::string_view(source).substr(token.offset, token.length);
            const bool comment = token.kind == "comment";
            const bool directive = token.kind == "directive";
            comments += comment;
            directives += directive;
            if ((comment || directive) && !OpensComment(text, 0))
                fail(file, "a comment without an opener at byte " + std::to_string(at));
            if (directive && !(text.starts_with("{$") || text.starts_with("(*$")))
                fail(file, "a directive without {$ or (*$ at byte " + std::to_string(at));
            // Inside strings (an asm block's too), comments and directives an
            // opener is text; anywhere else it would have opened a comment.
            const bool quoted = comment || directive || token.kind == "string" ||
                                (token.kind == "assembler" && text.starts_with('\''));
            // Looks in the whole source and not in the token's text, so an opener is also found
            // when its two characters fall into different tokens, such as a '(' that ends one and
            // a '*' that begins the next.
            for (std::size_t i = 0; !quoted && i < text.size(); ++i)
                if (OpensComment(source, token.offset + i)) {
                    fail(file, "a comment opener in a " + std::string(token.kind) + " token at byte " +
                                   std::to_string(token.offset + i));
                    // One report for a token is enough.
                    break;
                }
            at = token.offset + token.length;
        }
        // Catches tokens that stop early, which the comparison of offsets inside the loop cannot
        // see.
        if (at != source.size())
            fail(file, "the tokens end at byte " + std::to_string(at) + " of " + std::to_string(source.size()));
        for (TReading reading : Readings) {
            // Only the reading is set, so these runs write classic pages.
            TOutputOptions options;
            options.Reading = reading;
            pages.SetOutputOptions(options);
            pages.SetPlain(source);
            try {
                EXPECT_TRUE(pages.Convert());
            } catch (const TessivoError& e) {
                // A refusal is recorded and the loop goes on, so one run lists the refused sources
                // of both readings.
                fail(file, std::string(ReadingName(reading)) + " reading: " + e.what());
            }
        }
    }
    std::printf("%zu sources, %zu bytes: %zu comments, %zu directives, %zu failures\n", files.size(), bytes, comments,
                directives, failures);
    EXPECT_EQ(failures, 0u);
}

}  // namespace
