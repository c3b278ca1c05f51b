#include "savedscheme.h"

#include <filesystem>
#include <string>
#include <vector>

#include "fileio/fileio.h"

namespace fs = std::filesystem;

namespace {

// The module's file name and its folder relative to the installed program,
// both set by the build.
constexpr const char* ModuleFileName = TESSIVO_SAVEDSCHEME_MODULE;
constexpr const char* InstalledModuleFolder = TESSIVO_SAVEDSCHEME_RELDIR;

}  // namespace

void LoadSavedSchemeOnDemand(TTessivoHTML& converter)
{
    const fs::path folder = fileio::ProgramFolder();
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
        // Stays mapped: the module's toolkit registers clean-up code that runs at exit.
        const fileio::LoadedModule module(file);
        if (!module.loaded())
            throw TessivoError("Cannot load \"" + file.string() + "\": " + module.error());
        auto* entry = reinterpret_cast<SavedSchemeEntry*>(module.Find(SavedSchemeEntryName));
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
