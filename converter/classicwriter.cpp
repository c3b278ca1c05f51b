#include "classicwriter.h"

namespace {

TClassicWriter::TTags MakeTags(const TElementTable& table)
{
    TClassicWriter::TTags tags;
    for (int k = 0; k < ElementKindCount; ++k) {
        const auto kind = static_cast<TElementKind>(k);
        const TElementStyles styles = table[k].Styles;
        std::string& open = tags.StyleOpenTags[k];
        std::string& close = tags.StyleCloseTags[k];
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
            tags.FontOpenTags[k] = "<FONT COLOR=\"" + ColorToHTML(table[k].Color) + "\">";
            tags.FontCloseTags[k] = "</FONT>";
        }
    }
    return tags;
}

}  // namespace

TClassicWriter::TClassicWriter(std::string& out, const TElementTable& table, std::string_view source,
                               TOutputSink* sink)
    : FTable(table), FTags(MakeTags(table)), FSwitches(table, FTags), FOut(out, source.data() + source.size(), sink)
{
}

void TClassicWriter::Finish()
{
    TSwitchState run = FSwitches.State(FState);
    std::string tail;
    FTags.Target = &tail;
    SwitchElement(run, FTable, ekWhitespace, FTags);
    FTags.Target = nullptr;
    // Nothing may stay open into the page text after the listing.
    tail += FTags.StyleCloseTags[run.OpenElement];
    tail += FTags.FontCloseTags[run.ColorElement];
    FOut.Advance(TOutputCursor::Copy(FOut.Room(tail.size()), tail));
}
