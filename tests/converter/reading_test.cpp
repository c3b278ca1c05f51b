// The two readings side by side, construct by construct, read back through
// the token stream: "res[if] id[x]" is a reserved word, a blank and an
// identifier; com, dir, str, num, sym and asm are comments, directives,
// strings, numbers, symbols and assembler; whitespace is shown as it is.
#include "probe.h"
#include "tessivohtml.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

using namespace std::string_literals;

namespace {

std::string Label(std::string_view kind)
{
    if (kind == "reserved")
        return "res";
    if (kind == "identifier")
        return "id";
    if (kind == "comment")
        return "com";
    if (kind == "directive")
        return "dir";
    if (kind == "string")
        return "str";
    if (kind == "number")
        return "num";
    if (kind == "symbol")
        return "sym";
    if (kind == "assembler")
        return "asm";
    return "?" + std::string(kind);
}

// The token stream of source in the reading, as labels; checks that it covers
// the source exactly.
std::string Tokens(const std::string& source, TReading reading)
{
    const std::optional<std::string> stream = probe::TokenStream(source, reading);
    if (!stream)
        return "<stopped>";
    std::string out;
    std::size_t at = 0;
    for (const probe::StreamToken& token : probe::StreamTokens(*stream)) {
        if (token.offset != at)
            return out + "<gap or overlap at " + std::to_string(at) + ">";
        const std::string text = source.substr(token.offset, token.length);
        out += token.kind == "whitespace" ? text : Label(token.kind) + "[" + text + "]";
        at = token.offset + token.length;
    }
    if (at != source.size())
        return out + "<the tokens end at " + std::to_string(at) + ">";
    return out;
}

struct Row {
    std::string source;
    std::string classic;  // the classic reading's tokens
    std::string modern;   // the modern reading's; "=": the same
};

void Check(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.source));
        EXPECT_EQ(Tokens(row.source, TReading::Classic), row.classic) << "classic";
        EXPECT_EQ(Tokens(row.source, TReading::Modern), row.modern == "=" ? row.classic : row.modern) << "modern";
    }
}

TEST(Readings, CommentsStartWhereverTheyStand)
{
    Check({
        {"Reset(F);{$I+}", "id[Reset]sym[(]id[F]sym[);{]num[$]id[I]sym[+}]", "id[Reset]sym[(]id[F]sym[);]dir[{$I+}]"},
        {"x := 1;// note", "id[x] sym[:=] num[1]sym[;//] id[note]", "id[x] sym[:=] num[1]sym[;]com[// note]"},
        {"F(a,(* first *) b)", "id[F]sym[(]id[a]sym[,(*] id[first] sym[*)] id[b]sym[)]",
         "id[F]sym[(]id[a]sym[,]com[(* first *)] id[b]sym[)]"},
        {":=(*c*)", "sym[:=(*]id[c]sym[*)]", "sym[:=]com[(*c*)]"},
        // An apostrophe in such a comment no longer swaps string and code.
        {"x;{ it's }y", "id[x]sym[;{] id[it]str['s }y]", "id[x]sym[;]com[{ it's }]id[y]"},
    });
}

TEST(Readings, CommentsAndDirectives)
{
    Check({
        {"{c}", "com[{c}]", "="},
        {"{a{b}c}", "com[{a{b}]id[c]sym[}]", "="},
        {"{abc", "com[{abc]", "="},
        {"(*)x", "com[(*)x]", "="},
        {"(**)", "com[(**)]", "="},
        {"(*a*)*)", "com[(*a*)]sym[*)]", "="},
        {"{$IFDEF X}", "com[{$IFDEF X}]", "dir[{$IFDEF X}]"},
        {"{$i file.inc}", "com[{$i file.inc}]", "dir[{$i file.inc}]"},
        {"(*$R+*)", "com[(*$R+*)]", "dir[(*$R+*)]"},
        {"{$", "com[{$]", "dir[{$]"},
        {"(*$", "com[(*$]", "dir[(*$]"},
        {"{ $x}", "com[{ $x}]", "="},
        {"(* $x *)", "com[(* $x *)]", "="},
        {"//$ x", "com[//$ x]", "="},
        // A line comment ends before CR or LF.
        {"// a\nb", "com[// a]\nid[b]", "="},
        {"// a\r\nb", "com[// a]\r\nid[b]", "="},
        {"// a\rb", "com[// a]\rid[b]", "="},
        {"//", "com[//]", "="},
    });
}

