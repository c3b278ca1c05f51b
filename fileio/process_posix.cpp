// The process's side of the file layer on POSIX systems: its cores, its own
// file, its arguments and streams, modules opened at run time.
#include "fileio.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace fileio {

unsigned UsableCores()
{
#ifdef __linux__
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

std::filesystem::path ProgramFolder()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void UseBinaryStandardStreams() {}

bool StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) != 0;
}

void KeepFreedMemory()
{
#ifdef __GLIBC__
    ::mallopt(M_TOP_PAD, 64 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

bool HasFolderSeparator(std::string_view name)
{
    return name.find('/') != std::string_view::npos;
}

LoadedModule::LoadedModule(const std::filesystem::path& file)
{
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_)
        error_ = ::dlerror();
}

LoadedModule::~LoadedModule()
{
    // RTLD_NODELETE keeps the module mapped; this only drops the reference.
    if (handle_)
        ::dlclose(handle_);
}

LoadedModule::Function LoadedModule::Find(const char* name) const
{
    return reinterpret_cast<Function>(::dlsym(handle_, name));
}

}  // namespace fileio
