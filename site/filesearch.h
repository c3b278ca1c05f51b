// Finding the files of a source tree by name: the unit a uses clause names,
// the file an include directive names. Places are '/'-separated paths in
// the tree.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace site {

std::string_view FolderOf(std::string_view path);
std::string_view NameOf(std::string_view path);
// Steps from one folder to another: up to their common folder, then down.
int Distance(std::string_view a, std::string_view b);
// "a/./b/../c" as "a/c", backslashes as slashes, relative taken from folder
// unless it starts with '/'; nothing when it leaves the tree.
std::optional<std::string> Normalized(std::string_view folder, std::string_view relative);

// The tree's files by their folded names and places.
class FileIndex {
public:
    explicit FileIndex(const std::vector<std::string_view>& paths);

    // The file of that folded name nearest to the folder of from: the same
    // folder first, then the fewest steps. Two at the same distance (a unit
    // of each processor beside each other, say) make it unknown: -1, as for
    // none. accept(file) may turn candidates down.
    template <class Accept>
    int Nearest(std::initializer_list<std::string> names, int from, Accept accept) const
    {
        const std::string_view folder = FolderOf(paths_[static_cast<std::size_t>(from)]);
        int best = -1;
        int bestDistance = 0;
        bool tie = false;
        for (const std::string& name : names) {
            const auto found = byName_.find(name);
            if (found == byName_.end())
                continue;
            for (const int candidate : found->second) {
                if (!accept(candidate))
                    continue;
                const int distance = Distance(folder, FolderOf(paths_[static_cast<std::size_t>(candidate)]));
                if (best < 0 || distance < bestDistance) {
                    best = candidate;
                    bestDistance = distance;
                    tie = false;
                } else if (distance == bestDistance) {
                    tie = true;
                }
            }
        }
        return tie ? -1 : best;
    }
    // Every file of these folded names that accept takes.
    template <class Accept>
    std::vector<int> Named(std::initializer_list<std::string> names, Accept accept) const
    {
        std::vector<int> files;
        for (const std::string& name : names)
            if (const auto found = byName_.find(name); found != byName_.end())
                for (const int candidate : found->second)
                    if (accept(candidate))
                        files.push_back(candidate);
        return files;
    }
    int Nearest(const std::string& name, int from) const
    {
        return Nearest({name}, from, [](int) { return true; });
    }

    // The file at that place in the tree, ASCII case ignored, or -1.
    int AtPath(std::string_view path) const;
    // The first file of these names in that folder that accept takes, or -1.
    template <class Accept>
    int InFolder(std::string_view folder, std::initializer_list<std::string> names, Accept accept) const
    {
        for (const std::string& name : names) {
            const int file = AtPath(folder.empty() ? name : std::string(folder) + "/" + name);
            if (file >= 0 && accept(file))
                return file;
        }
        return -1;
    }
    std::string_view PathOf(int file) const { return paths_[static_cast<std::size_t>(file)]; }

private:
    std::vector<std::string_view> paths_;
    std::unordered_map<std::string, std::vector<int>> byName_;
    std::unordered_map<std::string, int> byPath_;
};

// The file of a unit from the file from: "a.b" is a.b.pas, .pp or .p in any
// case (folded: dottedName is lower case); in the same folder first, then
// in the unit folders in their order, then the nearest.
template <class Accept>
int UnitFile(const FileIndex& index, const std::string& dottedName, int from, Accept accept,
             const std::vector<std::string>& unitFolders = {})
{
    const std::initializer_list<std::string> names{dottedName + ".pas", dottedName + ".pp", dottedName + ".p"};
    if (const int same = index.InFolder(FolderOf(index.PathOf(from)), names, accept); same >= 0)
        return same;
    for (const std::string& folder : unitFolders)
        if (const int found = index.InFolder(folder, names, accept); found >= 0)
            return found;
    return index.Nearest(names, from, accept);
}

// Every unit file of that dotted name (folded) in the tree that accept takes.
template <class Accept>
std::vector<int> UnitFilesNamed(const FileIndex& index, const std::string& dottedName, Accept accept)
{
    return index.Named({dottedName + ".pas", dottedName + ".pp", dottedName + ".p"}, accept);
}

// The file an include directive names from the file from: the name as
// written, then with .inc, .pp and .pas when it has no extension, each in
// the including file's folder, then in the include folders in their order;
// then the nearest of those names. -1 for none.
int IncludedFile(const FileIndex& index, const std::string& name, int from,
                 const std::vector<std::string>& includeFolders = {});

}  // namespace site
