/*
 * Turns the name in an include directive into the index of a file, or -1. The lookup table is
 * built once from the tree's paths, under folded bare names and folded whole places. A lookup
 * first joins the name to a folder and cleans the result, then asks for that exact place; only
 * when every place fails does it search by bare name, ranking files by folder distance.
 */
#include "filesearch.h"

#include <algorithm>

#include "converter/conditionals.h"
#include "names.h"

namespace site {

std::string_view FolderOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view NameOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

namespace {

int Depth(std::string_view folder)
{
    // The root is 0 deep; "a/b" has one slash and is 2 deep.
    return folder.empty() ? 0 : static_cast<int>(std::count(folder.begin(), folder.end(), '/')) + 1;
}

}  // namespace

// "a/b" to "a/c/d" shares one part, so (2 - 1) + (3 - 1) = 3 steps.
int Distance(std::string_view a, std::string_view b)
{
    int common = 0;
    std::size_t i = 0;
    while (i < a.size() && i < b.size()) {
        const std::size_t endA = std::min(a.find('/', i), a.size());
        const std::size_t endB = std::min(b.find('/', i), b.size());
        // All parts before i were equal, so one index serves both paths and equal parts must end
        // at the same position.
        if (endA != endB || a.substr(i, endA - i) != b.substr(i, endB - i))
            break;
        ++common;
        i = endA + 1;
    }
    return Depth(a) - common + Depth(b) - common;
}

std::optional<std::string> Normalized(std::string_view folder, std::string_view relative)
{
    std::vector<std::string> parts;
    const auto add = [&](std::string_view path) {
        std::string item;
        for (std::size_t i = 0; i <= path.size(); ++i) {
            // A slash is supplied past the end so that the last part is handled like the others.
            const char c = i < path.size() ? path[i] : '/';
            if (c != '/' && c != '\\') {
                item += c;
                continue;
            }
            if (item == "..") {
                // Fails at once, even if later parts would lead back in: "a/../../b" gives
                // nothing.
                if (parts.empty())
                    return false;
                parts.pop_back();
            } else if (!item.empty() && item != ".") {
                parts.push_back(item);
            }
            item.clear();
        }
        return true;
    };
    // The folder goes first so that ".." in relative can remove its parts: "a/b" with "../c" gives
    // "a/c".
    if (!add(relative.starts_with('/') ? std::string_view() : folder) || !add(relative))
        return std::nullopt;
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : "/") + part;
    return joined;
}

// Only views are kept, so the text behind the paths must outlive the index.
FileIndex::FileIndex(const std::vector<std::string_view>& paths) : paths_(paths)
{
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        byName_[Folded(NameOf(paths[static_cast<std::size_t>(i)]))].push_back(i);
        // When places differ only by case, emplace keeps the first.
        byPath_.emplace(Folded(paths[static_cast<std::size_t>(i)]), i);
    }
}

int FileIndex::AtPath(std::string_view path) const
{
    const auto found = byPath_.find(Folded(path));
    return found == byPath_.end() ? -1 : found->second;
}

int IncludedFile(const FileIndex& index, const std::string& name, int from, const std::vector<std::string>& includeFolders)
{
    const std::vector<std::string> candidates = IncludeFileCandidates(name);
    const auto in = [&](std::string_view folder, const std::string& tried) {
        const auto place = Normalized(folder, tried);
        return place ? index.AtPath(*place) : -1;
    };
    // Each name in the including folder, then in the include folders, as
    // fpc looks; then the nearest of any of them.
    for (const std::string& tried : candidates) {
        if (const int same = in(FolderOf(index.PathOf(from)), tried); same >= 0)
            return same;
        // An earlier candidate in any include folder wins over a later one beside the including
        // file.
        for (const std::string& folder : includeFolders)
            if (const int found = in(folder, tried); found >= 0)
                return found;
    }
    // Candidates with a folder part are matched by place only. A tie also yields -1, so the next
    // candidate is tried.
    for (const std::string& tried : candidates)
        if (tried.find_first_of("/\\") == std::string::npos)
            if (const int target = index.Nearest(Folded(tried), from); target >= 0)
                return target;
    return -1;
}

}  // namespace site
