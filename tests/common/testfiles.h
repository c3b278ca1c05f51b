// Temporary folders and whole-file helpers shared by the command-line tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const fs::path candidate = fs::temp_directory_path() / ("tessivo-cli-" + std::to_string(random()));
            if (fs::create_directory(candidate))
                path_ = candidate;
        }
        if (path_.empty())
            throw std::runtime_error("Cannot create a temporary folder");
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }

    const fs::path& path() const { return path_; }
    // "a/b.pas" in the system's own spelling, as the converter reports it.
    std::string operator/(const std::string& name) const
    {
#ifdef _WIN32
        // The converter's names are UTF-8 here; a narrow std::filesystem
        // string may be read in another code page, so go through UTF-8.
        const fs::path full = path_ / fs::path(std::u8string(name.begin(), name.end())).make_preferred();
        const std::u8string spelt = full.u8string();
        return std::string(spelt.begin(), spelt.end());
#else
        return (path_ / fs::path(name).make_preferred()).string();
#endif
    }

private:
    fs::path path_;
};

// A name as the converter reports it (TempDir's operator/), as a path to open.
inline fs::path PathOf(const std::string& name)
{
#ifdef _WIN32
    return fs::path(std::u8string(name.begin(), name.end()));
#else
    return name;
#endif
}

inline void WriteFile(const fs::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush())
        throw std::runtime_error("Cannot write " + path.string());
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("Cannot read " + path.string());
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
