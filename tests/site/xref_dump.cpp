// Prints the cross-reference of a source tree for the scripts that check it
// against the compiler (check_bindings.py): every declaration and every
// link, a line each, with byte offsets.
//
//   xref_dump TREE [--target OS-CPU] [--unit-path PLACE]... [--include-path PLACE]...
//
//   D <number> <file> <offset> <length> <kind> <owner.name>
//   L <file> <offset> <length> <declaration number, or -1> <target file>
//   X <file> <offset> <length>            text no unit that reads the file compiles
//
// (the fields separated by tabs)
//
// Files are paths in the tree; PLACE is a folder of the tree.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "converter/conditionals.h"
#include "testfiles.h"
#include "converter/tessivohtml.h"
#include "site/workpool.h"
#include "site/xref.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: xref_dump TREE [--target OS-CPU] [--unit-path PLACE]... [--include-path PLACE]...\n";
        return 2;
    }
    const fs::path root = argv[1];
    site::CrossReferenceOptions options;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--target")
            options.conditions.Target = CompilerTargetByName(argv[i + 1]).value_or(TCompilerTarget{});
        else if (option == "--unit-path")
            options.unitFolders.push_back(argv[i + 1]);
        else if (option == "--include-path")
            options.includeFolders.push_back(argv[i + 1]);
    }
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".pas" || extension == ".pp" || extension == ".p" ||
                                        extension == ".inc" || extension == ".lpr" || extension == ".dpr"))
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> texts;
    texts.reserve(paths.size());
    std::vector<site::SourceFile> files;
    TTessivoHTML converter;
    for (const fs::path& path : paths) {
        texts.push_back(ReadFile(path));
        converter.SetPlain(texts.back());
        site::SourceFile file;
        file.path = fs::relative(path, root).generic_string();
        file.text = texts.back();
        for (const TToken& token : converter.Tokens())
            if (token.Kind != ekWhitespace && token.Kind != ekComment && token.Kind != ekAssembler)
                file.tokens.push_back({token.Kind, token.Offset, token.Length});
        files.push_back(std::move(file));
    }
    site::WorkPool pool(8);
    const site::CrossReference xref(files, options, pool);
    const std::vector<site::Declaration>& declarations = xref.Declarations();
    for (std::size_t d = 0; d < declarations.size(); ++d) {
        const site::Declaration& declaration = declarations[d];
        std::cout << "D\t" << d << '\t' << files[static_cast<std::size_t>(declaration.file)].path << '\t'
                  << declaration.offset << '\t' << declaration.length << '\t' << site::KindName(declaration.kind)
                  << '\t' << (declaration.owner.empty() ? "" : declaration.owner + ".") << declaration.name << '\n';
    }
    for (std::size_t f = 0; f < files.size(); ++f)
        for (const TTextRange& range : xref.InactiveOf(static_cast<int>(f)))
            std::cout << "X\t" << files[f].path << '\t' << range.Offset << '\t' << range.Length << '\n';
    for (std::size_t f = 0; f < files.size(); ++f)
        for (const site::Link& link : xref.LinksOf(static_cast<int>(f)))
            std::cout << "L\t" << files[f].path << '\t' << link.offset << '\t' << link.length << '\t'
                      << link.declaration << '\t' << files[static_cast<std::size_t>(link.file)].path << '\n';
    return 0;
}
