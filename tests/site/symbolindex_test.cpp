// The symbol index's plan and data: its parts and ids, the script data's
// escaping and packing, the lines of uses as shown, and what headings say
// (parameter lists, ancestors, descendants).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "site/headings.h"
#include "site/linetexts.h"
#include "site/scriptdata.h"
#include "site/symbolindex.h"
#include "converter/tessivohtml.h"
#include "site/workpool.h"
#include "site/xref.h"

namespace {

using namespace site;

TEST(ScriptData, StringsAreEscapedForScriptsAndPages)
{
    struct Row {
        std::string text;
        std::string json;
    };
    // The NUL row gives its length, 5, since a plain literal would end at the NUL; the byte is
    // shown as the visible symbol U+2400. In the last row the literal is split before "b", which
    // would otherwise be read as one more hex digit of the escape.
    const std::vector<Row> rows = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"</script><!--&", "\"\\u003c/script\\u003e\\u003c!--\\u0026\""},
        {"tab\tline\nend\x7F", "\"tab\\u0009line\\u000aend\\u007f\""},
        {std::string("nul\0x", 5), "\"nul\xE2\x90\x80x\""},
        {"T\xC3\xA4pfel", "\"T\xC3\xA4pfel\""},
        {"T\xE4pfel", "\"T\xEF\xBF\xBDpfel\""},                        // no UTF-8
        {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "\"a\\u2028b\\u2029\""},  // they end a line in old scripts
    };
    for (const Row& row : rows) {
        std::string json;
        AppendJsonString(json, row.text);
        EXPECT_EQ(json, row.json) << row.text;
    }
}

TEST(ScriptData, PacksAndReadsBack)
{
    // One, two and three bytes cover each case of padding: two equals signs, one, and none.
    EXPECT_EQ(Base64(""), "");
    EXPECT_EQ(Base64("f"), "Zg==");
    EXPECT_EQ(Base64("fo"), "Zm8=");
    EXPECT_EQ(Base64("foo"), "Zm9v");
    std::string json = "{\"entries\":[";
    // A long and repetitive text, so that packing has something to gain: Base64 alone makes data a
    // third longer, and the file must still come out below half the JSON's size. Each entry ends
    // in a comma, and the final 0 closes the list.
    for (int i = 0; i < 20000; ++i)
        json += "[\"Name" + std::to_string(i) + "\"," + std::to_string(i % 17) + "],";
    json += "0]}";
    const std::string file = ScriptData("T12", json);
    EXPECT_TRUE(file.starts_with("tvData(\"T12\",\"")) << file.substr(0, 40);
    EXPECT_TRUE(file.ends_with("\");\n"));
    EXPECT_LT(file.size(), json.size() / 2);
    // Reading gives back the name and the exact JSON, so a file's content can be compared without
    // depending on how it was packed. Text that isn't such a call throws; it is not taken as empty
    // data.
    EXPECT_EQ(ReadScriptData(file), std::make_pair(std::string("T12"), json));
    EXPECT_THROW(ReadScriptData("var x = 1;\n"), std::runtime_error);
}

