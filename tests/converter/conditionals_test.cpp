// Conditional compilation as Free Pascal 3.2.2 reads it: the predefined
// symbols of its targets (against fpc itself where it is installed), and
// which text of a source is compiled.
#include "converter/conditionals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "converter/tessivohtml.h"

namespace {

// The converter is used only for its tokens. They are returned by value, since it is destroyed
// with this call. Inactive hands the same text to FindInactiveCode beside them, and both must
// describe one string for the offsets to agree.
std::vector<TToken> TokensOf(const std::string& text)
{
    TTessivoHTML converter;
    TOutputOptions options;
    options.Reading = TReading::Modern;
    converter.SetOutputOptions(options);
    converter.SetPlain(text);
    return converter.Tokens();
}

// The text of a source that is not compiled, its parts joined by "|".
std::string Inactive(const std::string& text, const TCompilerSymbols& symbols, const TIncludeReader& include = {})
{
    std::string shown;
    for (const TTextRange& range : FindInactiveCode(text, TokensOf(text), symbols, include)) {
        // The bar goes in front of the second and later ranges, so one uncompiled stretch shows no
        // bar and an empty result means that no text was left out.
        if (!shown.empty())
            shown += '|';
        shown.append(text, range.Offset, range.Length);
    }
    return shown;
}

TCompilerSymbols LinuxX86_64()
{
    // The optional is dereferenced without a test, so the name must be one that
    // CompilerTargetByName knows.
    return TCompilerSymbols::Predefined(*CompilerTargetByName("linux-x86_64"));
}

// Each row is judged by the text left out, not by the text kept. Directives that steer the
// compiled level do not appear in the result, while directives inside a skipped branch appear as
// plain skipped text.
TEST(Conditionals, CompileTheBranchesTheSymbolsChoose)
{
    struct Row {
        const char* source;
        const char* inactive;
    };
    // Some rows turn on numbers. FPC_FULLVERSION is 30202, so ">= 30200" holds and "old" is left
    // out. $10 is 16, so b goes in the stack alignment row. The macro two counts as the finished
    // value 2, and 2 * 2 = 4 holds; pasted in as text, 1 + 1 * 2 would give 3 and leave out a
    // instead. With declared(Foo) undecided, "and defined(NOPE)" is still false and "or
    // defined(LINUX)" still true, so those two rows have a definite answer.
    const std::vector<Row> rows = {
        {"{$IFDEF LINUX}a{$ELSE}b{$ENDIF}", "b"},
        {"{$ifndef linux}a{$else}b{$endif}", "a"},
        {"{$IFDEF WINDOWS}a{$ENDIF}c", "a"},
        {"{$IF FPC_FULLVERSION >= 30200}new{$ELSE}old{$IFEND}", "old"},
        {"{$if FPC_FULLVERSION < 30000}a{$elseif defined(CPU64) and not defined(WINDOWS)}b{$else}c{$endif}", "a|c"},
        {"{$IF (FPC_VERSION = 3) and (FPC_RELEASE > 1) or defined(NOPE)}a{$ENDIF}", ""},
        {"{$IF FPC_STACKALIGNMENT = $10}a{$ELSE}b{$ENDIF}", "b"},
        // Defined and undefined on the way, in compiled text only.
        {"{$IFNDEF X}{$DEFINE X}{$ENDIF}{$IFDEF X}a{$ENDIF}", ""},
        {"{$IFDEF NOPE}{$DEFINE X}{$ENDIF}{$IFDEF X}a{$ENDIF}", "{$DEFINE X}|a"},
        {"{$UNDEF LINUX}{$IFDEF LINUX}a{$ENDIF}", "a"},
        // A conditional inside text that is not compiled decides nothing.
        {"{$IFDEF NOPE}x{$IFDEF LINUX}y{$ELSE}z{$ENDIF}w{$ELSE}v{$ENDIF}", "x{$IFDEF LINUX}y{$ELSE}z{$ENDIF}w"},
        // Macros with values, and the modes' own symbols.
        {"{$define size:=4}{$if size>=3}a{$else}b{$endif}", "b"},
        {"{$define two := 1 + 1}{$if two * 2 = 4}a{$else}b{$endif}", "b"},
        {"{$mode objfpc}{$ifdef FPC_OBJFPC}a{$else}b{$endif}{$mode delphi}{$ifdef FPC_OBJFPC}c{$endif}", "b|c"},
        // MacPas: {$SETC}, {$IFC}, {$ELIFC}, {$ELSEC}, {$ENDC}, "defined X".
        {"{$SETC TARGET_OS := 2}{$IFC TARGET_OS = 1}a{$ELIFC TARGET_OS = 2}b{$ELSEC}c{$ENDC}", "a|c"},
        {"{$ifc defined LINUX and not defined WINDOWS}a{$elsec}b{$endc}", "b"},
        {"{$IFC TRUE}a{$ELSEC}b{$ENDC}", "b"},
        // What cannot be decided is compiled in one of the two readings.
        {"{$IF declared(Foo)}a{$ELSE}b{$ENDIF}", ""},
        {"{$IFOPT R+}a{$ENDIF}", ""},
        {"{$IF UNKNOWN_MACRO > 2}a{$ELSE}b{$ENDIF}", ""},
        {"{$IF declared(Foo) and defined(NOPE)}a{$ENDIF}", "a"},
        {"{$IF declared(Foo) or defined(LINUX)}a{$ELSE}b{$ENDIF}", "b"},
        // Text after the directive's word is no part of the name.
        {"{$IFDEF LINUX some words}a{$ELSE because}b{$ENDIF LINUX}", "b"},
        {"(*$IFDEF WINDOWS*)a(*$ENDIF*)", "a"},
        // An {$ENDIF} too many, and an {$IFDEF} left open.
        {"{$ENDIF}a{$IFDEF NOPE}b", "b"},
    };
    // One constant set serves all rows. A {$DEFINE} or {$UNDEF} in a row must not reach the next
    // one: a later row needs LINUX again after "{$UNDEF LINUX}".
    const TCompilerSymbols symbols = LinuxX86_64();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(Inactive(row.source, symbols), row.inactive);
    }
}

