// The model of the Pascal words: its lookup, that it holds every word the
// cross-reference knows, that the modern reading shows each word as the model
// says, and (where Free Pascal 3.2.2 is installed) that the compiler agrees
// with its facts.
#include "converter/pascalwords.h"
#include "probe.h"
#include "converter/tessivohtml.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

TEST(PascalWords, FindInAnyCase)
{
    struct Case {
        std::string_view text;
        std::string_view name;  // empty: no word
    };
    const Case cases[] = {
        {"begin", "begin"}, {"BEGIN", "begin"}, {"CDecl", "cdecl"}, {"absolute", "absolute"}, {"xor", "xor"},
        {"MS_ABI_CDECL", "ms_abi_cdecl"}, {"sysv_abi_default", "sysv_abi_default"}, {"far16", "far16"},
        {"&begin", ""}, {"", ""}, {"beg", ""}, {"begins", ""}, {"Name_", ""}, {"zzz", ""}, {"a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const TPascalWord* word = FindPascalWord(c.text);
        if (c.name.empty())
            EXPECT_EQ(word, nullptr);
        else
            EXPECT_TRUE(word && word->Name == c.name);
    }
    for (const TPascalWord& word : PascalWords())
        EXPECT_EQ(FindPascalWord(word.Name), &word) << word.Name;
}

// The words the cross-reference's parser tells apart, as it listed them:
// each must have its facts here, and every directive among them must act as
// one after a heading or a variable (but the two that Free Pascal 3.2.2
// refuses).
TEST(PascalWords, HoldEveryWordOfTheCrossReference)
{
    const std::string_view reserved[] = {
        "and", "array", "as", "asm", "begin", "case", "class", "const", "constructor", "destructor",
        "dispinterface", "div", "do", "downto", "else", "end", "except", "exports", "file", "finalization",
        "finally", "for", "function", "goto", "if", "implementation", "in", "inherited", "initialization",
        "inline", "interface", "is", "label", "library", "mod", "nil", "not", "object", "of", "or", "out",
        "packed", "procedure", "program", "property", "raise", "record", "repeat", "resourcestring", "set", "shl",
        "shr", "string", "then", "threadvar", "to", "try", "type", "unit", "until", "uses", "var", "while",
        "with", "xor", "bitpacked"};
    for (std::string_view name : reserved) {
        const TPascalWord* word = FindPascalWord(name);
        ASSERT_NE(word, nullptr) << name;
        EXPECT_EQ(word->Reserved, TReservedIn::Always) << name;
    }
    const std::string_view directives[] = {
        "abstract", "alias", "assembler", "cdecl", "cppdecl", "cvar", "compilerproc", "deprecated", "dispid",
        "dynamic", "enumerator", "experimental", "export", "external", "far", "far16", "final", "forward",
        "hardfloat", "inline", "interrupt", "iocheck", "local", "message", "ms_abi_default", "ms_abi_cdecl",
        "mwpascal", "near", "noreturn", "nostackframe", "oldfpccall", "overload", "override", "pascal",
        "platform", "public", "register", "reintroduce", "rtlproc", "safecall", "softfloat", "static", "stdcall",
        "syscall", "sysv_abi_default", "sysv_abi_cdecl", "unimplemented", "varargs", "vectorcall", "virtual",
        "weakexternal", "winapi", "internproc", "internconst", "library", "unsafe", "delayed", "section"};
    for (std::string_view name : directives) {
        const TPascalWord* word = FindPascalWord(name);
        ASSERT_NE(word, nullptr) << name;
        EXPECT_NE(word->Roles & wrAfterDeclaration, 0u) << name;
    }
    for (std::string_view name : {"noinline", "saveregisters"}) {
        const TPascalWord* word = FindPascalWord(name);
        ASSERT_NE(word, nullptr) << name;
        EXPECT_EQ(word->Roles, 0u) << name;
    }
    struct Role {
        std::string_view name;
        std::uint32_t role;
    };
    const Role roles[] = {
        {"constref", wrParameter}, {"contains", wrPackage}, {"requires", wrPackage}, {"package", wrPackage},
        {"default", wrProperty}, {"generic", wrGeneric}, {"helper", wrClassHead}, {"on", wrStatement},
        {"reference", wrTypeMaker}, {"sealed", wrClassHead}, {"private", wrVisibility},
        {"protected", wrVisibility}, {"published", wrVisibility}, {"automated", wrVisibility},
        {"strict", wrVisibility}, {"objcclass", wrClassWord}, {"objcprotocol", wrClassWord},
        {"objccategory", wrClassWord}, {"cppclass", wrClassWord}, {"operator", wrOperator},
    };
    for (const Role& r : roles) {
        const TPascalWord* word = FindPascalWord(r.name);
        ASSERT_NE(word, nullptr) << r.name;
        EXPECT_NE(word->Roles & r.role, 0u) << r.name;
    }
}

// The kind of the token at offset `at` of source in the modern reading.
std::string KindAt(const std::string& source, std::size_t at)
{
    const std::optional<std::string> stream = probe::TokenStream(source);
    if (!stream)
        return "<stopped>";
    for (const probe::StreamToken& token : probe::StreamTokens(*stream))
        if (token.offset == at)
            return std::string(token.kind);
    return "<no token>";
}

// Every word as the model says, in an expression (where only a reserved word
// is one) and in the place of its directive role, in every case.
TEST(PascalWords, TheModernReadingShowsEachAsTheModelSays)
{
    for (const TPascalWord& word : PascalWords()) {
        if (word.Id == TWordId::Asm || word.Name.size() > 14)
            continue;  // asm opens a block; a word longer than 14 letters is read as an identifier
        std::string upper(word.Name);
        std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
        for (const std::string& spelt : {std::string(word.Name), upper}) {
            SCOPED_TRACE(spelt);
            const std::string expression = "begin x := " + spelt + "; end";
            EXPECT_EQ(KindAt(expression, 11), word.Reserved == TReservedIn::Always ? "reserved" : "identifier");
            if (word.Reserved == TReservedIn::Always)
                continue;
            if (word.Roles & wrColonOperand) {
                EXPECT_EQ(KindAt("procedure P; " + spelt + ": 'x';", 13), "reserved");
            }
            if (word.Roles & (wrRoutine | wrHint)) {
                EXPECT_EQ(KindAt("procedure P; " + spelt + ";", 13), "reserved");
            }
            if (word.Roles & wrVariable) {
                EXPECT_EQ(KindAt("var X: T; " + spelt + ";", 10), "reserved");
            }
        }
    }
}

// Free Pascal 3.2.2 itself, where it is installed: each word refused as an
// identifier in exactly the modes the model names, and taken as a routine's
// directive after a heading exactly when the model says it acts there.
class FreePascal {
public:
    FreePascal()
    {
        const fs::path version = folder_.path() / "version";
        available_ = Run("fpc -iV > \"" + version.string() + "\" 2>&1") && ReadFile(version).starts_with("3.2.2");
    }
    bool Available() const { return available_; }

    // Whether fpc compiles source (no assembling, no linking); output holds
    // what it said.
    bool Compiles(const std::string& name, const std::string& source, std::string& output) const
    {
        const fs::path folder = folder_.path() / name;
        fs::create_directory(folder);
        WriteFile(folder / "t.pas", source);
        const fs::path said = folder / "said";
        const bool ok = Run("cd \"" + folder.string() + "\" && fpc -s t.pas > said 2>&1");
        output = ReadFile(said);
        return ok;
    }

private:
    static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

    TempDir folder_;
    bool available_ = false;
};

// Runs job(i) for i in [0, count) on a few threads.
template <class Job>
void OnThreads(std::size_t count, Job job)
{
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < count;)
                job(i);
        });
    for (std::thread& thread : threads)
        thread.join();
}