TEST(Readings, CommentsNestAsTheFilesModeHasIt)
{
    Check({
        // Free Pascal's modes fpc and objfpc nest comments of each kind.
        {"{$mode objfpc}{ a { b } c } x",
         "com[{$mode objfpc}]com[{ a { b }] id[c] sym[}] id[x]",
         "dir[{$mode objfpc}]com[{ a { b } c }] id[x]"},
        {"{$MODE FPC}(* a (* b *) c *) x",
         "com[{$MODE FPC}]com[(* a (* b *)] id[c] sym[*)] id[x]",
         "dir[{$MODE FPC}]com[(* a (* b *) c *)] id[x]"},
        {"(*$mode objfpc*){ a {$I x} c }",
         "com[(*$mode objfpc*)]com[{ a {$I x}] id[c] sym[}]",
         "dir[(*$mode objfpc*)]com[{ a {$I x} c }]"},
        // "(*)" inside closes one, as the compiler reads it.
        {"{$mode objfpc}(* a (*) c *)",
         "com[{$mode objfpc}]com[(* a (*)] id[c] sym[*)]",
         "dir[{$mode objfpc}]com[(* a (*)] id[c] sym[*)]"},
        {"{$mode objfpc}(**)x",
         "com[{$mode objfpc}]com[(**)]id[x]",
         "dir[{$mode objfpc}]com[(**)]id[x]"},
        // The other kind, and directives, nest nothing.
        {"{$mode objfpc}{ a (* b } c",
         "com[{$mode objfpc}]com[{ a (* b }] id[c]",
         "dir[{$mode objfpc}]com[{ a (* b }] id[c]"},
        {"{$mode objfpc}(* a { b *) c",
         "com[{$mode objfpc}]com[(* a { b *)] id[c]",
         "dir[{$mode objfpc}]com[(* a { b *)] id[c]"},
        {"{$mode objfpc}{$define x{}y} z",
         "com[{$mode objfpc}]com[{$define x{}]id[y]sym[}] id[z]",
         "dir[{$mode objfpc}]dir[{$define x{}]id[y]sym[}] id[z]"},
        {"{$mode objfpc}{ a { b } c",
         "com[{$mode objfpc}]com[{ a { b }] id[c]",
         "dir[{$mode objfpc}]com[{ a { b } c]"},
        // Delphi's mode, the others, and a file without a mode do not nest.
        {"{$mode delphi}{ a { b } c }",
         "com[{$mode delphi}]com[{ a { b }] id[c] sym[}]",
         "dir[{$mode delphi}]com[{ a { b }] id[c] sym[}]"},
        {"{ a { b } c }",
         "com[{ a { b }] id[c] sym[}]",
         "="},
        // The mode switch turns nesting on and off.
        {"{$mode objfpc}{$modeswitch nestedcomments-}{ a { b } c }",
         "com[{$mode objfpc}]com[{$modeswitch nestedcomments-}]com[{ a { b }] id[c] sym[}]",
         "dir[{$mode objfpc}]dir[{$modeswitch nestedcomments-}]com[{ a { b }] id[c] sym[}]"},
        {"{$mode delphi}{$modeswitch nestedcomments on}{ a { b } c }",
         "com[{$mode delphi}]com[{$modeswitch nestedcomments on}]com[{ a { b }] id[c] sym[}]",
         "dir[{$mode delphi}]dir[{$modeswitch nestedcomments on}]com[{ a { b } c }]"},
        {"{$mode tp}{$modeswitch NestedComments}{$modeswitch nestedcomments off}{ a { b } c }",
         "com[{$mode tp}]com[{$modeswitch NestedComments}]com[{$modeswitch nestedcomments off}]com[{ a { b }] id[c] sym[}]",
         "dir[{$mode tp}]dir[{$modeswitch NestedComments}]dir[{$modeswitch nestedcomments off}]com[{ a { b }] id[c] sym[}]"},
    });
}

