// The document frame of a run: the check of the output options, refusal of
// HTML sources, the page around the listing in each format, progress at start
// and end, and stop handling.
#include <algorithm>
#include <bit>
#include <cstring>

#include "bytescan.h"
#include "runplan.h"
#include "scanner.h"

namespace {

bool ContainsHTMLTag(const std::string& text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto at = [](const char* q) { return std::memcmp(q, "<html>", 6) == 0 || std::memcmp(q, "<HTML>", 6) == 0; };
#ifdef TESSIVO_SSE2
    // '<' is common in Pascal (comparisons); '<' before an 'h' or 'H' is not.
    // Blocks of 16 starts, each with its next byte, read within the text.
    for (; end - p >= 17 + 5; p += 16) {
        const __m128i open = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('<'));
        const __m128i next = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), _mm_set1_epi8(0x20));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(open, _mm_cmpeq_epi8(next, _mm_set1_epi8('h')))));
        for (; mask != 0; mask &= mask - 1)
            if (at(p + std::countr_zero(mask)))
                return true;
    }
#endif
    for (; end - p >= 6; ++p)
        if (*p == '<' && at(p))
            return true;
    return false;
}

bool IsValidUtf8(std::string_view text)
{
    const char* const readEnd = text.data() + text.size();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            // Sources are mostly ASCII: whole runs of it at a time.
            const char* run = reinterpret_cast<const char*>(p);
            p = reinterpret_cast<const unsigned char*>(bytescan::SkipRun<bytescan::Ascii>(run, readEnd, readEnd));
            continue;
        }
        int extra;
        std::uint32_t code;
        if ((*p & 0xE0) == 0xC0) {
            extra = 1;
            code = *p & 0x1F;
        } else if ((*p & 0xF0) == 0xE0) {
            extra = 2;
            code = *p & 0x0F;
        } else if ((*p & 0xF8) == 0xF0) {
            extra = 3;
            code = *p & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
        if (code < smallest[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        p += extra + 1;
    }
    return true;
}

void CheckOutputOptions(const TOutputOptions& options)
{
    const bool classic = options.Format == TOutputFormat::Classic;
    if (classic && options.LineNumbers)
        throw TessivoError("Line numbers need the inline or css format, not classic");
    if (classic && !options.HighlightLines.empty())
        throw TessivoError("Highlighted lines need the inline or css format, not classic");
    for (const auto& [first, last] : options.HighlightLines)
        if (first < 1 || last < first)
            throw TessivoError("Highlighted lines " + std::to_string(first) + "-" + std::to_string(last) +
                               " are not a range of line numbers from 1 up");
    const bool css = options.Format == TOutputFormat::Css;
    if (!css && !options.StylesheetHref.empty())
        throw TessivoError("A style sheet needs the css format, not " + std::string(FormatName(options.Format)));
    if (!css && options.DarkScheme)
        throw TessivoError("A dark scheme needs the css format, not " + std::string(FormatName(options.Format)));
}

void AppendLink(std::string& out, const std::string& href)
{
    out += "<link rel=\"stylesheet\" href=\"";
    AppendEscaped(out, href.data(), href.data() + href.size());
    out += "\">\n";
}

// Whether an HTML5 page can be declared UTF-8: its source and page texts are.
bool PageIsUtf8(const TTessivoHTML& c)
{
    // Old Delphi sources are not UTF-8; their bytes are declared, not re-encoded.
    return IsValidUtf8(c.Plain()) && IsValidUtf8(c.Title()) && IsValidUtf8(c.AddHeader()) &&
           IsValidUtf8(c.AddBodyStart()) && IsValidUtf8(c.AddBodyEnd());
}

// Everything in front of the listing's first byte.
void AppendDocumentStart(std::string& out, const TTessivoHTML& c, const TElementTable& table,
                         const TOutputOptions& options, const TRunPlan& plan, bool utf8)
{
    const bool classic = options.Format == TOutputFormat::Classic;
    // A linked style sheet carries the rules instead.
    const std::string_view rules = options.StylesheetHref.empty() ? std::string_view(plan.Rules) : std::string_view();
    if (options.Fragment) {
        if (!options.StylesheetHref.empty())
            AppendLink(out, options.StylesheetHref);
        if (!rules.empty())
            out.append("<style>\n").append(rules).append("</style>\n");
    } else if (classic) {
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
    } else {
        out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"";
        out += utf8 ? "utf-8" : "windows-1252";
        out += "\">\n<title>";
        out += c.Title();
        out += "</title>\n<meta name=\"generator\" content=\"TessivoHTML by ";
        out += AuthorCredit;
        out += "\">\n";
        if (!options.StylesheetHref.empty())
            AppendLink(out, options.StylesheetHref);
        if (!rules.empty())
            out.append("<style>\n").append(rules).append("</style>\n");
        out += c.AddHeader();
        out += "</head>\n<body";
        out += plan.BodyAttributes;
        out += ">\n";
        out += c.AddBodyStart();
    }
    out += classic ? std::string_view("<PRE>") : std::string_view(plan.ListingStart);
    // A browser drops a line feed right after the start tag; this one is the
    // one dropped. Parsers drop NUL bytes too, which the classic page keeps:
    // there the first byte a parser keeps decides.
    const std::string& plain = c.Plain();
    const std::size_t first = classic ? plain.find_first_not_of('\0') : 0;
    if (first < plain.size() && (plain[first] == '\n' || plain[first] == '\r'))
        out += '\n';
}

void AppendDocumentEnd(std::string& out, const TTessivoHTML& c, const TOutputOptions& options)
{
    const bool classic = options.Format == TOutputFormat::Classic;
    out += classic ? "</PRE>" : "</pre>";
    if (options.Fragment)
        return;
    out += c.AddBodyEnd();
    out += classic ? "</BODY>\r\n</HTML>" : "\n</body>\n</html>\n";
}

}  // namespace

