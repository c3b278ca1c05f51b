/*
 * Passes whole texts between a converter and the file layer, whose exceptions go through uncaught.
 */
#include "sourcefile.h"

void LoadFromFile(TTessivoHTML& converter, const std::string& fileName, std::uint64_t limit)
{
    if (converter.Running())
        throw TessivoError("Cannot load \"" + fileName + "\" while a conversion runs");
    // The argument is evaluated first, so a failed read never reaches SetPlain.
    converter.SetPlain(fileio::ReadFile(fileName, limit));
}

void SaveToFile(const TTessivoHTML& converter, const std::string& fileName, fileio::Durability durability)
{
    fileio::SaveFile(fileName, converter.HTML(), durability);
}