// A nested comment read in pieces, as a run that reports its progress reads
// it (a pause at every percent), ends where it ends read whole.
TEST(Readings, NestedCommentsAcrossProgressPauses)
{
    for (const auto& [open, inner, close] : {std::tuple{"{", "{ x } ", "}"}, std::tuple{"(*", "(* x *) ", "*)"}}) {
        std::string source = std::string("{$mode objfpc}") + open;
        for (int i = 0; i < 300; ++i)
            source += inner;
        source += std::string(close) + " y";
        SCOPED_TRACE(open);
        TTessivoHTML c;
        TOutputOptions options;
        options.Format = TOutputFormat::Tokens;
        c.SetOutputOptions(options);
        std::vector<int> reports;
        probe::RecordProgress(c, reports);
        c.SetPlain(source);
        ASSERT_TRUE(c.Convert());
        EXPECT_GT(reports.size(), 50u);
        const std::vector<probe::StreamToken> tokens = probe::StreamTokens(c.HTML());
        ASSERT_EQ(tokens.size(), 4u);
        EXPECT_EQ(tokens[1].kind, "comment");
        EXPECT_EQ(tokens[1].offset + tokens[1].length, source.size() - 2);
        EXPECT_EQ(tokens[3].kind, "identifier");
    }
}

TEST(Readings, WordsReservedInSomeModes)
{
    Check({
        // Objective-C's words with its mode switch, and where they open a class.
        {"{$modeswitch objectivec1}x: objcclass; y: objcprotocol; z: objccategory;",
         "com[{$modeswitch objectivec1}]id[x]sym[:] id[objcclass]sym[;] id[y]sym[:] id[objcprotocol]sym[;] id[z]sym[:] id[objccategory]sym[;]",
         "dir[{$modeswitch objectivec1}]id[x]sym[:] res[objcclass]sym[;] id[y]sym[:] res[objcprotocol]sym[;] id[z]sym[:] res[objccategory]sym[;]"},
        {"x: objcclass; T = objcclass external; P = objcprotocol; C = objccategory(NSObject)",
         "id[x]sym[:] id[objcclass]sym[;] id[T] sym[=] id[objcclass] res[external]sym[;] id[P] sym[=] id[objcprotocol]sym[;] id[C] sym[=] id[objccategory]sym[(]id[NSObject]sym[)]",
         "id[x]sym[:] id[objcclass]sym[;] id[T] sym[=] res[objcclass] res[external]sym[;] id[P] sym[=] res[objcprotocol]sym[;] id[C] sym[=] res[objccategory]sym[(]id[NSObject]sym[)]"},
        {"{$modeswitch objectivec2}{$modeswitch objectivec1-}x: objcclass;",
         "com[{$modeswitch objectivec2}]com[{$modeswitch objectivec1-}]id[x]sym[:] id[objcclass]sym[;]",
         "dir[{$modeswitch objectivec2}]dir[{$modeswitch objectivec1-}]id[x]sym[:] id[objcclass]sym[;]"},
        {"{$mode objfpc}{$modeswitch objectivec2}x: objcclass; {$mode delphi}y: objcclass;",
         "com[{$mode objfpc}]com[{$modeswitch objectivec2}]id[x]sym[:] id[objcclass]sym[;] com[{$mode delphi}]id[y]sym[:] id[objcclass]sym[;]",
         "dir[{$mode objfpc}]dir[{$modeswitch objectivec2}]id[x]sym[:] res[objcclass]sym[;] dir[{$mode delphi}]id[y]sym[:] id[objcclass]sym[;]"},
        // Mac Pascal's, and Free Pascal's own.
        {"{$mode macpas}procedure P(univ x: Ptr); begin return end;",
         "com[{$mode macpas}]res[procedure] id[P]sym[(]id[univ] id[x]sym[:] id[Ptr]sym[);] res[begin] id[return] res[end]sym[;]",
         "dir[{$mode macpas}]res[procedure] id[P]sym[(]res[univ] id[x]sym[:] id[Ptr]sym[);] res[begin] res[return] res[end]sym[;]"},
        {"{$mode objfpc}univ := return;",
         "com[{$mode objfpc}]id[univ] sym[:=] id[return]sym[;]",
         "dir[{$mode objfpc}]id[univ] sym[:=] id[return]sym[;]"},
        {"{$mode objfpc}x := operator; y: cppclass;",
         "com[{$mode objfpc}]id[x] sym[:=] id[operator]sym[;] id[y]sym[:] id[cppclass]sym[;]",
         "dir[{$mode objfpc}]id[x] sym[:=] res[operator]sym[;] id[y]sym[:] res[cppclass]sym[;]"},
        {"{$mode delphi}x := operator; y: cppclass; T = cppclass end;",
         "com[{$mode delphi}]id[x] sym[:=] id[operator]sym[;] id[y]sym[:] id[cppclass]sym[;] id[T] sym[=] id[cppclass] res[end]sym[;]",
         "dir[{$mode delphi}]id[x] sym[:=] id[operator]sym[;] id[y]sym[:] id[cppclass]sym[;] id[T] sym[=] id[cppclass] res[end]sym[;]"},
        // Reserved in every mode that matters.
        {"x := bitpacked; case x of 1: ; otherwise end",
         "id[x] sym[:=] id[bitpacked]sym[;] res[case] id[x] res[of] num[1]sym[:] sym[;] id[otherwise] res[end]",
         "id[x] sym[:=] res[bitpacked]sym[;] res[case] id[x] res[of] num[1]sym[:] sym[;] res[otherwise] res[end]"},
    });
}

