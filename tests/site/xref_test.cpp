// The cross-references of a small tree, as a reference file of every
// declaration and link: units using each other, an include, a dotted unit
// name, a shadowing local, a with statement, two units of one name in
// different folders. After a deliberate change, rewrite the reference with
// TESSIVO_REGENERATE=1 and read the difference.
#include "site/xref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testfiles.h"
#include "converter/tessivohtml.h"
#include "site/workpool.h"

namespace {

using namespace site;

// The texts own the characters and each file's text is a view into the string of the same index,
// so files are usable only while texts live unchanged. Moving a Tree keeps the strings in place;
// in a copy, the views would still point into the strings of the Tree it was copied from.
struct Tree {
    std::vector<std::string> texts;
    std::vector<SourceFile> files;
};

// Loads every regular file below root, whatever its extension, so a stray file put into a fixture
// folder becomes part of the tree under test.
Tree Read(const fs::path& root)
{
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            paths.push_back(entry.path());
    // Directory iteration has no set order. Sorting fixes each file's index, and with it the order
    // of the lines that are compared with the stored reference.
    std::sort(paths.begin(), paths.end());
    Tree tree;
    tree.texts.reserve(paths.size());
    for (const fs::path& path : paths)
        tree.texts.push_back(ReadFile(path));
    TTessivoHTML converter;
    // Starts only after the loop above has stored every text: each view taken here points at a
    // string that is not moved again by a growing vector.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        converter.SetPlain(tree.texts[i]);
        SourceFile file;
        // The generic form has forward slashes on every platform, so listings and notes can name
        // files in one way.
        file.path = fs::relative(paths[i], root).generic_string();
        file.text = tree.texts[i];
        // Comments and whitespace are kept: FixtureNotes finds its notes among the comment tokens
        // and takes the token just before each one as the name it is about.
        for (const TToken& token : converter.Tokens())
            file.tokens.push_back({token.Kind, token.Offset, token.Length});
        tree.files.push_back(std::move(file));
    }
    return tree;
}

int LineOf(std::string_view text, std::uint32_t offset)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// Every declaration and link, a line each.
std::string Listing(const Tree& tree, const CrossReference& xref)
{
    std::ostringstream out;
    const auto& declarations = xref.Declarations();
    for (const Declaration& d : declarations) {
        // Both the file that holds the declaration and the file of its unit are written, as the
        // two can differ when the declaration stands in an include. The use count is part of the
        // line too, so a new use changes the reference even if no declaration moved.
        out << "declared " << tree.files[d.file].path << ":" << d.line << " " << KindName(d.kind) << " "
            << (d.owner.empty() ? "" : d.owner + ".") << d.name << " #" << d.anchor << " of "
            << tree.files[d.unit].path << ", used " << d.usedBy.size() << "\n";
    }
    for (std::size_t f = 0; f < tree.files.size(); ++f) {
        const SourceFile& file = tree.files[f];
        for (const Link& link : xref.LinksOf(static_cast<int>(f))) {
            out << "link " << file.path << ":" << LineOf(file.text, link.offset) << " "
                << file.text.substr(link.offset, link.length) << " -> " << tree.files[link.file].path;
            // A negative declaration means the link goes to the file as a whole, so the line ends
            // with the bare path and the number is not used as an index.
            if (link.declaration >= 0)
                out << "#" << declarations[link.declaration].anchor;
            out << "\n";
        }
    }
    return out.str();
}

TEST(CrossReference, FixtureTreeLinksAsItsReferenceSays)
{
    const fs::path root = TESSIVO_SITE_TEST_DIR "/fixture";
    Tree tree = Read(root);
    WorkPool pool(4);
    const CrossReference xref(tree.files, {}, pool);
    const std::string listing = Listing(tree, xref);
    const fs::path reference = TESSIVO_SITE_TEST_DIR "/fixture.links";
    // Only the presence of the variable counts, not its value: setting it to 0 rewrites the
    // reference as well.
    if (std::getenv("TESSIVO_REGENERATE")) {
        WriteFile(reference, listing);
        // Skipping leaves the test here, so a run that has just written the reference doesn't
        // count as one that compared against it.
        GTEST_SKIP() << "rewrote " << reference;
    }
    EXPECT_EQ(listing, ReadFile(reference));
}

