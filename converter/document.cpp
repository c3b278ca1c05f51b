// The document frame of a run: refusal of HTML sources, page header and footer,
// tag strings, progress at start and end, stop handling, and colour changes.
#include <cstring>

#include "runstate.h"

namespace {

bool ContainsHTMLTag(const std::string& text)
{
    const char* data = text.data();
    const char* end = data + text.size();
    for (const char* p = data; end - p >= 6;) {
        const void* found = std::memchr(p, '<', static_cast<std::size_t>(end - p - 5));
        if (!found)
            return false;
        p = static_cast<const char*>(found);
        if (std::memcmp(p, "<html>", 6) == 0 || std::memcmp(p, "<HTML>", 6) == 0)
            return true;
        ++p;
    }
    return false;
}

}  // namespace

std::string ColorToHTML(TColor color)
{
    if ((color & 0xFF000000) == 0) {
        switch (color) {
        case 0x000000: return "Black";
        case 0x000080: return "Maroon";
        case 0x008000: return "Green";
        case 0x008080: return "Olive";
        case 0x800000: return "Navy";
        case 0x800080: return "Purple";
        case 0x808000: return "Teal";
        case 0x808080: return "Gray";
        case 0xC0C0C0: return "Silver";
        case 0x0000FF: return "Red";
        case 0x00FF00: return "Lime";
        case 0x00FFFF: return "Yellow";
        case 0xFF0000: return "Blue";
        case 0xFF00FF: return "Fuchsia";
        case 0xFFFF00: return "Aqua";
        case 0xFFFFFF: return "White";
        default: break;
        }
    }
    static constexpr char digits[] = "0123456789ABCDEF";
    const auto value = static_cast<std::uint32_t>(color);
    const unsigned bytes[3] = {value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF};  // red, green, blue
    std::string text = "#";
    for (unsigned byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

void TTessivoHTML::ReportProgress(int percent)
{
    if (FOnProgress)
        FOnProgress(*this, percent);
}

void TTessivoHTML::ChangeColor(TElementKind kind, bool withAttributes)
{
    RunState& run = *FRun;
    if (FElementColors[run.ColorElement] == FElementColors[kind])
        return;
    if (withAttributes)
        FOutput += run.StyleCloseTags[run.OpenElement];
    FOutput += run.FontCloseTags[run.ColorElement];
    FOutput += run.FontOpenTags[kind];
    if (withAttributes)
        FOutput += run.StyleOpenTags[kind];
    run.ColorElement = kind;
}

bool TTessivoHTML::Convert()
{
    if (FRunning)
        throw TessivoError("A conversion is already running");
    if (ContainsHTMLTag(FPlain))
        throw TessivoError(std::string(HTMLSourceRefusal));

    FStopRequested = false;
    RunState run;
    FElementStyles[ekWhitespace] = 0;
    run.Len = FPlain.size();

    // Untouched reserved pages cost no memory; growing past the estimate would
    // copy the whole document once, so the estimate is generous. A buffer left
    // over from a much larger earlier run is given back first.
    const std::size_t estimate = run.Len * 3 + FTitle.size() + FAddHeader.size() +
                                 FAddBodyStart.size() + FAddBodyEnd.size() + 1024;
    if (FOutput.capacity() > 2 * estimate + (1u << 20))
        std::string().swap(FOutput);
    FOutput.clear();
    FOutput.reserve(estimate);
    FOutput += "<HTML>\r\n<HEAD>\r\n<TITLE>";
    FOutput += FTitle;
    FOutput += "</TITLE>\r\n<META NAME=\"GENERATOR\" CONTENT=\"TessivoHTML by ";
    FOutput += AuthorCredit;
    FOutput += "\">\r\n";
    FOutput += FAddHeader;
    FOutput += "</HEAD>\r\n<BODY TEXT=\"";
    FOutput += ColorToHTML(FElementColors[ekIdentifier]);
    FOutput += "\" BGCOLOR=\"";
    FOutput += ColorToHTML(FElementColors[ekWhitespace]);
    FOutput += "\">\r\n";
    FOutput += FAddBodyStart;
    FOutput += "<PRE>";

    for (int k = 0; k < ElementKindCount; ++k) {
        const TElementStyles styles = FElementStyles[k];
        std::string& open = run.StyleOpenTags[k];
        std::string& close = run.StyleCloseTags[k];
        if (styles & esBold) open += "<B>";
        if (styles & esItalic) open += "<I>";
        if (styles & esUnderline) open += "<U>";
        if (styles & esStrikeOut) open += "<STRIKE>";
        if (styles & esStrikeOut) close += "</STRIKE>";
        if (styles & esUnderline) close += "</U>";
        if (styles & esItalic) close += "</I>";
        if (styles & esBold) close += "</B>";
        if (!FUseDefaultColor[k] && FElementColors[k] != FElementColors[ekIdentifier]) {
            run.FontOpenTags[k] = "<FONT COLOR=\"" + ColorToHTML(FElementColors[k]) + "\">";
            run.FontCloseTags[k] = "</FONT>";
        }
    }

    // Clears the running state on every way out, a throwing progress handler included.
    struct RunGuard {
        TTessivoHTML& converter;
        ~RunGuard()
        {
            converter.FRunning = false;
            converter.FRun = nullptr;
        }
    } guard{*this};
    FRunning = true;
    FRun = &run;
    ReportProgress(1);
    SwitchElement(ekWhitespace);
    Scan();
    SwitchElement(ekWhitespace);

    if (FStopRequested) {
        FOutput.clear();
        ReportProgress(0);
        return false;
    }
    FOutput += "</PRE>";
    FOutput += FAddBodyEnd;
    FOutput += "</BODY>\r\n</HTML>";
    ReportProgress(100);
    return true;
}