TEST(Conditionals, IncludeFilesAreReadInTheIncludingState)
{
    // FROM_INCLUDE is defined whenever defs.inc is read, OUTER_SEEN only if the including text had
    // defined OUTER before. The pair shows state passing both out of the include and into it.
    const std::map<std::string, std::string> files = {
        {"defs.inc", "{$DEFINE FROM_INCLUDE}{$IFDEF OUTER}{$DEFINE OUTER_SEEN}{$ENDIF}"},
        {"loop.inc", "{$I loop.inc}{$DEFINE LOOPED}"},
    };
    // An unknown name yields nullopt, which stands for a file that was not found. The second
    // branch spells out the optional type because nullopt and a string have no common type for the
    // conditional operator.
    const TIncludeReader include = [&](std::string_view name) -> std::optional<std::string> {
        const auto found = files.find(std::string(name));
        return found == files.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    // Each call below begins again from these symbols. If the FROM_INCLUDE of the first call
    // stayed behind, the third expectation would lose its "a".
    TCompilerSymbols symbols = LinuxX86_64();
    EXPECT_EQ(Inactive("{$I defs.inc}{$IFDEF FROM_INCLUDE}a{$ELSE}b{$ENDIF}", symbols, include), "b");
    EXPECT_EQ(Inactive("{$DEFINE OUTER}{$I defs.inc}{$IFNDEF OUTER_SEEN}a{$ENDIF}", symbols, include), "a");
    // An include directive in skipped text is not followed. It is reported as skipped itself, and
    // FROM_INCLUDE stays undefined for the {$IFDEF} after it.
    EXPECT_EQ(Inactive("{$IFDEF NOPE}{$I defs.inc}{$ENDIF}{$IFDEF FROM_INCLUDE}a{$ENDIF}", symbols, include),
              "{$I defs.inc}|a");
    // A file that is not found does not end the reading. The text after it is still judged, here
    // with FROM_INCLUDE counted as not defined.
    EXPECT_EQ(Inactive("{$I missing.inc}{$IFDEF FROM_INCLUDE}a{$ENDIF}", symbols, include), "a");
    // An include that includes itself ends.
    EXPECT_EQ(Inactive("{$I loop.inc}{$IFDEF LOOPED}a{$ENDIF}", symbols, include), "");
}

// Once an include file of compiled text was not found, a symbol neither
// defined nor undefined since may have been defined there.
TEST(Conditionals, AMissingIncludeLeavesUndefinedSymbolsUnknown)
{
    // The two flags are separate results: whether the reader met a condition it could not decide,
    // and whether the text after the last directive counts as compiled.
    struct Case {
        const char* directives;  // read after the missing include
        bool unknown;
        bool active;  // when the unknown is taken as false
    };
    // Both {$IFDEF FROM_INCLUDE} and {$IFNDEF FROM_INCLUDE} end inactive, so it is the whole
    // undecided condition that is taken as false, not the symbol. CPU64 is known from the target,
    // and an explicit {$DEFINE} or {$UNDEF} after the gap makes a symbol known again.
    const Case cases[] = {
        {"{$IFDEF FROM_INCLUDE}", true, false},
        {"{$IFNDEF FROM_INCLUDE}", true, false},
        {"{$IF defined(FROM_INCLUDE)}", true, false},
        {"{$IFDEF CPU64}", false, true},
        {"{$DEFINE MINE}{$IFDEF MINE}", false, true},
        {"{$UNDEF FROM_INCLUDE}{$IFDEF FROM_INCLUDE}", false, false},
        {"{$UNDEF CPU64}{$IFNDEF CPU64}", false, true},
    };
    for (const Case& c : cases) {
        // A reader carries its symbols and open conditionals from one directive to the next, so
        // each case needs a new one. The missing include is announced before the directives,
        // because only a definition that follows it settles a symbol.
        TConditionalReader reader(LinuxX86_64());
        reader.TakeUnknownAs(false);
        reader.IncludeMissing();
        const std::string text = c.directives;
        // Cuts the row into single directives, each up to and including its closing brace.
        // "{$DEFINE MINE}{$IFDEF MINE}" gives the slices 0 to 14 and 14 to 27. Every directive in
        // the table must be closed: without a brace, npos + 1 is 0 and the loop would begin again.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('}', at) + 1;
            reader.Directive(std::string_view(text).substr(at, end - at));
            at = end;
        }
        EXPECT_EQ(reader.MetUnknown(), c.unknown) << c.directives;
        EXPECT_EQ(reader.Active(), c.active) << c.directives;
    }
    // Before it, the same symbol is known to be undefined.
    TConditionalReader reader(LinuxX86_64());
    reader.Directive("{$IFDEF FROM_INCLUDE}");
    EXPECT_FALSE(reader.MetUnknown());
    EXPECT_FALSE(reader.Active());
}

