#include "classicwriter.h"

TClassicWriter::TClassicWriter(std::string& out, const TElementTable& table) : FOut(out), FTable(table)
{
    for (int k = 0; k < ElementKindCount; ++k) {
        const auto kind = static_cast<TElementKind>(k);
        const TElementStyles styles = table[k].Styles;
        std::string& open = FStyleOpenTags[k];
        std::string& close = FStyleCloseTags[k];
        if (styles & esBold) open += "<B>";
        if (styles & esItalic) open += "<I>";
        if (styles & esUnderline) open += "<U>";
        if (styles & esStrikeOut) open += "<STRIKE>";
        if (styles & esStrikeOut) close += "</STRIKE>";
        if (styles & esUnderline) close += "</U>";
        if (styles & esItalic) close += "</I>";
        if (styles & esBold) close += "</B>";
        // Whitespace shows the page background: a colour tag of its own would
        // paint the bytes that start no token in the background colour.
        if (HasOwnColor(table, kind)) {
            FFontOpenTags[k] = "<FONT COLOR=\"" + ColorToHTML(table[k].Color) + "\">";
            FFontCloseTags[k] = "</FONT>";
        }
    }
}

void TClassicWriter::Finish()
{
    SwitchElement(FRun, FTable, ekWhitespace, *this);
    // Nothing may stay open into the page text after the listing.
    FOut += FStyleCloseTags[FRun.OpenElement];
    FOut += FFontCloseTags[FRun.ColorElement];
}
