// The frame of a run: the check of the output options, refusal of HTML
// sources, the writer of the format between its document's start and end,
// progress at start and end, and stop handling.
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

std::string_view ReadingName(TReading reading)
{
    return reading == TReading::Classic ? "classic" : "modern";
}

namespace {

bool SameIgnoringCase(std::string_view name, std::string_view lower)
{
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return name.size() == lower.size() &&
           std::equal(name.begin(), name.end(), lower.begin(), [&](char a, char b) { return fold(a) == b; });
}

template <class T, std::size_t N>
std::optional<T> ByName(const std::array<T, N>& values, std::string_view (*nameOf)(T), std::string_view name)
{
    for (T value : values)
        if (SameIgnoringCase(name, nameOf(value)))
            return value;
    return std::nullopt;
}

template <class T, std::size_t N>
std::string NameList(const std::array<T, N>& values, std::string_view (*nameOf)(T))
{
    std::string list;
    for (T value : values) {
        if (!list.empty())
            list += ", ";
        list += nameOf(value);
    }
    return list;
}

}  // namespace

std::optional<TOutputFormat> FormatByName(std::string_view name)
{
    return ByName(OutputFormats, &FormatName, name);
}

std::string FormatNameList()
{
    return NameList(OutputFormats, &FormatName);
}

std::optional<TReading> ReadingByName(std::string_view name)
{
    return ByName(Readings, &ReadingName, name);
}

std::string ReadingNameList()
{
    return NameList(Readings, &ReadingName);
}

void TTessivoHTML::ReportProgress(int percent)
{
    if (onProgress_)
        onProgress_(*this, percent);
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
    if (running_)
        throw TessivoError("A conversion is already running");
    CheckOutputOptions(outputOptions_);
    if (ContainsHTMLTag(plain_))
        throw TessivoError(std::string(HTMLSourceRefusal));

    stopRequested_ = false;
    elements_[ekWhitespace].Styles = 0;
    // Edits made while the run lets other code in (the progress handler) must
    // not change the tags half-way: the run keeps its own copies.
    const TElementTable table = elements_;
    const TOutputOptions options = outputOptions_;
    const bool classic = options.Format == TOutputFormat::Classic;
    const std::size_t len = plain_.size();
    // A batch converts thousands of sources with one table and one set of options.
    if (!plan_ || !plan_->BuiltFrom(table, options))
        plan_ = std::make_unique<TRunPlan>(table, options);
    const TRunPlan& plan = *plan_;

    // Untouched reserved pages cost no memory; growing past the estimate would
    // copy the whole document once, so the estimate is generous. A buffer left
    // over from a much larger earlier run is given back first. A run into a
    // sink only needs room for one piece.
    const std::size_t perByte = classic ? 3 : options.Format == TOutputFormat::Css ? 4 : 6;
    const std::size_t listing = sink ? std::min(len * perByte, SinkPiece + (128u << 10))
                                     : len * perByte + (options.LineNumbers || !options.HighlightLines.empty() ? len : 0);
    const std::size_t estimate =
        listing + title_.size() + addHeader_.size() + addBodyStart_.size() + addBodyEnd_.size() + 8192;
    if (output_.capacity() > 2 * estimate + (1u << 20))
        std::string().swap(output_);
    output_.clear();
    if (output_.capacity() < estimate)
        output_.reserve(estimate);

    if (classic)
        AppendClassicStart(output_, *this, table, options);
    else
        AppendHtml5Start(output_, *this, options, *plan.Html5);

    // Clears the running state on every way out, a throwing progress handler
    // or sink included. A sink's document is never kept.
    struct RunGuard {
        TTessivoHTML& converter;
        bool toSink;
        ~RunGuard()
        {
            converter.running_ = false;
            if (toSink)
                converter.output_.clear();
        }
    } guard{*this, sink != nullptr};
    running_ = true;
    ReportProgress(1);
    // A writer writes into output_ ahead of its length and cuts it back to
    // what was written when it goes, at the end of its scan(...) statement.
    const auto scan = [this](auto&& writer) {
        ScanSource(*this, writer);
        writer.Finish();
    };
    if (classic) {
        scan(TClassicWriter(output_, *plan.Classic, plain_, sink));
    } else {
        if (options.LineNumbers || !options.HighlightLines.empty())
            scan(THtml5Writer<true>(output_, *plan.Html5, plain_, sink));
        else
            scan(THtml5Writer<false>(output_, *plan.Html5, plain_, sink));
    }

    if (stopRequested_) {
        output_.clear();
        ReportProgress(0);
        return false;
    }
    if (classic)
        AppendClassicEnd(output_, *this, options);
    else
        AppendHtml5End(output_, *this, options);
    if (sink) {
        sink->Write(output_);
        output_.clear();
    }
    ReportProgress(100);
    return true;
}