TEST(Conditionals, IncludeNamesAreReadAsTheCompilerReadsThem)
{
    EXPECT_EQ(IncludedFileName("{$I struct.inc}"), "struct.inc");
    // Quotes let a name contain blanks, and they are not part of the result.
    EXPECT_EQ(IncludedFileName("{$INCLUDE 'a b.inc'}"), "a b.inc");
    EXPECT_EQ(IncludedFileName("(*$i name*)"), "name");
    EXPECT_EQ(IncludedFileName("{$I+}"), std::nullopt);
    EXPECT_EQ(IncludedFileName("{$I-}"), std::nullopt);
    EXPECT_EQ(IncludedFileName("{$I %DATE%}"), std::nullopt);
    EXPECT_EQ(IncludedFileName("{$IFDEF I}"), std::nullopt);
}

TEST(Conditionals, TargetsAreNamedOsDashCpu)
{
    // Case is folded, so the result holds the lower-case parts. The extra parentheses keep the
    // macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(CompilerTargetByName("Linux-X86_64"), (TCompilerTarget{"linux", "x86_64"}));
    EXPECT_EQ(CompilerTargetByName("win32-i386"), (TCompilerTarget{"win32", "i386"}));
    EXPECT_EQ(CompilerTargetByName("freebsd-arm"), std::nullopt) << "Free Pascal 3.2.2 has no such target";
    EXPECT_EQ(CompilerTargetByName("linux"), std::nullopt);
    const std::string list = CompilerTargetNameList();
    for (const char* name : {"linux-i386", "linux-x86_64", "linux-arm", "linux-aarch64", "win32-i386", "win64-x86_64",
                             "darwin-i386", "darwin-x86_64", "darwin-arm", "darwin-aarch64", "freebsd-i386",
                             "freebsd-x86_64"})
        EXPECT_NE(list.find(name), std::string::npos) << name;
}