// The notes in the comments of the binding fixture (tests/site/binding),
// each right after the name it is about: {#label} a declaration, {=label}
// a link to it, {=} no link, {=>file} a link to that file's page, {x} code
// not compiled. Every link there has its note, so none goes unreviewed.
class FixtureNotes {
public:
    // Does the whole check in three passes. Labels are collected first because a use may come
    // before its declaration, in the same file or an earlier one. The second pass compares each
    // use with its note and records its position; the third then reports links at positions not
    // recorded. A {#label} note records no position, so it doesn't excuse a link on the declared
    // name.
    FixtureNotes(const Tree& tree, const CrossReference& xref) : tree_(tree), xref_(xref)
    {
        ForEachNote([&](int file, const SourceToken& name, std::string_view note) {
            if (note.starts_with('#'))
                Declared(file, name, note.substr(1));
        });
        ForEachNote([&](int file, const SourceToken& name, std::string_view note) {
            if (!note.starts_with('#'))
                Used(file, name, note);
        });
        for (std::size_t f = 0; f < tree.files.size(); ++f)
            for (const Link& link : xref.LinksOf(static_cast<int>(f)))
                if (!noted_.contains({static_cast<int>(f), link.offset}))
                    Fault(static_cast<int>(f), link.offset, link.length, "linked without a note");
    }
    const std::vector<std::string>& Faults() const { return faults_; }

private:
    // Calls each with the file's index, the token directly before the note, and the note without
    // its braces: "{=size}" arrives as "=size" and "{x}" as "x". Whitespace is a token as well, so
    // a blank between name and note would make the blank the name.
    template <class Each>
    void ForEachNote(Each each) const
    {
        for (std::size_t f = 0; f < tree_.files.size(); ++f) {
            const SourceFile& file = tree_.files[f];
            // Starts at 1 because a note needs a token before it; a comment that opens a file is
            // passed over.
            for (std::size_t t = 1; t < file.tokens.size(); ++t) {
                const SourceToken& token = file.tokens[t];
                const std::string_view text = file.text.substr(token.offset, token.length);
                const bool note = token.kind == ekComment && text.size() >= 3 && text.front() == '{' &&
                                  (text[1] == '#' || text[1] == '=' || text == "{x}");
                if (note)
                    each(static_cast<int>(f), file.tokens[t - 1], text.substr(1, text.size() - 2));
            }
        }
    }

    // Ties a label to the declaration whose name starts exactly at the noted token. The first
    // match is taken, and a label given twice keeps the declaration noted last.
    void Declared(int file, const SourceToken& name, std::string_view label)
    {
        const auto& declarations = xref_.Declarations();
        for (std::size_t d = 0; d < declarations.size(); ++d)
            if (declarations[d].file == file && declarations[d].offset == name.offset) {
                labels_[std::string(label)] = static_cast<int>(d);
                return;
            }
        Fault(file, name.offset, name.length, "declares nothing, noted #" + std::string(label));
    }

    // Puts what the link does and what the note asks into the same wording and compares the two
    // strings. The phrases built here must therefore stay letter for letter the same as those
    // Target returns.
    void Used(int file, const SourceToken& name, std::string_view note)
    {
        // Recorded before any check, so a name whose note turns out wrong is reported for that
        // alone and not again as a link without a note.
        noted_.insert({file, name.offset});
        const auto& links = xref_.LinksOf(file);
        const auto link = std::find_if(links.begin(), links.end(), [&](const Link& l) { return l.offset == name.offset; });
        const std::string found = link == links.end() ? "no link" : Target(*link);
        // Stays as it is for the one-character notes "=" and "x", which both ask for no link.
        std::string wanted = "no link";
        // Has to be tested before the labels: "=>util.pas" would otherwise be looked up as a label
        // called ">util.pas".
        if (note.starts_with("=>"))
            wanted = "the page of " + std::string(note.substr(2));
        else if (note.size() > 1 && labels_.contains(std::string(note.substr(1))))
            wanted = "#" + std::string(note.substr(1));
        else if (note.size() > 1)
            wanted = "a label no declaration has: " + std::string(note.substr(1));
        // An {x} note asks for two things, and each can fail by itself: the name lies in text that
        // isn't compiled, and, by the comparison below, it has no link.
        if (note == "x" && !Inactive(file, name.offset))
            Fault(file, name.offset, name.length, "is compiled, noted {x}");
        if (found != wanted)
            Fault(file, name.offset, name.length, "has " + found + ", noted " + wanted);
    }

