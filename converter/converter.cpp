/*
 * Fills the default element table and takes changes to it and to the source text, which Run and
 * Tokens later read.
 */
#include "tessivohtml.h"

#include <string>

#include "runplan.h"

TTessivoHTML::TTessivoHTML()
{
    elements_ = {{
        {0xFFFFFF, true, 0},         // whitespace
        {0x800000, false, esItalic}, // comment
        {0x000000, false, esBold},   // reserved word
        {0x000000, true, 0},         // identifier
        {0x000000, true, 0},         // symbol
        {0xFF0000, false, 0},        // string
        {0x000000, true, 0},         // number
        {0x000000, true, 0},         // assembler
        {0x008000, false, 0},        // directive
    }};
}

TTessivoHTML::~TTessivoHTML() = default;

void TTessivoHTML::SetElements(const TElementTable& table)
{
    elements_ = table;
    for (TElement& element : elements_)
        element.Styles &= AllElementStyles;
}

void TTessivoHTML::SetElementColor(TElementKind kind, TColor value)
{
    // Setting the colour an element already has leaves UseDefaultColor as it is; a different value
    // turns the element to its own colour.
    if (elements_[kind].Color != value) {
        elements_[kind].Color = value;
        elements_[kind].UseDefaultColor = false;
    }
}

void TTessivoHTML::SetPlain(std::string value)
{
    // A running scan works with pointers into plain_, which a new text would leave dangling.
    if (running_)
        throw TessivoError("The source text cannot change while a conversion runs");
    plain_ = std::move(value);
}
