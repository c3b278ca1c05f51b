#include "savedscheme.h"

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace fs = std::filesystem;

namespace {

// The module's file name and its folder relative to the installed program,
// both set by the build.
constexpr const char* ModuleFileName = TESSIVO_SAVEDSCHEME_MODULE;
constexpr const char* InstalledModuleFolder = TESSIVO_SAVEDSCHEME_RELDIR;

fs::path ProgramFolder()
{
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size())
            return fs::path(buffer.substr(0, n)).parent_path();
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
#endif
}

// The module stays mapped once opened: Qt registers clean-up code that runs at
// exit, so its libraries must not be unloaded before then.
class Module {
public:
    explicit Module(const fs::path& file)
    {
#ifdef _WIN32
        handle_ = LoadLibraryW(file.c_str());
        if (!handle_)
            error_ = "error " + std::to_string(GetLastError());
#else
        handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle_)
            error_ = ::dlerror();
#endif
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    ~Module()
    {
#ifdef _WIN32
        // FreeLibrary would unload Qt; the process end releases it.
#else
        if (handle_)
            ::dlclose(handle_);
#endif
    }

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    SavedSchemeEntry* entry() const
    {
#ifdef _WIN32
        // Through void (*)(), the one pointer type GCC lets any function pointer cross.
        return reinterpret_cast<SavedSchemeEntry*>(
            reinterpret_cast<void (*)()>(GetProcAddress(handle_, SavedSchemeEntryName)));
#else
        return reinterpret_cast<SavedSchemeEntry*>(::dlsym(handle_, SavedSchemeEntryName));
#endif
    }

private:
#ifdef _WIN32
    HMODULE handle_ = nullptr;
#else
    void* handle_ = nullptr;
#endif
    std::string error_;
};

}  // namespace

void LoadSavedSchemeOnDemand(TTessivoHTML& converter)
{
    const fs::path folder = ProgramFolder();
    // Beside the program in the build tree, in the library folder once installed.
    const std::vector<fs::path> candidates = {folder / ModuleFileName,
                                              (folder / InstalledModuleFolder / ModuleFileName).lexically_normal()};
    std::string tried;
    for (const fs::path& file : candidates) {
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            if (!tried.empty())
                tried += ", ";
            tried += '"';
            tried += file.string();
            tried += '"';
            continue;
        }
        const Module module(file);
        if (!module.loaded())
            throw TessivoError("Cannot load \"" + file.string() + "\": " + module.error());
        SavedSchemeEntry* entry = module.entry();
        if (!entry)
            throw TessivoError("\"" + file.string() + "\" is not the stored-scheme module of this program");

        TElementTable table = converter.Elements();
        char message[1024] = {};
        if (entry(&table, message, sizeof message) != 0)
            throw TessivoError(message);
        converter.SetElements(table);
        return;
    }
    throw TessivoError("The stored scheme needs the module " + std::string(ModuleFileName) +
                       ", which is missing (looked for " + tried + "); reinstall the program");
}