TEST(Conditionals, TargetsDifferWhereTheCompilerSaysTheyDo)
{
    struct Row {
        const char* target;
        std::vector<const char*> defined;
        std::vector<const char*> undefined;
    };
    // The lists are samples that tell the targets apart, not full sets. On x86_64, for instance,
    // win64 must lack FPC_HAS_TYPE_EXTENDED, which linux-i386 has.
    const std::vector<Row> rows = {
        {"linux-i386", {"CPU32", "CPUI386", "CPUX86", "FPC_HAS_TYPE_EXTENDED", "UNIX", "ENDIAN_LITTLE"}, {"CPU64", "CPUX86_64"}},
        {"linux-arm", {"CPUARM", "CPU32", "CPUARMHF", "FPC_ABI_EABIHF", "FPC_CURRENCY_IS_INT64"}, {"FPC_HAS_TYPE_EXTENDED", "CPUX86"}},
        {"linux-aarch64", {"CPUAARCH64", "CPU64", "CPUINT64"}, {"CPU32", "FPC_HAS_TYPE_EXTENDED", "REGCALL"}},
        {"win32-i386", {"WIN32", "MSWINDOWS", "WINDOWS", "FPC_WINLIKEWIDESTRING", "CPU32"}, {"UNIX", "WIN64"}},
        {"win64-x86_64", {"WIN64", "MSWINDOWS", "CPU64", "FPC_COMP_IS_INT64"}, {"FPC_HAS_TYPE_EXTENDED", "UNIX"}},
        {"darwin-aarch64", {"DARWIN", "BSD", "UNIX", "CPUAARCH64", "FPC_PIC"}, {"LINUX"}},
        {"darwin-arm", {"DARWIN", "IOS", "CPUARM"}, {"CPU64"}},
        {"freebsd-i386", {"FREEBSD", "BSD", "CPU32"}, {"DARWIN"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        const TCompilerSymbols symbols = TCompilerSymbols::Predefined(*CompilerTargetByName(row.target));
        for (const char* name : row.defined)
            EXPECT_TRUE(symbols.Defined(name)) << name;
        for (const char* name : row.undefined)
            EXPECT_FALSE(symbols.Defined(name)) << name;
        // The version is the same for every target in the table: 3.2.2 becomes 3 * 10000 + 2 * 100
        // + 2 = 30202.
        EXPECT_EQ(*symbols.Value("FPC_FULLVERSION"), "30202");
    }
}

TEST(Conditionals, DefinesAndUndefinesComeAfterTheTargetsSymbols)
{
    TConditionalOptions options;
    options.Target = *CompilerTargetByName("win64-x86_64");
    // A define may carry a value after ":=", and may repeat a symbol the target already has, as
    // WIN64 does here.
    options.Defines = {"DEBUG", "LEVEL:=3", "WIN64"};
    // WINDOWS comes from the target, so it can vanish only if undefines are applied after the
    // target's symbols. MSWINDOWS must survive, and a name that was never defined does no harm.
    options.Undefines = {"WINDOWS", "NOTDEFINED"};
    const TCompilerSymbols symbols = options.StartSymbols();
    EXPECT_TRUE(symbols.Defined("debug"));
    EXPECT_EQ(*symbols.Value("LEVEL"), "3");
    EXPECT_FALSE(symbols.Defined("WINDOWS"));
    EXPECT_TRUE(symbols.Defined("MSWINDOWS"));
    EXPECT_TRUE(TConditionalOptions{}.StartSymbols().Defined("LINUX")) << "linux-x86_64 by default";
}

// What "fpc -T<os> -va" says it defines before it reads the first line.
std::set<std::string> FpcSymbols(const std::string& os)
{
    // The process id and the target name keep the folders of parallel test runs and of successive
    // targets apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tessivo-fpc-" + std::to_string(::getpid()) + "-" + os);
    std::filesystem::create_directories(folder);
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before fpc opens it.
    std::ofstream(folder / "t.pas") << "begin end.\n";
    // The compiler runs inside the folder, so what it writes beside t.pas goes away with the
    // folder. Its error output is merged in because popen reads standard output alone.
    const std::string command = "cd '" + folder.string() + "' && fpc -T" + os + " -va t.pas 2>&1";
    std::set<std::string> symbols;
    // If the pipe cannot be opened, the set stays empty, and the calling test stops at its check
    // for that.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[4096];
        const std::regex defined(R"(Macro defined: (\S+))"), undefined(R"(Macro undefined: (\S+))"),
            set(R"(Macro (\S+) set to (\S+))");
        // Messages are replayed in order: a later "undefined" removes the name, and a later "set
        // to" replaces the value. What remains is the state after the last message.
        std::map<std::string, std::string> values;
        while (std::fgets(line, sizeof line, pipe)) {
            std::cmatch m;
            if (std::regex_search(line, m, defined))
                values[m[1].str()] = "";
            else if (std::regex_search(line, m, undefined))
                values.erase(m[1].str());
            else if (std::regex_search(line, m, set))
                values[m[1].str()] = m[2].str();
        }
        pclose(pipe);
        for (const auto& [name, value] : values) {
            std::string folded = name;
            // The cast to unsigned char is needed because tolower is undefined for negative values
            // other than EOF.
            for (char& c : folded)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Builds the form that Listing is compared with: the folded name alone, or
            // "name=value" with the value's case untouched.
            symbols.insert(value.empty() ? folded : folded + "=" + value);
        }
    }
    // pclose has waited for the compiler to end, so nothing is still writing here when the folder
    // is removed.
    std::filesystem::remove_all(folder);
    return symbols;
}

TEST(Conditionals, TheX86_64TargetsHaveTheSymbolsFpcDefines)
{
    // The shell returns a nonzero status when it cannot find fpc, so the test is skipped on such
    // machines instead of failing.
    if (std::system("fpc -iV >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "fpc is not installed (Debian: fp-compiler)";
    for (const std::string os : {"linux", "win64", "darwin", "freebsd"}) {
        SCOPED_TRACE(os);
        std::set<std::string> fpc = FpcSymbols(os);
        ASSERT_FALSE(fpc.empty());
        // A cross-compiling host's own, and the system unit's features,
        // which fpc lists only once it has found that unit for the target.
        fpc.erase("fpc_crosscompiling");
        fpc.erase("needcrossbinutils");
        const std::vector<std::string> listing = TCompilerSymbols::Predefined({os, "x86_64"}).Listing();
        // Sets make the comparison independent of the order in which either side lists its
        // symbols.
        std::set<std::string> ours(listing.begin(), listing.end());
        // For linux the features are compared in full, which needs an fpc that finds its system
        // unit for that target. For the others only fpc_has_feature_support stays in, as fpc is
        // expected to list it there too.
        if (os != "linux")
            std::erase_if(ours, [](const std::string& s) { return s.starts_with("fpc_has_feature_") && s != "fpc_has_feature_support"; });
        EXPECT_EQ(ours, fpc);
    }
}

}  // namespace
