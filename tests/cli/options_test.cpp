#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <vector>

#include "options.h"

void PrintTo(const CliOptions& o, std::ostream* os)
{
    *os << "{help=" << o.help << " scheme=" << o.scheme << " title=" << o.title << " header=" << o.header
        << " bodyStart=" << o.bodyStart << " bodyEnd=" << o.bodyEnd << " inputs=[";
    for (const auto& input : o.inputs)
        *os << input << ';';
    *os << "] output=" << o.output << " dir=" << o.outputDir << " jobs=" << o.jobs << " quiet=" << o.quiet << '}';
}

namespace {

CliOptions Parse(const std::vector<std::string_view>& args)
{
    return ParseOptions(args);
}

CliOptions With(void (*change)(CliOptions&))
{
    CliOptions options;
    change(options);
    return options;
}

struct ValidCase {
    const char* what;
    std::vector<std::string_view> args;
    CliOptions expected;
};

TEST(ParseOptions, AcceptsValidForms)
{
    const ValidCase cases[] = {
        {"nothing: stdin to stdout", {}, CliOptions{}},
        {"dash input", {"-"}, With([](CliOptions& o) { o.inputs = {"-"}; })},
        {"file to file", {"a.pas", "-o", "a.html"}, With([](CliOptions& o) {
             o.inputs = {"a.pas"};
             o.output = "a.html";
         })},
        {"dash output", {"a.pas", "-o", "-"}, With([](CliOptions& o) {
             o.inputs = {"a.pas"};
             o.output = "-";
         })},
        {"scheme name kept as typed", {"--scheme", "OCEAN"}, With([](CliOptions& o) { o.scheme = "OCEAN"; })},
        {"page texts, = form, empty value",
         {"--title=T", "--header", "<meta>", "--body-start", "S=1", "--body-end=", "a.pas"},
         With([](CliOptions& o) {
             o.title = "T";
             o.header = "<meta>";
             o.bodyStart = "S=1";
             o.inputs = {"a.pas"};
         })},
        {"several inputs into a folder", {"a.pas", "-d", "out", "b.pp"}, With([](CliOptions& o) {
             o.inputs = {"a.pas", "b.pp"};
             o.outputDir = "out";
         })},
        {"one input into a folder", {"-d", "out", "a.pas"}, With([](CliOptions& o) {
             o.inputs = {"a.pas"};
             o.outputDir = "out";
         })},
        {"jobs and quiet, every spelling", {"-j", "3", "-q", "a.pas"}, With([](CliOptions& o) {
             o.jobs = 3;
             o.quiet = true;
             o.inputs = {"a.pas"};
         })},
        {"-jN", {"-j12"}, With([](CliOptions& o) { o.jobs = 12; })},
        {"--jobs N", {"--jobs", "1", "--quiet"}, With([](CliOptions& o) {
             o.jobs = 1;
             o.quiet = true;
         })},
        {"--jobs=N", {"--jobs=4096"}, With([](CliOptions& o) { o.jobs = 4096; })},
        {"-- makes the rest inputs", {"--", "-o"}, With([](CliOptions& o) { o.inputs = {"-o"}; })},
        {"help stops parsing", {"--help", "--bogus"}, With([](CliOptions& o) { o.help = true; })},
        {"short help", {"a.pas", "-h"}, With([](CliOptions& o) {
             o.help = true;
             o.inputs = {"a.pas"};
         })},
    };
    for (const ValidCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Parse(c.args), c.expected);
    }
}

struct ErrorCase {
    std::vector<std::string_view> args;
    std::string_view message;
};

TEST(ParseOptions, RejectsBadCommandLinesWithOneLineReason)
{
    const ErrorCase cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\" (try --help)"},
        {{"--bogus=1"}, "unknown option \"--bogus\" (try --help)"},
        {{"-x", "a.pas"}, "unknown option \"-x\" (try --help)"},
        {{"a.pas", "-o"}, "-o needs a value"},
        {{"--title"}, "--title needs a value"},
        {{"-o", ""}, "-o needs a file name"},
        {{"a.pas", "-d", ""}, "-d needs a folder name"},
        {{"a.pas", "b.pas"}, "several input files need -d DIR"},
        {{"a.pas", "b.pas", "-o", "x.html"}, "several input files need -d DIR"},
        {{"a.pas", "-o", "x.html", "-d", "out"}, "-o and -d cannot be used together"},
        {{"-d", "out"}, "-d needs input files; standard input has no file name"},
        {{"a.pas", "-", "-d", "out"}, "-d cannot take \"-\": standard input has no file name"},
        {{"--title", "a", "--title=b"}, "--title given more than once"},
        {{"-o", "a", "-o", "b"}, "-o given more than once"},
        {{"-j"}, "-j needs a value"},
        {{"--jobs"}, "--jobs needs a value"},
        {{"-j", "0"}, "-j needs a number of files from 1 to 4096, not \"0\""},
        {{"-jx"}, "-j needs a number of files from 1 to 4096, not \"x\""},
        {{"--jobs=4097"}, "--jobs needs a number of files from 1 to 4096, not \"4097\""},
        {{"-j", "2a"}, "-j needs a number of files from 1 to 4096, not \"2a\""},
        {{"-j", "-1"}, "-j needs a number of files from 1 to 4096, not \"-1\""},
        {{"--jobs="}, "--jobs needs a number of files from 1 to 4096, not \"\""},
        {{"-j2", "--jobs", "3"}, "--jobs given more than once"},
        {{"--scheme", "nosuch"}, "unknown scheme \"nosuch\" (valid: builtin, default, classic, twilight, ocean, saved)"},
        {{"--scheme="}, "unknown scheme \"\" (valid: builtin, default, classic, twilight, ocean, saved)"},
    };
    for (const ErrorCase& c : cases) {
        std::string joined;
        for (std::string_view arg : c.args)
            joined.append(arg).append(" ");
        SCOPED_TRACE(joined);
        try {
            Parse(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string_view(e.what()), c.message);
        }
    }
}

}  // namespace
