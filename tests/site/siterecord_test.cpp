#include <gtest/gtest.h>

#include <string>

#include "site/siterecord.h"

namespace site {
namespace {

SiteRecord Sample()
{
    SiteRecord record;
    record.program = "1.0.0+0123456789abcdef";
    record.options = Digest().Add("options").Value();
    // Names are bytes: a percent sign, a line break, a tab and UTF-8 all
    // come back as they were.
    for (const char* place : {"a%20b.pas.html", "index.html", "line\nbreak.pas.html", "sub/caf\xC3\xA9\t.pp.html",
                              "symbols.html"})
        record.files.push_back({place, 1234, Digest().Add(place).Value()});
    return record;
}

TEST(SiteRecord, ReadsBackWhatItWrote)
{
    const SiteRecord record = Sample();
    const std::string text = RecordText(record);
    EXPECT_EQ(ParseRecord(text), record);
    EXPECT_EQ(text.find("line\nbreak"), std::string::npos) << "one line per file";
    EXPECT_EQ(ParseRecord(RecordText(SiteRecord{})), SiteRecord{});
}

// A record is trusted only whole: any change, a cut, another format, files
// out of order is no record, and the site is then made in full.
TEST(SiteRecord, AnythingButTheWholeRecordIsNone)
{
    const std::string text = RecordText(Sample());
    for (std::size_t at = 0; at < text.size(); at += 7) {
        std::string changed = text;
        changed[at] = changed[at] == 'x' ? 'y' : 'x';
        EXPECT_FALSE(ParseRecord(changed)) << "changed at " << at;
    }
    for (const std::size_t size : {std::size_t{0}, text.size() / 2, text.size() - 1})
        EXPECT_FALSE(ParseRecord(text.substr(0, size))) << "cut to " << size;
    EXPECT_FALSE(ParseRecord(text + "file 00000000000000000000000000000000 1 z.pas.html\n"));

    SiteRecord unordered = Sample();
    std::swap(unordered.files[0], unordered.files[1]);
    EXPECT_FALSE(ParseRecord(RecordText(unordered)));
    SiteRecord twice = Sample();
    twice.files[1] = twice.files[0];
    EXPECT_FALSE(ParseRecord(RecordText(twice)));
    SiteRecord nameless = Sample();
    nameless.files.insert(nameless.files.begin(), {"", 1, {}});
    EXPECT_FALSE(ParseRecord(RecordText(nameless)));

    std::string otherFormat = text;
    otherFormat.replace(otherFormat.find(" 1\n"), 3, " 2\n");
    EXPECT_FALSE(ParseRecord(otherFormat));
}

}  // namespace
}  // namespace site
