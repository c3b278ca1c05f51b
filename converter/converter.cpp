#include "tessivohtml.h"

#include <string>

TTessivoHTML::TTessivoHTML()
{
    FElementColors = {0xFFFFFF, 0x800000, 0x000000, 0x000000, 0x000000, 0xFF0000, 0x000000, 0x000000};
    FUseDefaultColor = {true, false, false, true, true, false, true, true};
    FElementStyles = {0, esItalic, esBold, 0, 0, 0, 0, 0};
}

void TTessivoHTML::SetElementColor(TElementKind kind, TColor value)
{
    if (FElementColors[kind] != value) {
        FElementColors[kind] = value;
        FUseDefaultColor[kind] = false;
    }
}

void TTessivoHTML::SetPlain(std::string value)
{
    if (FRunning)
        throw TessivoError("The source text cannot change while a conversion runs");
    FPlain = std::move(value);
}

void TTessivoHTML::LoadFromFile(const std::string& fileName)
{
    if (FRunning)
        throw TessivoError("Cannot load \"" + fileName + "\" while a conversion runs");
    FPlain = fileio::ReadFile(fileName);
}

void TTessivoHTML::SaveToFile(const std::string& fileName, fileio::Durability durability) const
{
    fileio::SaveFile(fileName, FOutput, durability);
}
