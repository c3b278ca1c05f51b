#include "classicwriter.h"

namespace {

TClassicTags MakeTags(const TElementTable& table)
{
    TClassicTags tags;
    for (int k = 0; k < ElementKindCount; ++k) {
        const auto kind = static_cast<TElementKind>(k);
        const TElementStyles styles = table[k].Styles;
        std::string& open = tags.StyleOpen[k];
        std::string& close = tags.StyleClose[k];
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
            tags.FontOpen[k] = "<FONT COLOR=\"" + ColorToHTML(table[k].Color) + "\">";
            tags.FontClose[k] = "</FONT>";
        }
    }
    return tags;
}

}  // namespace

TClassicTables::TClassicTables(const TElementTable& table) : TClassicTables(table, MakeTags(table)) {}

TClassicTables::TClassicTables(const TElementTable& table, const TClassicTags& tags)
    : FSwitches(table, TTagWriter{tags})
{
    FTails.reserve(FSwitches.StateCount());
    TTagWriter writer{tags};
    for (std::size_t s = 0; s < FSwitches.StateCount(); ++s) {
        TSwitchState run = FSwitches.State(static_cast<std::uint16_t>(s));
        std::string& tail = FTails.emplace_back();
        writer.Target = &tail;
        SwitchElement(run, table, ekWhitespace, writer);
        // Nothing may stay open into the page text after the listing.
        tail += tags.StyleClose[run.OpenElement];
        tail += tags.FontClose[run.ColorElement];
    }
}