TEST(PascalWords, FreePascalAgrees)
{
    const FreePascal fpc;
    if (!fpc.Available())
        GTEST_SKIP() << "needs Free Pascal 3.2.2 (Debian: fp-compiler)";
    const char* const modes[] = {"fpc", "objfpc", "delphi", "delphiunicode", "tp", "macpas", "iso", "extendedpascal"};
    const std::span<const TPascalWord> words = PascalWords();
    std::vector<char> directive(words.size());
    std::vector<std::atomic<std::uint16_t>> refusedIn(words.size());
    OnThreads(words.size() * 9, [&](std::size_t job) {
        const TPascalWord& word = words[job / 9];
        const std::size_t mode = job % 9;
        const std::string name(word.Name);
        std::string said;
        if (mode < 8) {
            // A declaration, not a use: outside Delphi's modes "specialize"
            // is refused in an expression, as a keyword there, and declared.
            const std::string source = std::string("{$mode ") + modes[mode] + "}\nprogram t;\nvar " + name +
                                       ": integer;\nbegin\nend.\n";
            if (!fpc.Compiles(name + "-" + modes[mode], source, said))
                refusedIn[job / 9] |= static_cast<std::uint16_t>(1u << mode);
        } else {
            const std::string source = "{$mode objfpc}\nunit t;\ninterface\nprocedure P; " + name +
                                       ";\nimplementation\nprocedure P; begin end;\nend.\n";
            fpc.Compiles(name + "-directive", source, said);
            directive[job / 9] = said.find("Unknown procedure directive") == std::string::npos;
        }
    });
    for (std::size_t i = 0; i < words.size(); ++i) {
        const TPascalWord& word = words[i];
        SCOPED_TRACE(std::string(word.Name));
        EXPECT_EQ(refusedIn[i].load(), word.FpcModes & fmAllModes);
        if (word.FpcModes != 0)
            continue;  // a reserved word is refused before a directive is tried
        // Delphi's "unsafe" is unknown to Free Pascal, which never warns of
        // "generic" there.
        const bool routine = (word.Roles & (wrRoutine | wrHint)) != 0 && word.Name != "unsafe";
        EXPECT_EQ(directive[i] != 0, routine || word.Name == "generic");
    }
}

}  // namespace