std::string_view FormatName(TOutputFormat format)
{
    switch (format) {
    case TOutputFormat::Classic: return "classic";
    case TOutputFormat::Inline: return "inline";
    case TOutputFormat::Css: return "css";
    }
    return {};
}

std::optional<TOutputFormat> FormatByName(std::string_view name)
{
    for (TOutputFormat format : {TOutputFormat::Classic, TOutputFormat::Inline, TOutputFormat::Css})
        if (FormatName(format) == name)
            return format;
    return std::nullopt;
}

std::string ColorToHTML(TColor color)
{
    for (const TStandardColor& standard : StandardColors)
        if (standard.color == color)
            return std::string(standard.name);
    return HexColor(color, "0123456789ABCDEF");
}

void TTessivoHTML::ReportProgress(int percent)
{
    if (FOnProgress)
        FOnProgress(*this, percent);
}

bool TTessivoHTML::Convert()
{
    return Run(nullptr);
}

bool TTessivoHTML::Convert(TOutputSink& sink)
{
    return Run(&sink);
}

bool TTessivoHTML::Run(TOutputSink* sink)
{
    if (FRunning)
        throw TessivoError("A conversion is already running");
    CheckOutputOptions(FOutputOptions);
    if (ContainsHTMLTag(FPlain))
        throw TessivoError(std::string(HTMLSourceRefusal));

    FStopRequested = false;
    FElements[ekWhitespace].Styles = 0;
    // Edits made while the run lets other code in (the progress handler) must
    // not change the tags half-way: the run keeps its own copies.
    const TElementTable table = FElements;
    const TOutputOptions options = FOutputOptions;
    const bool classic = options.Format == TOutputFormat::Classic;
    const std::size_t len = FPlain.size();
    // A batch converts thousands of sources with one table and one set of options.
    if (!FPlan || !FPlan->BuiltFrom(table, options))
        FPlan = std::make_unique<TRunPlan>(table, options);
    const TRunPlan& plan = *FPlan;

    // Untouched reserved pages cost no memory; growing past the estimate would
    // copy the whole document once, so the estimate is generous. A buffer left
    // over from a much larger earlier run is given back first. A run into a
    // sink only needs room for one piece.
    const std::size_t perByte = classic ? 3 : options.Format == TOutputFormat::Css ? 4 : 6;
    const std::size_t listing = sink ? std::min(len * perByte, SinkPiece + (128u << 10))
                                     : len * perByte + (options.LineNumbers || !options.HighlightLines.empty() ? len : 0);
    const std::size_t estimate =
        listing + FTitle.size() + FAddHeader.size() + FAddBodyStart.size() + FAddBodyEnd.size() + 8192;
    if (FOutput.capacity() > 2 * estimate + (1u << 20))
        std::string().swap(FOutput);
    FOutput.clear();
    if (FOutput.capacity() < estimate)
        FOutput.reserve(estimate);

    const bool utf8 = !classic && PageIsUtf8(*this);
    AppendDocumentStart(FOutput, *this, table, options, plan, utf8);

    // Clears the running state on every way out, a throwing progress handler
    // or sink included. A sink's document is never kept.
    struct RunGuard {
        TTessivoHTML& converter;
        bool toSink;
        ~RunGuard()
        {
            converter.FRunning = false;
            if (toSink)
                converter.FOutput.clear();
        }
    } guard{*this, sink != nullptr};
    FRunning = true;
    ReportProgress(1);
    // A writer writes into FOutput ahead of its length and cuts it back to
    // what was written when it goes, at the end of its scan(...) statement.
    const auto scan = [this](auto&& writer) {
        ScanSource(*this, writer);
        writer.Finish();
    };
    if (classic) {
        scan(TClassicWriter(FOutput, *plan.Classic, FPlain, sink));
    } else {
        if (options.LineNumbers || !options.HighlightLines.empty())
            scan(THtml5Writer<true>(FOutput, *plan.Html5, FPlain, utf8, sink));
        else
            scan(THtml5Writer<false>(FOutput, *plan.Html5, FPlain, utf8, sink));
    }

    if (FStopRequested) {
        FOutput.clear();
        ReportProgress(0);
        return false;
    }
    AppendDocumentEnd(FOutput, *this, options);
    if (sink) {
        sink->Write(FOutput);
        FOutput.clear();
    }
    ReportProgress(100);
    return true;
}