TEST(Readings, Strings)
{
    Check({
        {"'abc'", "str['abc']", "="},
        {"'it''s'", "str['it']str['s']", "str['it''s']"},
        {"''''", "str['']str['']", "str['''']"},
        {"''", "str['']", "="},
        {"'", "str[']", "="},
        // One line: an unterminated string ends at the line end.
        {"'abc\r\nx", "str['abc\r\nx]", "str['abc]\r\nid[x]"},
        {"'abc\nx 'y'", "str['abc\nx ']id[y]str[']", "str['abc]\nid[x] str['y']"},
        {"'a'#13'b'", "str['a']str[#13]str['b']", "="},
        // Delphi 12 multi-line strings: an odd run of three or more, then a line end.
        {"'''\r\n  it's 'quoted'\r\n  '''x", "str['']str['\r\n  it']id[s] str['quoted']\r\n  str['']str['x]",
         "str['''\r\n  it's 'quoted'\r\n  ''']id[x]"},
        {"'''''\nA ''' inside\n''''';", "str['']str['']str['\nA ']str[''] id[inside]\nstr['']str['']str[';]",
         "str['''''\nA ''' inside\n''''']sym[;]"},
        {"'''\nnever closed", "str['']str['\nnever closed]", "str['''\nnever closed]"},
        {"'''\n''''\n'''", "str['']str['\n']str['']str['\n']str['']", "str['''\n''''\n''']"},
        // Not multi-line: three apostrophes and more on the line, or an even run.
        {"'''a'", "str['']str['a']", "str['''a']"},
        {"''''\n", "str['']str['']\n", "str['''']\n"},
    });
}