    // Searches the labels backwards, from declaration number to name. A declaration without a
    // label gets its name and place instead, so the fault message shows where the link really
    // went.
    std::string Target(const Link& link) const
    {
        if (link.declaration < 0)
            return "the page of " + tree_.files[static_cast<std::size_t>(link.file)].path;
        for (const auto& [label, declaration] : labels_)
            if (declaration == link.declaration)
                return "#" + label;
        const Declaration& d = xref_.Declarations()[static_cast<std::size_t>(link.declaration)];
        return "a declaration without a label: " + d.name + " of " + tree_.files[static_cast<std::size_t>(d.file)].path +
               ":" + std::to_string(d.line);
    }

    // Ranges are half open: one with offset 10 and length 5 covers 10 to 14, and a name at 15 is
    // outside it.
    bool Inactive(int file, std::uint32_t offset) const
    {
        const auto& ranges = xref_.InactiveOf(file);
        return std::any_of(ranges.begin(), ranges.end(),
                           [&](const TTextRange& r) { return r.Offset <= offset && offset < r.Offset + r.Length; });
    }

    void Fault(int file, std::uint32_t offset, std::uint32_t length, const std::string& what)
    {
        const SourceFile& source = tree_.files[static_cast<std::size_t>(file)];
        faults_.push_back(source.path + ":" + std::to_string(LineOf(source.text, offset)) + " " +
                          std::string(source.text.substr(offset, length)) + " " + what);
    }

    const Tree& tree_;
    const CrossReference& xref_;
    // Label to index in Declarations(), complete once the constructor's first pass is over.
    std::map<std::string, int> labels_;
    // File index and byte offset of each name with a use note.
    std::set<std::pair<int, std::uint32_t>> noted_;
    std::vector<std::string> faults_;
};

TEST(CrossReference, BindingFixtureLinksWhatItsNotesSay)
{
    const Tree tree = Read(TESSIVO_SITE_TEST_DIR "/binding");
    WorkPool pool(4);
    // The notes are read from the tokens, which the analysis gives back.
    std::vector<SourceFile> files = tree.files;
    const CrossReference xref(files, {}, pool);
    const FixtureNotes notes(tree, xref);
    // Each fault is a failure that doesn't stop the test, so one run lists them all.
    for (const std::string& fault : notes.Faults())
        ADD_FAILURE() << fault;
}

// A tree of texts in memory, tokenised as a site tokenises its files.
struct MemoryTree {
    std::vector<std::string> texts;
    std::vector<SourceFile> files;

    explicit MemoryTree(std::vector<std::pair<std::string, std::string>> sources)
    {
        TTessivoHTML converter;
        // Only the text is moved out of each pair; the path is still read from sources in the next
        // loop. All texts are in place before a view is taken, since a growing vector moves its
        // strings.
        for (auto& [path, text] : sources)
            texts.push_back(std::move(text));
        for (std::size_t i = 0; i < sources.size(); ++i) {
            converter.SetPlain(texts[i]);
            SourceFile file;
            file.path = sources[i].first;
            file.text = texts[i];
            for (const TToken& token : converter.Tokens())
                file.tokens.push_back({token.Kind, token.Offset, token.Length});
            files.push_back(std::move(file));
        }
    }

    // Where the last name of a file's text marked "name{?}" links:
    // "path:line", or "none".
    std::string TargetOfMarked(const CrossReference& xref, std::string_view path) const
    {
        for (std::size_t f = 0; f < files.size(); ++f) {
            if (files[f].path != path)
                continue;
            // The mark is a Pascal comment directly after the name, so the wanted link is the one
            // whose end equals the mark's offset. A link to a whole file gives its path without a
            // line.
            const std::size_t mark = files[f].text.rfind("{?}");
            if (mark == std::string_view::npos)
                return "no mark";
            for (const Link& link : xref.LinksOf(static_cast<int>(f)))
                if (link.offset + link.length == mark) {
                    if (link.declaration < 0)
                        return files[static_cast<std::size_t>(link.file)].path;
                    const Declaration& d = xref.Declarations()[static_cast<std::size_t>(link.declaration)];
                    return files[static_cast<std::size_t>(d.file)].path + ":" + std::to_string(d.line);
                }
            // Differs from "no mark" and "no file", so a case that expects "none" can't pass
            // because its path or mark was mistyped.
            return "none";
        }
        return "no file";
    }
};

