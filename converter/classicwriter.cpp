#include "classicwriter.h"

namespace {

// The colours the classic page writes by their HTML 3.2 names.
struct TNamedColor {
    TColor Color;
    std::string_view Name;
};
constexpr TNamedColor NamedColors[] = {
    {0x000000, "Black"}, {0x000080, "Maroon"}, {0x008000, "Green"},   {0x008080, "Olive"},
    {0x800000, "Navy"},  {0x800080, "Purple"}, {0x808000, "Teal"},    {0x808080, "Gray"},
    {0xC0C0C0, "Silver"}, {0x0000FF, "Red"},   {0x00FF00, "Lime"},    {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},  {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Aqua"},   {0xFFFFFF, "White"},
};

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

std::string ColorToHTML(TColor color)
{
    for (const TNamedColor& named : NamedColors)
        if (named.Color == color)
            return std::string(named.Name);
    return HexColor(color, "0123456789ABCDEF");
}

void AppendClassicStart(std::string& out, const TTessivoHTML& c, const TElementTable& table,
                        const TOutputOptions& options)
{
    if (!options.Fragment) {
        out += "<HTML>\r\n<HEAD>\r\n<TITLE>";
        out += c.Title();
        out += "</TITLE>\r\n<META NAME=\"GENERATOR\" CONTENT=\"TessivoHTML by ";
        out += AuthorCredit;
        out += "\">\r\n";
        out += c.AddHeader();
        out += "</HEAD>\r\n<BODY TEXT=\"";
        out += ColorToHTML(table[ekIdentifier].Color);
        out += "\" BGCOLOR=\"";
        out += ColorToHTML(table[ekWhitespace].Color);
        out += "\">\r\n";
        out += c.AddBodyStart();
        out += "<PRE>";
    } else {
        // Pasted into a page of its own: the listing's colours go with it,
        // where the page's body carries them otherwise, so that the host's
        // rules for pre do not paint over them.
        out += "<PRE STYLE=\"color:";
        out += ColorToHTML(table[ekIdentifier].Color);
        out += ";background:";
        out += ColorToHTML(table[ekWhitespace].Color);
        out += "\">";
    }
    KeepFirstLineFeed(out, c.Plain(), true);
}

void AppendClassicEnd(std::string& out, const TTessivoHTML& c, const TOutputOptions& options)
{
    out += "</PRE>";
    if (options.Fragment)
        return;
    out += c.AddBodyEnd();
    out += "</BODY>\r\n</HTML>";
}

TClassicTables::TClassicTables(const TElementTable& table, TKindSet kinds)
    : TClassicTables(table, kinds, MakeTags(table))
{
}

TClassicTables::TClassicTables(const TElementTable& table, TKindSet kinds, const TClassicTags& tags)
    : switches_(table, kinds, TTagWriter{tags})
{
    tails_.reserve(switches_.StateCount());
    TTagWriter writer{tags};
    for (std::size_t s = 0; s < switches_.StateCount(); ++s) {
        TSwitchState run = switches_.State(static_cast<std::uint16_t>(s));
        std::string& tail = tails_.emplace_back();
        writer.Target = &tail;
        SwitchElement(run, table, ekWhitespace, writer);
        // Nothing may stay open into the page text after the listing.
        tail += tags.StyleClose[run.OpenElement];
        tail += tags.FontClose[run.ColorElement];
    }
}