TEST(Readings, CharacterLiterals)
{
    Check({
        {"#13#10", "str[#13]str[#10]", "="},
        {"#$0D", "str[#]num[$0D]", "str[#$0D]"},
        {"#%1101", "str[#]sym[%]num[1101]", "str[#%1101]"},
        {"#&15", "str[#]sym[&]num[15]", "str[#&15]"},
        {"#", "str[#]", "sym[#]"},
        {"#$", "str[#]num[$]", "sym[#]sym[$]"},
        {"#x", "str[#]id[x]", "sym[#]id[x]"},
        {"#1_0", "str[#1]id[_0]", "str[#1_0]"},
    });
}

TEST(Readings, Numbers)
{
    Check({
        {"123", "num[123]", "="},
        {"1_000_000", "num[1]id[_000_000]", "num[1_000_000]"},
        {"1__0", "num[1]id[__0]", "num[1]id[__0]"},
        {"1_", "num[1]id[_]", "="},
        {"1.5", "num[1.5]", "="},
        {"1.", "num[1.]", "="},
        {"1.5e-3", "num[1.5]id[e]sym[-]num[3]", "num[1.5e-3]"},
        {"2E10", "num[2]id[E10]", "num[2E10]"},
        {"1e+5", "num[1]id[e]sym[+]num[5]", "num[1e+5]"},
        {"1e", "num[1]id[e]", "="},
        {"1e+", "num[1]id[e]sym[+]", "="},
        {"0..255", "num[0..255]", "num[0]sym[..]num[255]"},
        {"$FF", "num[$FF]", "="},
        {"$7FFF_FFFF", "num[$7FFF]id[_FFFF]", "num[$7FFF_FFFF]"},
        {"$FF$FF", "num[$FF$FF]", "num[$FF]num[$FF]"},
        {"$", "num[$]", "sym[$]"},
        {"$G", "num[$]id[G]", "sym[$]id[G]"},
        {"&777", "sym[&]num[777]", "num[&777]"},
        {"&8", "sym[&]num[8]", "sym[&]num[8]"},
        {"%1010", "sym[%]num[1010]", "num[%1010]"},
        {"%2", "sym[%]num[2]", "sym[%]num[2]"},
        {"x-1", "id[x]sym[-]num[1]", "="},
        // A point takes no digit before an exponent, or before what is no name and no second point.
        {"x := 2. + 1.e5 * 1.E+5 / 3.;",
         "id[x] sym[:=] num[2.] sym[+] num[1.]id[e5] sym[*] num[1.]id[E]sym[+]num[5] / num[3.]sym[;]",
         "id[x] sym[:=] num[2.] sym[+] num[1.e5] sym[*] num[1.E+5] sym[/] num[3.]sym[;]"},
        {"5.ToString", "num[5.]id[ToString]", "num[5]sym[.]id[ToString]"},
        {"1..2", "num[1..2]", "num[1]sym[..]num[2]"},
        {"a[1].x", "id[a]sym[[]num[1]sym[].]id[x]", "="},
        {"2.e", "num[2.]id[e]", "num[2]sym[.]id[e]"},
        {"(.1.)", "sym[(.]num[1.]sym[)]", "sym[(.]num[1]sym[.)]"},
        {"3.\xC3\xA9", "num[3.]\xC3\xA9", "num[3]sym[.]id[\xC3\xA9]"},
    });
}

