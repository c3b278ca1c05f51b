// The cross-references of a small tree, as a reference file of every
// declaration and link: units using each other, an include, a dotted unit
// name, a shadowing local, a with statement, two units of one name in
// different folders. After a deliberate change, rewrite the reference with
// TESSIVO_REGENERATE=1 and read the difference.
#include "xref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testfiles.h"
#include "tessivohtml.h"
#include "workpool.h"

namespace {

using namespace site;

struct Tree {
    std::vector<std::string> texts;
    std::vector<SourceFile> files;
};

Tree Read(const fs::path& root)
{
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    Tree tree;
    tree.texts.reserve(paths.size());
    for (const fs::path& path : paths)
        tree.texts.push_back(ReadFile(path));
    TTessivoHTML converter;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        converter.SetPlain(tree.texts[i]);
        SourceFile file;
        file.path = fs::relative(paths[i], root).generic_string();
        file.text = tree.texts[i];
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
        out << "declared " << tree.files[d.file].path << ":" << d.line << " " << KindName(d.kind) << " "
            << (d.owner.empty() ? "" : d.owner + ".") << d.name << " #" << d.anchor << " of "
            << tree.files[d.unit].path << ", used " << d.usedBy.size() << "\n";
    }
    for (std::size_t f = 0; f < tree.files.size(); ++f) {
        const SourceFile& file = tree.files[f];
        for (const Link& link : xref.LinksOf(static_cast<int>(f))) {
            out << "link " << file.path << ":" << LineOf(file.text, link.offset) << " "
                << file.text.substr(link.offset, link.length) << " -> " << tree.files[link.file].path;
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
    const Tree tree = Read(root);
    WorkPool pool(4);
    const CrossReference xref(tree.files, {}, pool);
    const std::string listing = Listing(tree, xref);
    const fs::path reference = TESSIVO_SITE_TEST_DIR "/fixture.links";
    if (std::getenv("TESSIVO_REGENERATE")) {
        WriteFile(reference, listing);
        GTEST_SKIP() << "rewrote " << reference;
    }
    EXPECT_EQ(listing, ReadFile(reference));
}

TEST(CrossReference, FindsUnitsByNameNearestFirst)
{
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