// The options that say how the tree compiles: the mode's own units, the
// search folders, the target and defines.
TEST(CrossReference, BindsAsTheOptionsSayTheTreeCompiles)
{
    const std::string user = "unit user;\n{$mode objfpc}\ninterface\nuses util;\nconst X = Y{?};\nimplementation\nend.\n";
    const std::string util = "unit util;\ninterface\nconst Y = 1;\nimplementation\nend.\n";
    const std::string conditional =
        "unit cond;\ninterface\n{$IFDEF EXTRA}\nconst A = 1;\n{$ELSE}\nconst A = 2;\n{$ENDIF}\n"
        "{$IFDEF WINDOWS}\nconst B = 1;\n{$ELSE}\nconst B = 2;\n{$ENDIF}\nconst C = A + B{?};\nimplementation\nend.\n";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> sources;
        CrossReferenceOptions options;
        std::string file;
        std::string target;
    };
    CrossReferenceOptions unitPath;
    unitPath.unitFolders = {"b"};
    CrossReferenceOptions includePath;
    includePath.includeFolders = {"inc2"};
    CrossReferenceOptions extra;
    extra.conditions.Defines = {"EXTRA"};
    CrossReferenceOptions windows;
    windows.conditions.Target = *CompilerTargetByName("win64-x86_64");
    // Neighbouring cases mostly differ in one thing, so a failure points at one rule. The first
    // two share objpas and system and differ in the mode directive, which moves the target from
    // objpas.pp:3 to system.pp:3. Where two candidates are equally near, the expected answer is
    // "none", not a guess.
    const Case cases[] = {
        {"objfpc's Integer is objpas'",
         {{"objpas.pp", "unit objpas;\ninterface\ntype Integer = LongInt;\nimplementation\nend.\n"},
          {"system.pp", "unit system;\ninterface\ntype Integer = SmallInt;\nimplementation\nend.\n"},
          {"u.pas", "unit u;\n{$mode objfpc}\ninterface\nvar I: Integer{?};\nimplementation\nend.\n"}},
         {}, "u.pas", "objpas.pp:3"},
        {"fpc's mode has System's",
         {{"objpas.pp", "unit objpas;\ninterface\ntype Integer = LongInt;\nimplementation\nend.\n"},
          {"system.pp", "unit system;\ninterface\ntype Integer = SmallInt;\nimplementation\nend.\n"},
          {"u.pas", "unit u;\ninterface\nvar I: Integer{?};\nimplementation\nend.\n"}},
         {}, "u.pas", "system.pp:3"},
        {"objfpc's Integer with two objpas units as near: none",
         {{"a/objpas.pp", "unit objpas;\ninterface\ntype Integer = LongInt;\nimplementation\nend.\n"},
          {"b/objpas.pp", "unit objpas;\ninterface\ntype Integer = LongInt;\nimplementation\nend.\n"},
          {"system.pp", "unit system;\ninterface\ntype Integer = SmallInt;\nimplementation\nend.\n"},
          {"c/u.pas", "unit u;\n{$mode objfpc}\ninterface\nvar I: Integer{?};\nimplementation\nend.\n"}},
         {}, "c/u.pas", "none"},
        {"a name neither of two objpas units declares is System's",
         {{"a/objpas.pp", "unit objpas;\ninterface\ntype Integer = LongInt;\nimplementation\nend.\n"},
          {"b/objpas.pp", "unit objpas;\ninterface\ntype Integer = LongInt;\nimplementation\nend.\n"},
          {"system.pp", "unit system;\ninterface\ntype Word = Word;\nimplementation\nend.\n"},
          {"c/u.pas", "unit u;\n{$mode objfpc}\ninterface\nvar I: Word{?};\nimplementation\nend.\n"}},
         {}, "c/u.pas", "system.pp:3"},
        {"two units as near: none", {{"a/util.pas", util}, {"b/util.pas", util}, {"c/user.pas", user}}, {},
         "c/user.pas", "none"},
        {"two units as near, and a name neither declares",
         {{"a/util.pas", util},
          {"b/util.pas", util},
          {"c/other.pas", "unit other;\ninterface\nconst Z = 1;\nimplementation\nend.\n"},
          {"c/user.pas", "unit user;\ninterface\nuses other, util;\nconst X = Z{?};\nimplementation\nend.\n"}},
         {}, "c/user.pas", "c/other.pas:3"},
        {"two units as near, one in a unit folder", {{"a/util.pas", util}, {"b/util.pas", util}, {"c/user.pas", user}},
         unitPath, "c/user.pas", "b/util.pas:3"},
        {"an include in an include folder",
         {{"inc1/defs.inc", "const Z = 1;\n"},
          {"inc2/defs.inc", "\nconst Z = 2;\n"},
          {"src/u.pas", "unit u;\ninterface\n{$I defs.inc}\nconst W = Z{?};\nimplementation\nend.\n"}},
         includePath, "src/u.pas", "inc2/defs.inc:2"},
        {"an include not in the tree may declare what a used unit does",
         {{"util.pas", util},
          {"user.pas", "unit user;\ninterface\nuses util;\n{$I missing.inc}\nconst X = Y{?};\nimplementation\nend.\n"}},
         {}, "user.pas", "none"},
        {"after an include not found, a symbol it may define is unknown",
         {{"user.pas", "unit user;\ninterface\n{$I missing.inc}\n{$IFDEF FROM_INCLUDE}\nconst A = 1;\n"
                       "{$ELSE}\nconst A = 2;\n{$ENDIF}\nconst B = A{?};\nimplementation\nend.\n"}},
         {}, "user.pas", "none"},
        {"the defaults: linux-x86_64, nothing defined", {{"cond.pas", conditional}}, {}, "cond.pas", "cond.pas:11"},
        {"a target", {{"cond.pas", conditional}}, windows, "cond.pas", "cond.pas:9"},
    };
    WorkPool pool(2);
    for (const Case& c : cases) {
        MemoryTree tree(c.sources);
        const CrossReference xref(tree.files, c.options, pool);
        EXPECT_EQ(tree.TargetOfMarked(xref, c.file), c.target) << c.what;
    }
    // A define decides what the first name of the sum binds to.
    MemoryTree tree({{"cond.pas", conditional}});
    const CrossReference xref(tree.files, extra, pool);
    const auto& links = xref.LinksOf(0);
    const std::size_t a = tree.texts[0].find("A + B");
    const auto link = std::find_if(links.begin(), links.end(), [&](const Link& l) { return l.offset == a; });
    // Ends the test when there is no link, before the next line would dereference the end
    // iterator.
    ASSERT_NE(link, links.end());
    EXPECT_EQ(xref.Declarations()[static_cast<std::size_t>(link->declaration)].line, 4);
}

TEST(CrossReference, FindsUnitsByNameNearestFirst)
{
    // Only paths are filled in, as the lookup is tested on names and folders alone. The second
    // argument is the index of the asking file and the result is an index too, or -1. From
    // b/sub/user.pas, b/Geometry.PP is one folder up while a/geometry.pas is in another branch;
    // from top.pas both are one folder down, so neither wins.
    std::vector<SourceFile> files(5);
    const char* paths[] = {"a/geometry.pas", "b/Geometry.PP", "b/sub/user.pas", "top.pas", "x/Shapes.Core.pas"};
    for (std::size_t i = 0; i < files.size(); ++i)
        files[i].path = paths[i];
    EXPECT_EQ(FindUnitFile(files, 2, "geometry"), 1) << "the nearer one, any case, .pp too";
    EXPECT_EQ(FindUnitFile(files, 3, "Geometry"), -1) << "two at the same distance: unknown";
    EXPECT_EQ(FindUnitFile(files, 0, "geometry"), 0) << "its own folder first";
    EXPECT_EQ(FindUnitFile(files, 3, "shapes.core"), 4) << "a dotted name is a file name";
    EXPECT_EQ(FindUnitFile(files, 3, "SysUtils"), -1);
}

}  // namespace