// Free Pascal's control characters: "^M" is #13 where an operand comes.
TEST(Readings, ControlCharacters)
{
    Check({
        // After a string, an operator, a bracket, a comma or := it is a character.
        {"s := 'abc'^M^J + ^I;",
         "id[s] sym[:=] str['abc']sym[^]id[M]sym[^]id[J] sym[+] sym[^]id[I]sym[;]",
         "id[s] sym[:=] str['abc']str[^M]str[^J] sym[+] str[^I]sym[;]"},
        {"begin case Key of ^C: Copy; ^A..^Z, ^[: ; end; if c < ^Z then x := ^@; end",
         "res[begin] res[case] id[Key] res[of] sym[^]id[C]sym[:] id[Copy]sym[;] sym[^]id[A]sym[..^]id[Z]sym[,] sym[^[:] sym[;] res[end]sym[;] res[if] id[c] sym[<] sym[^]id[Z] res[then] id[x] sym[:=] sym[^@;] res[end]",
         "res[begin] res[case] id[Key] res[of] str[^C]sym[:] id[Copy]sym[;] str[^A]sym[..]str[^Z]sym[,] str[^[]sym[:] sym[;] res[end]sym[;] res[if] id[c] sym[<] str[^Z] res[then] id[x] sym[:=] str[^@]sym[;] res[end]"},
        {"const CRLF = ^M^J; C = 'a' + ^M; S = [^A .. ^Z]; A: array[0..1] of Char = (^M, ^\\);",
         "res[const] id[CRLF] sym[=] sym[^]id[M]sym[^]id[J]sym[;] id[C] sym[=] str['a'] sym[+] sym[^]id[M]sym[;] id[S] sym[=] sym[[^]id[A] sym[..] sym[^]id[Z]sym[];] id[A]sym[:] res[array]sym[[]num[0..1]sym[]] res[of] id[Char] sym[=] sym[(^]id[M]sym[,] sym[^\\);]",
         "res[const] id[CRLF] sym[=] str[^M]str[^J]sym[;] id[C] sym[=] str['a'] sym[+] str[^M]sym[;] id[S] sym[=] sym[[]str[^A] sym[..] str[^Z]sym[];] id[A]sym[:] res[array]sym[[]num[0]sym[..]num[1]sym[]] res[of] id[Char] sym[=] sym[(]str[^M]sym[,] str[^\\]sym[);]"},
        // After a name, a bracket or a caret, and in a type, it is a caret.
        {"x := P^; y := P^.Next; z := PB^[i]; q := F(x)^; r := PP^^;",
         "id[x] sym[:=] id[P]sym[^;] id[y] sym[:=] id[P]sym[^.]id[Next]sym[;] id[z] sym[:=] id[PB]sym[^[]id[i]sym[];] id[q] sym[:=] id[F]sym[(]id[x]sym[)^;] id[r] sym[:=] id[PP]sym[^^;]",
         "="},
        {"type PT = ^T; R = record p: ^T end; L = specialize TList<^T>; var a: array of ^C;",
         "res[type] id[PT] sym[=] sym[^]id[T]sym[;] id[R] sym[=] res[record] id[p]sym[:] sym[^]id[T] res[end]sym[;] id[L] sym[=] id[specialize] id[TList]sym[<]sym[^]id[T]sym[>]sym[;] res[var] id[a]sym[:] res[array] res[of] sym[^]id[C]sym[;]",
         "res[type] id[PT] sym[=] sym[^]id[T]sym[;] id[R] sym[=] res[record] id[p]sym[:] sym[^]id[T] res[end]sym[;] id[L] sym[=] res[specialize] id[TList]sym[<]sym[^]id[T]sym[>;] res[var] id[a]sym[:] res[array] res[of] sym[^]id[C]sym[;]"},
        {"x := ^Ab; y := ^1;", "id[x] sym[:=] sym[^]id[Ab]sym[;] id[y] sym[:=] sym[^]num[1]sym[;]", "="},
    });
}

