// The process's side of the file layer on Windows: its cores, its own file,
// its arguments and streams, modules opened at run time.
#include "fileio.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

namespace fileio {

unsigned UsableCores()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    return std::max(1u, std::thread::hardware_concurrency());
}

std::filesystem::path ProgramFolder()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size())
            return std::filesystem::path(buffer.substr(0, n)).parent_path();
        buffer.resize(buffer.size() * 2);
    }
}

// The narrow arguments are in the ANSI code page, which turns every other
// character into '?'; the wide command line has them all.
std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(NameOf(std::filesystem::path(wide[i])));
    LocalFree(wide);
    return args;
}

void UseBinaryStandardStreams()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool StandardErrorIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

void KeepFreedMemory() {}

bool HasFolderSeparator(std::string_view name)
{
    return name.find_first_of("/\\") != std::string_view::npos;
}

LoadedModule::LoadedModule(const std::filesystem::path& file)
{
    handle_ = LoadLibraryW(file.c_str());
    if (!handle_)
        error_ = "error " + std::to_string(GetLastError());
}

// FreeLibrary would unload the toolkit it links; the process end releases it.
LoadedModule::~LoadedModule() = default;

LoadedModule::Function LoadedModule::Find(const char* name) const
{
    // Through void (*)(), the one pointer type GCC lets any function pointer cross.
    return reinterpret_cast<Function>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace fileio
