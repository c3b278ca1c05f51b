#include "tessivohtml.h"

#include <string>

#include "runplan.h"

TTessivoHTML::TTessivoHTML()
{
    FElements = {{
        {0xFFFFFF, true, 0},         // whitespace
        {0x800000, false, esItalic}, // comment
        {0x000000, false, esBold},   // reserved word
        {0x000000, true, 0},         // identifier
        {0x000000, true, 0},         // symbol
        {0xFF0000, false, 0},        // string
        {0x000000, true, 0},         // number
        {0x000000, true, 0},         // assembler
    }};
}

TTessivoHTML::~TTessivoHTML() = default;

void TTessivoHTML::SetElements(const TElementTable& table)
{
    FElements = table;
    for (TElement& element : FElements)
        element.Styles &= AllElementStyles;
}

void TTessivoHTML::SetElementColor(TElementKind kind, TColor value)
{
    if (FElements[kind].Color != value) {
        FElements[kind].Color = value;
        FElements[kind].UseDefaultColor = false;
    }
}

void TTessivoHTML::SetPlain(std::string value)
{
    if (FRunning)
        throw TessivoError("The source text cannot change while a conversion runs");
    FPlain = std::move(value);
}

void TTessivoHTML::LoadFromFile(const std::string& fileName, std::uint64_t limit)
{
    if (FRunning)
        throw TessivoError("Cannot load \"" + fileName + "\" while a conversion runs");
    FPlain = fileio::ReadFile(fileName, limit);
}

void TTessivoHTML::SaveToFile(const std::string& fileName, fileio::Durability durability) const
{
    fileio::SaveFile(fileName, FOutput, durability);
}
