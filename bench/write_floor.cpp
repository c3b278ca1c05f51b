// Writes a batch's pages again without converting anything: the same folders
// and sizes, on one thread per core, each page an unnamed file linked in under
// its name once complete with its write-back started at once, then one flush
// of the file system, as a folder batch of tessivohtml-cli saves them. The
// time it takes is the file system's share of that batch.
//
// Usage: tessivo_write_floor LIST DIR
//   LIST: one line per page, "SIZE PATH", PATH relative to DIR (as
//   find DIR -type f -printf '%s %P\n' prints them). DIR must be empty.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Page {
    std::string path;
    std::size_t size = 0;
};

std::mutex failureMutex;
std::string failure;

void Fail(const std::string& what, const std::string& path)
{
    std::lock_guard lock(failureMutex);
    if (failure.empty())
        failure = what + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void Save(const Page& page, const std::string& bytes)
{
    const std::string folder = std::filesystem::path(page.path).parent_path().string();
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        Fail("cannot create a file in", folder);
        return;
    }
    std::size_t left = page.size;
    while (left > 0) {
        const std::size_t n = std::min(left, bytes.size());
        if (!WriteAll(fd, bytes.data(), n)) {
            Fail("cannot write", page.path);
            ::close(fd);
            return;
        }
        left -= n;
    }
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, page.path.c_str(), AT_SYMLINK_FOLLOW) != 0)
        Fail("cannot link", page.path);
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tessivo_write_floor LIST DIR\n");
        return 2;
    }
    const std::string dir = argv[2];
    std::vector<Page> pages;
    std::ifstream list(argv[1]);
    for (std::string line; std::getline(list, line);) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        pages.push_back({dir + "/" + line.substr(space + 1), std::stoul(line.substr(0, space))});
    }
    if (pages.empty()) {
        std::fprintf(stderr, "tessivo_write_floor: no pages listed in %s\n", argv[1]);
        return 2;
    }

    // Grouped by folder, the folders made first as the batch makes them before
    // their pages, then the pages taken a folder at a time in turn, as the
    // batch takes them, so that pages written at once seldom wait on one folder.
    std::vector<std::string> folders;
    std::vector<std::vector<Page>> byFolder;
    for (Page& page : pages) {
        const std::string folder = std::filesystem::path(page.path).parent_path().string();
        const auto index = static_cast<std::size_t>(std::find(folders.begin(), folders.end(), folder) - folders.begin());
        if (index == folders.size()) {
            folders.push_back(folder);
            byFolder.emplace_back();
        }
        byFolder[index].push_back(std::move(page));
    }
    for (const std::string& folder : folders) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            std::fprintf(stderr, "tessivo_write_floor: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
            return 1;
        }
    }
    pages.clear();
    for (std::size_t round = 0;; ++round) {
        bool any = false;
        for (auto& group : byFolder)
            if (round < group.size()) {
                pages.push_back(std::move(group[round]));
                any = true;
            }
        if (!any)
            break;
    }

    const std::string bytes(1 << 20, 'x');
    std::atomic<std::size_t> next{0};
    {
        std::vector<std::jthread> workers;
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            workers.emplace_back([&] {
                for (std::size_t k; (k = next.fetch_add(1)) < pages.size();)
                    Save(pages[k], bytes);
            });
    }
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0)
        Fail("cannot flush", dir);
    if (fd >= 0)
        ::close(fd);
    if (!failure.empty()) {
        std::fprintf(stderr, "tessivo_write_floor: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