TEST(Readings, WordsAndSymbols)
{
    Check({
        {"&begin", "sym[&]res[begin]", "id[&begin]"},
        {"&Type := 1", "sym[&]res[Type] sym[:=] num[1]", "id[&Type] sym[:=] num[1]"},
        {"Gr\xC3\xBC\xC3\x9F" "e", "id[Gr]\xC3\xBC\xC3\x9Fid[e]", "id[Gr\xC3\xBC\xC3\x9F" "e]"},
        {"\xCF\x80 := 3.14", "\xCF\x80 sym[:=] num[3.14]", "id[\xCF\x80] sym[:=] num[3.14]"},
        // Bytes that are no UTF-8 (Windows-1252 sources) are whitespace.
        {"caf\xE9 x", "id[caf]\xE9 id[x]", "="},
        {"a\xC3(", "id[a]\xC3sym[(]", "="},
        {"\xEF\xBB\xBFunit", "\xEF\xBB\xBFres[unit]", "="},
        {"a\xEF\xBB\xBF" "b", "id[a]\xEF\xBB\xBFid[b]", "="},
        {"a/b", "id[a]/id[b]", "id[a]sym[/]id[b]"},
        {"/", "/", "sym[/]"},
        {"a<>b", "id[a]sym[<]sym[>]id[b]", "id[a]sym[<>]id[b]"},
        {"x\"y", "id[x]sym[\"]id[y]", "="},
        {"}", "sym[}]", "="},
        {"a\0b"s, "id[a]\0id[b]"s, "="},
        // A run of symbols up to the text's end, an opener last.
        {"x:=(", "id[x]sym[:=(]", "="},
        {"a+/", "id[a]sym[+/]", "="},
        {"a;(*", "id[a]sym[;(*]", "id[a]sym[;]com[(*]"},
        {"f(//", "id[f]sym[(//]", "id[f]sym[(]com[//]"},
        {"\x01\x7F", "\x01\x7F", "="},
        {"stringresource", "res[stringresource]", "id[stringresource]"},
        {"Name Index Read", "res[Name] res[Index] res[Read]", "id[Name] id[Index] id[Read]"},
    });
}

TEST(Readings, AsmBlocks)
{
    Check({
        {"asm mov eax, 1 end", "res[asm] id[mov] id[eax]sym[,] num[1] res[end]",
         "res[asm] asm[mov] asm[eax]asm[,] asm[1] res[end]"},
        {"asm and eax, not 2 shl 3 end;", "res[asm] res[and] id[eax]sym[,] res[not] num[2] res[shl] num[3] res[end]sym[;]",
         "res[asm] asm[and] asm[eax]asm[,] asm[not] asm[2] asm[shl] asm[3] res[end]sym[;]"},
        {"asm\n@@end: jmp @@end\nEND", "res[asm]\nsym[@@]res[end]sym[:] id[jmp] sym[@@]res[end]\nres[END]",
         "res[asm]\nasm[@@]asm[end]asm[:] asm[jmp] asm[@@]asm[end]\nres[END]"},
        {"asm {x} (*y*) // z\n{$IFDEF A} db 'a;' end",
         "res[asm] com[{x}] com[(*y*)] com[// z]\ncom[{$IFDEF A}] id[db] str['a;'] res[end]",
         "res[asm] com[{x}] com[(*y*)] com[// z]\ndir[{$IFDEF A}] asm[db] asm['a;'] res[end]"},
        {"asm mov ax, 1234H; endx end", "res[asm] id[mov] id[ax]sym[,] num[1234]id[H]sym[;] id[endx] res[end]",
         "res[asm] asm[mov] asm[ax]asm[,] asm[1234]asm[H]asm[;] asm[endx] res[end]"},
        {"asm movl %eax, $8(%ebp) end", "res[asm] id[movl] sym[%]id[eax]sym[,] num[$8]sym[(%]id[ebp]sym[)] res[end]",
         "res[asm] asm[movl] asm[%]asm[eax]asm[,] asm[$8]asm[(]asm[%]asm[ebp]asm[)] res[end]"},
        // An asm block never closed runs to the end of the text.
        {"asm nop", "res[asm] id[nop]", "res[asm] asm[nop]"},
        {"x := 1; asm end; y", "id[x] sym[:=] num[1]sym[;] res[asm] res[end]sym[;] id[y]", "="},
    });
}

