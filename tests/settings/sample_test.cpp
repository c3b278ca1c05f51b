#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "sample.h"
#include "scheme.h"

namespace {

TEST(SampleSource, Is21LinesEndedByCrLf)
{
    EXPECT_EQ(SampleSource.size(), 382u);
    std::size_t lines = 0;
    for (std::size_t i = 0; i < SampleSource.size(); ++i) {
        if (SampleSource[i] == '\n') {
            ++lines;
            EXPECT_TRUE(i > 0 && SampleSource[i - 1] == '\r') << "LF without CR at " << i;
        } else if (SampleSource[i] == '\r') {
            EXPECT_TRUE(i + 1 < SampleSource.size() && SampleSource[i + 1] == '\n') << "CR without LF at " << i;
        }
    }
    EXPECT_EQ(lines, 21u);
    EXPECT_TRUE(SampleSource.starts_with("{ Syntax Highlighting }\r\nprocedure TForm1.Button1Click"));
    EXPECT_NE(SampleSource.find("\r\n    MOV AX,1234H\r\n"), std::string_view::npos);
    EXPECT_NE(SampleSource.find("  X := 10;\r\n\r\n  for I"), std::string_view::npos);
    EXPECT_TRUE(SampleSource.ends_with("\r\n  end;\r\nend;\r\n"));
}

class RenderPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("tessivo-preview-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    static std::string readFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder;
};

TEST_F(RenderPreviewTest, WritesTheSampleWithoutThePageTexts)
{
    TTessivoHTML converter;
    ApplySpeedSetting(converter, 2);
    converter.SetTitle("My title");
    converter.SetAddHeader("<!-- head -->");
    converter.SetAddBodyStart("<H1>Start</H1>");
    converter.SetAddBodyEnd("<HR>End");
    converter.SetPlain("program Other;");

    const auto path = folder / "$tessivotmp.htm";
    RenderPreview(converter, path.string());

    const std::string page = readFile(path);
    EXPECT_EQ(page, converter.HTML());
    EXPECT_EQ(converter.Plain(), SampleSource);
    EXPECT_NE(page.find("<TITLE></TITLE>"), std::string::npos);
    EXPECT_NE(page.find("BGCOLOR=\"" + ColorToHTML(0x000000) + "\""), std::string::npos);
    EXPECT_NE(page.find("Syntax Highlighting"), std::string::npos);
    for (const char* text : {"My title", "head", "Start", "End", "Other"})
        EXPECT_EQ(page.find(text), std::string::npos) << text;
}

TEST_F(RenderPreviewTest, AnUnwritableFileThrowsAndLeavesNothing)
{
    TTessivoHTML converter;
    const auto path = folder / "missing" / "$tessivotmp.htm";
    EXPECT_THROW(RenderPreview(converter, path.string()), TessivoError);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