// The flag tells whether the line is already UTF-8. If not, it is read as Windows-1252, where byte
// 80 is the euro sign and 81 stands for nothing, hence the replacement character.
TEST(LineTexts, ShowTheLineTrimmedAndInUtf8)
{
    struct Row {
        const char* what;
        std::string line;
        bool utf8;
        std::string shown;
    };
    const std::string longLine(300, 'x');
    // The cut is at 240 bytes, followed by an ellipsis. In the last row Ä takes bytes 239 and 240,
    // counted from 0, so a cut at 240 would split it; the whole character goes and 239 letters
    // remain.
    const std::vector<Row> rows = {
        {"blanks around", " \t  x := 1;  \r", true, "x := 1;"},
        {"tabs inside", "a\tb", true, "a b"},
        {"windows-1252", "{ T\xE4pfel \x80 \x81 }", false, "{ T\xC3\xA4pfel \xE2\x82\xAC \xEF\xBF\xBD }"},
        {"a long line is cut", longLine, true, std::string(240, 'x') + "\xE2\x80\xA6"},
        {"not inside a character", std::string(239, 'x') + "\xC3\xA4yz" + longLine, true,
         std::string(239, 'x') + "\xE2\x80\xA6"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ShownLine(row.line, row.utf8), row.shown) << row.what;
}

TEST(LineTexts, KeepTheLinesTheUsesNameCountedAsTheCrossReferenceCounts)
{
    const std::string text = "one\r\ntwo\rthree\nfour\n\nsix";
    std::vector<Declaration> declarations(1);
    for (const int line : {6, 2, 3, 2, 4, 9})
        declarations[0].usedBy.push_back({0, line});
    WorkPool pool(2);
    const LineTexts lines({text}, declarations, pool);
    EXPECT_EQ(lines.Of(0, 2), "two");
    EXPECT_EQ(lines.Of(0, 3), "three");
    EXPECT_EQ(lines.Of(0, 4), "four");
    EXPECT_EQ(lines.Of(0, 6), "six");
    EXPECT_EQ(lines.Of(0, 1), "");  // no use there: not kept
    EXPECT_EQ(lines.Of(0, 9), "");  // past the end
    EXPECT_EQ(lines.Of(1, 2), "");
}

// The least a declaration needs for the index. The anchor is the name, with the owner before it if
// there is one: "Create" owned by "TPoint" gives "TPoint.Create".
Declaration Named(std::string name, int file, std::string owner = {})
{
    Declaration d;
    d.name = std::move(name);
    d.owner = std::move(owner);
    d.file = d.unit = file;
    d.anchor = d.owner.empty() ? d.name : d.owner + "." + d.name;
    return d;
}

TEST(SymbolIndex, PartsByInitialAndSmallerWhereAnInitialIsLarge)
{
    std::vector<Declaration> declarations;
    // 7919 and 5000 have no common factor, so this runs through each number from 0 to 4999 once,
    // in a scrambled order. The index has to do the sorting itself.
    for (int i = 0; i < 5000; ++i)
        declarations.push_back(Named("Tx" + std::to_string(i * 7919 % 5000), 0));
    declarations.push_back(Named("alpha", 0));
    declarations.push_back(Named("_under", 0));
    declarations.push_back(Named("9lives", 0));
    WorkPool pool(3);
    const SymbolIndex index({"a.pas"}, declarations, pool);
    const std::vector<SymbolPart>& parts = index.Parts();
    // One part for names that start with no letter, one for A, and at least three for T, as 5000
    // entries don't fit into two parts of 2048.
    ASSERT_GE(parts.size(), 5u);
    EXPECT_EQ(parts.front().name, "_1");  // "9lives" and "_under" sort first
    EXPECT_EQ(parts.front().end - parts.front().begin, 2u);
    EXPECT_EQ(parts[1].name, "A1");
    // The parts of T are numbered from 1, so the part at position 2 is "T1". Each begins where the
    // one before ends: a gap would lose an entry and an overlap would list one twice.
    for (std::size_t p = 2; p < parts.size(); ++p) {
        EXPECT_EQ(parts[p].name, "T" + std::to_string(p - 1));
        EXPECT_LE(parts[p].end - parts[p].begin, 2048u);
        EXPECT_EQ(parts[p].begin, parts[p - 1].end);
    }
    EXPECT_EQ(parts.back().end, declarations.size());
    // Every declaration's entry is in its part, under its anchor.
    for (std::size_t k = 0; k < index.Order().size(); ++k) {
        // A part's begin and end are positions in Order, not numbers of declarations; Order
        // translates from the one to the other.
        const std::size_t d = index.Order()[k];
        const SymbolPart& part = parts[index.PartOf(d)];
        EXPECT_TRUE(k >= part.begin && k < part.end);
        EXPECT_EQ(index.IdOf(d), declarations[d].anchor);
    }
}

// A cut depends on the names around it: one more name moves the entries of
// at most the parts around it, and the other parts keep their entries.
TEST(SymbolIndex, ANewNameMovesOnlyThePartsAroundIt)
{
    std::vector<Declaration> declarations;
    for (int i = 0; i < 20000; ++i)
        declarations.push_back(Named("Name" + std::to_string(i), 0));
    WorkPool pool(3);
    // Gives the number of parts and, for each declaration, the pair of its part's name and its own
    // name. Comparing two such sets shows which entries changed place.
    const auto partsOf = [&](const std::vector<Declaration>& list) {
        const SymbolIndex index({"a.pas"}, list, pool);
        std::set<std::pair<std::string, std::string>> placed;  // part, name
        for (std::size_t d = 0; d < list.size(); ++d)
            placed.insert({index.Parts()[index.PartOf(d)].name, list[d].name});
        return std::make_pair(index.Parts().size(), placed);
    };
    const auto [before, placedBefore] = partsOf(declarations);
    // Sorts into the middle of the list, with parts before and after it. If parts were cut at
    // fixed counts, this one name would push an entry across each later cut.
    declarations.push_back(Named("Name10000a", 0));
    const auto [after, placedAfter] = partsOf(declarations);
    // With only a few parts the limit of two moved ones would prove little. 20000 names at no more
    // than 2048 to a part need at least ten.
    ASSERT_GT(before, 8u);
    std::set<std::string> moved;
    // Looks at the old entries alone, so the new name itself doesn't count as a move.
    for (const auto& [part, name] : placedBefore)
        if (!placedAfter.contains({part, name}))
            moved.insert(part);
    EXPECT_LE(moved.size(), 2u);
}

// Three files declare TPoint, so the plain anchor can't serve as the id of all three. Each gets
// "TPoint@" and six more characters, 13 in all. The first two files have the same name in
// different folders, so the file's name alone would not do.
TEST(SymbolIndex, EntriesOfOneAnchorInOnePartAreToldApartByTheirFile)
{
    std::vector<Declaration> declarations = {Named("TPoint", 0), Named("TPoint", 1), Named("TPoint", 2),
                                             Named("Create", 0, "TPoint")};
    WorkPool pool(1);
    const SymbolIndex index({"a/x.pas", "b/x.pas", "c.pas"}, declarations, pool);
    std::set<std::string> ids;
    for (std::size_t d = 0; d < 3; ++d) {
        EXPECT_TRUE(index.IdOf(d).starts_with("TPoint@")) << index.IdOf(d);
        EXPECT_EQ(index.IdOf(d).size(), 13u) << index.IdOf(d);
        ids.insert(index.IdOf(d));
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(index.IdOf(3), "TPoint.Create");
    // The part follows the member's own initial, C, and not that of its owner. The anchor is the
    // only one of its kind here and stays without a suffix.
    EXPECT_EQ(index.EntryAddress(3), "symbols/C1.html#TPoint.Create");
    // The "@" at position 6 is escaped in the address, while the id in the page keeps it as it is.
    std::string id = index.IdOf(0);
    id.replace(6, 1, "%40");
    EXPECT_EQ(index.EntryAddress(0), "symbols/T1.html#" + id);
}

// A unit's name is the file's name in lower case, without its folders and last extension;
// "Lib.Strings.pas" keeps its inner dot. Include files and programs are no units and give an empty
// name, as does a file with nothing before its extension.
TEST(SymbolIndex, UnitNamesOfPlaces)
{
    EXPECT_EQ(UnitNameOf("rtl/objpas/SysUtils.pp"), "sysutils");
    EXPECT_EQ(UnitNameOf("lib/Lib.Strings.pas"), "lib.strings");
    EXPECT_EQ(UnitNameOf("a.P"), "a");
    EXPECT_EQ(UnitNameOf("inc/system.inc"), "");
    EXPECT_EQ(UnitNameOf("app.lpr"), "");
    EXPECT_EQ(UnitNameOf(".pas"), "");
}

// A small tree as the site reads it: only the tokens that carry names.
struct Tree {
    // Kept along with the files, which are made from these texts and whose tokens are offsets and
    // lengths in them.
    std::vector<std::string> texts;
    std::vector<SourceFile> files;
};

Tree Read(const std::vector<std::pair<std::string, std::string>>& sources)
{
    Tree tree;
    for (const auto& [path, text] : sources)
        tree.texts.push_back(text);
    // One reader serves for all sources, as SetPlain gives it the next text. The texts are all
    // stored before this point, so the vector no longer grows while files are made from its
    // elements.
    TTessivoHTML reader;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        reader.SetPlain(tree.texts[i]);
        SourceFile file{sources[i].first, tree.texts[i], {}};
        // Blanks and comments are left out but the offsets still count in the full text, so a
        // token can be found there again.
        for (const TToken& token : reader.Tokens())
            if (token.Kind != ekWhitespace && token.Kind != ekComment)
                file.tokens.push_back({token.Kind, token.Offset, token.Length});
        tree.files.push_back(std::move(file));
    }
    return tree;
}

using Sources = std::vector<std::pair<std::string, std::string>>;

// A small tree cross-referenced, with what its headings say.
struct Analysed {
    explicit Analysed(const Sources& sources)
        : tree(Read(sources)), xref(tree.files, {}, pool), headings(tree.files, xref, xref.Declarations(), pool)
    {
    }
    // The order of these members matters: they are made from top to bottom, whatever the
    // constructor's list says. The cross-reference needs the tree and the pool, and the headings
    // need all three, so the pool has to stand before both.
    Tree tree;
    WorkPool pool{2};
    CrossReference xref;
    Headings headings;
};

// Finds the first declaration shown under this name, so it can't reach a second overload. When
// there is none it marks the test as failed and goes on with 0, which keeps the index usable in
// the caller.
std::size_t Find(const std::vector<Declaration>& declarations, std::string_view shown)
{
    for (std::size_t d = 0; d < declarations.size(); ++d)
        if (ShownName(declarations[d]) == shown)
            return d;
    ADD_FAILURE() << "no declaration " << shown;
    return 0;
}

TEST(Headings, SignaturesTellOverloadsApart)
{
    const Analysed analysed(Sources{{"u.pas",
                             "unit u;\ninterface\ntype\n  TList = class\n"
                             "    function Get(Index: Integer): string; overload;\n"
                             "    function Get(const Name: string; { which } Default: string = ''): string; overload;\n"
                             "    property Items[Index: Integer]: string read Get; default;\n"
                             "    property Count: Integer read FCount;\n"
                             "    procedure Clear; virtual;\n"
                             "  end;\n"
                             "  TPair = record end;\n"
                             "operator + (const a, b: TPair) r: TPair;\n"
                             "function Make<T>(const X: T): specialize TArray<T>;\n"
                             "procedure Old(A: LongInt) cdecl; external 'c';\n"
                             "procedure Either(A: Integer{$ifdef NEVER}; B: Integer{$else}; C: string{$endif});\n"
                             "implementation\nend.\n"}});
    const std::vector<Declaration>& declarations = analysed.xref.Declarations();
    const Headings& headings = analysed.headings;
    struct Row {
        const char* declaration;
        std::size_t nth;  // of that name
        std::string signature;
    };
    // nth picks among declarations of the same name. A signature keeps parameters, defaults and
    // the result type but drops the comment between two parameters and directives such as virtual,
    // cdecl and external. A property's index stays in square brackets. NEVER is not defined, so
    // "Either" shows the parameter of the $else branch.
    for (const Row& row : std::vector<Row>{
             {"TList.Get", 0, "(Index: Integer): string"},
             {"TList.Get", 1, "(const Name: string; Default: string = ''): string"},
             {"TList.Items", 0, "[Index: Integer]: string"},
             {"TList.Count", 0, ": Integer"},
             {"TList.Clear", 0, ""},
             {"TList", 0, ""},
             {"Make", 0, "<T>(const X: T): specialize TArray<T>"},
             {"Old", 0, "(A: LongInt)"},
             {"Either", 0, "(A: Integer; C: string)"},  // as compiled
         }) {
        // The list's size stands for "not found", and the loop ends as soon as d is set. seen goes
        // up only on a matching name, so with nth 1 the first TList.Get is passed over and the
        // second taken.
        std::size_t seen = 0, d = declarations.size();
        for (std::size_t k = 0; k < declarations.size() && d == declarations.size(); ++k)
            if (ShownName(declarations[k]) == row.declaration && seen++ == row.nth)
                d = k;
        ASSERT_LT(d, declarations.size()) << row.declaration;
        EXPECT_EQ(headings.Signature(d), row.signature) << row.declaration;
    }
    for (std::size_t d = 0; d < declarations.size(); ++d) {
        // The operator is picked by its kind, which spares the test from relying on how its name
        // is shown. The name of the result, r, stays in the signature.
        if (declarations[d].kind == DeclarationKind::Operator) {
            EXPECT_EQ(headings.Signature(d), "(const a, b: TPair) r: TPair");
        }
    }
}

TEST(Headings, AncestorsAsLinkedAndTheirDescendants)
{
    const Analysed analysed(Sources{{"base.pas",
                             "unit base;\ninterface\ntype\n  IShape = interface end;\n"
                             "  TBase = class(TObject, IShape) end;\n"
                             "  TRec = record end;\n"
                             "implementation\nend.\n"},
                            {"more.pas",
                             "unit more;\ninterface\nuses base;\ntype\n"
                             "  TMiddle = class(base.TBase) end;\n"
                             "  {$ifdef X} TOther = class(TBase) end; {$endif}\n"
                             "  TLeaf = class sealed (TMiddle) end;\n"
                             "  TRecHelper = record helper for TRec end;\n"
                             "  generic TBox<T> = class(TMiddle) end;\n"
                             "  TPlain = class end;\n"
                             "  TPick = class({$ifdef X}TMiddle{$else}TBase{$endif}) end;\n"
                             "implementation\nend.\n"}});
    const std::vector<Declaration>& declarations = analysed.xref.Declarations();
    const Headings& headings = analysed.headings;
    // Lists the ancestors in the order written, each followed by "@" and the declaration it is
    // linked to. A negative number means that the tree has no such declaration, so TObject stands
    // alone. A type without a heading gives an empty list.
    const auto ancestors = [&](std::string_view name) {
        std::vector<std::string> names;
        const TypeHeading* heading = headings.TypeOf(Find(declarations, name));
        if (heading)
            for (const TypeRef& ref : heading->ancestors)
                names.push_back(ref.name + (ref.declaration >= 0 ? "@" + ShownName(declarations[ref.declaration]) : ""));
        return names;
    };
    EXPECT_EQ(ancestors("TBase"), (std::vector<std::string>{"TObject", "IShape@IShape"}));
    // Written as base.TBase in the source; the unit's name is used to find the declaration and is
    // not shown.
    EXPECT_EQ(ancestors("TMiddle"), (std::vector<std::string>{"TBase@TBase"}));
    EXPECT_EQ(ancestors("TLeaf"), (std::vector<std::string>{"TMiddle@TMiddle"}));
    EXPECT_EQ(ancestors("TBox"), (std::vector<std::string>{"TMiddle@TMiddle"}));
    // X is not defined, so the ancestor comes from the $else branch; the one in the other branch
    // must not be listed beside it.
    EXPECT_EQ(ancestors("TPick"), (std::vector<std::string>{"TBase@TBase"}));
    // A class that names no ancestor has no heading at all, so callers have to expect a null
    // pointer.
    EXPECT_EQ(headings.TypeOf(Find(declarations, "TPlain")), nullptr);
    const TypeHeading* helper = headings.TypeOf(Find(declarations, "TRecHelper"));
    ASSERT_NE(helper, nullptr);
    // The type a helper extends is kept apart from the ancestors, linked in the same way.
    EXPECT_EQ(helper->helped.name, "TRec");
    EXPECT_EQ(helper->helped.declaration, static_cast<int>(Find(declarations, "TRec")));

    // Sorted here because the order of descendants is not what the test is about.
    const auto descendants = [&](std::string_view name) {
        std::vector<std::string> names;
        for (const int d : headings.DescendantsOf(Find(declarations, name)))
            names.push_back(ShownName(declarations[static_cast<std::size_t>(d)]));
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(descendants("TMiddle"), (std::vector<std::string>{"TBox", "TLeaf"}));
    EXPECT_EQ(descendants("IShape"), (std::vector<std::string>{"TBase"}));
    // Only direct descendants are listed: TLeaf and TBox come from TBase by way of TMiddle and
    // appear there instead. TOther names TBase too, but under the undefined X, so it doesn't
    // count.
    EXPECT_EQ(descendants("TBase"), (std::vector<std::string>{"TMiddle", "TPick"}));
    EXPECT_TRUE(descendants("TLeaf").empty());
}

}  // namespace