// The four markup characters are entities in every element, whatever
// token carries them.
TEST(Readings, MarkupIsEscapedInEveryElement)
{
    const std::string source = "&777 &begin #&15 a<>b 'x\"y' {a&b} (*<*) // >\n{$I <x>} asm &d < end";
    for (TReading reading : Readings) {
        SCOPED_TRACE(ReadingName(reading));
        for (TOutputFormat format : {TOutputFormat::Classic, TOutputFormat::Inline, TOutputFormat::Css}) {
            SCOPED_TRACE(FormatName(format));
            TTessivoHTML c;
            TOutputOptions options;
            options.Reading = reading;
            options.Format = format;
            options.Fragment = true;
            c.SetOutputOptions(options);
            c.SetPlain(source);
            ASSERT_TRUE(c.Convert());
            const std::string& page = c.HTML();
            const std::size_t listing = page.find(format == TOutputFormat::Classic ? "<PRE>" : "<pre");
            std::string text;
            bool inTag = false;
            for (std::size_t i = listing; i < page.size(); ++i) {
                if (page[i] == '<')
                    inTag = true;
                else if (page[i] == '>' && inTag)
                    inTag = false;
                else if (!inTag)
                    text += page[i];
            }
            EXPECT_EQ(text.find('"'), std::string::npos) << text;
            for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1))
                EXPECT_TRUE(text.compare(at, 5, "&amp;") == 0 || text.compare(at, 4, "&lt;") == 0 ||
                            text.compare(at, 4, "&gt;") == 0 || text.compare(at, 6, "&quot;") == 0)
                    << text.substr(at, 8);
        }
    }
}

TEST(Readings, Names)
{
    EXPECT_EQ(ReadingName(TReading::Modern), "modern");
    EXPECT_EQ(ReadingName(TReading::Classic), "classic");
    EXPECT_EQ(ReadingByName("Modern"), TReading::Modern);
    EXPECT_EQ(ReadingByName("CLASSIC"), TReading::Classic);
    EXPECT_EQ(ReadingByName("new"), std::nullopt);
    EXPECT_EQ(ReadingByName(""), std::nullopt);
    EXPECT_EQ(ReadingNameList(), "modern, classic");
    EXPECT_EQ(TOutputOptions().Reading, TReading::Modern);
}

// The token stream itself: the kinds' names, offsets and lengths in bytes,
// neighbouring whitespace joined, nothing around it.
TEST(TokenStream, LinesOfKindOffsetAndLength)
{
    TTessivoHTML c;
    TOutputOptions options;
    options.Format = TOutputFormat::Tokens;
    c.SetOutputOptions(options);
    c.SetTitle("ignored");
    c.SetPlain("if x\t\x01\xE9 {$R+}'a'//c\r\n$1 asm ret end\n");
    ASSERT_TRUE(c.Convert());
    EXPECT_EQ(c.HTML(),
              "reserved\t0\t2\nwhitespace\t2\t1\nidentifier\t3\t1\nwhitespace\t4\t4\ndirective\t8\t5\n"
              "string\t13\t3\ncomment\t16\t3\nwhitespace\t19\t2\nnumber\t21\t2\nwhitespace\t23\t1\n"
              "reserved\t24\t3\nwhitespace\t27\t1\nassembler\t28\t3\nwhitespace\t31\t1\nreserved\t32\t3\n"
              "whitespace\t35\t1\n");
    c.SetPlain("");
    ASSERT_TRUE(c.Convert());
    EXPECT_EQ(c.HTML(), "");
    options.Reading = TReading::Classic;
    c.SetOutputOptions(options);
    c.SetPlain("{$R+} x");
    ASSERT_TRUE(c.Convert());
    EXPECT_EQ(c.HTML(), "comment\t0\t5\nwhitespace\t5\t1\nidentifier\t6\t1\n");
}

TEST(TokenStream, RefusesWhatIsNoToken)
{
    TTessivoHTML c;
    TOutputOptions options;
    options.Format = TOutputFormat::Tokens;
    options.Fragment = true;
    c.SetOutputOptions(options);
    c.SetPlain("x");
    EXPECT_THROW(c.Convert(), TessivoError);
    options.Fragment = false;
    options.LineNumbers = true;
    c.SetOutputOptions(options);
    EXPECT_THROW(c.Convert(), TessivoError);
    options.LineNumbers = false;
    options.StylesheetHref = "a.css";
    c.SetOutputOptions(options);
    EXPECT_THROW(c.Convert(), TessivoError);
}

}  // namespace
