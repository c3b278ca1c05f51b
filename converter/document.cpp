// The frame of a run: the check of the output options, refusal of HTML
// sources, the writer of the format between its document's start and end,
// progress at start and end, and stop handling.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "bytescan.h"
#include "runplan.h"
#include "scanner.h"
#include "tokenwriter.h"

namespace {


// Throws at the first option the chosen format cannot honour. Run calls it before it changes any
// state, so a refused run leaves the running flag and the last output as they were.
void CheckOutputOptions(const TOutputOptions& options)
{
    const std::string format(FormatName(options.Format));
    const bool html5 = options.Format == TOutputFormat::Inline || options.Format == TOutputFormat::Css;
    if (!html5 && options.LineNumbers)
        throw TessivoError("Line numbers need the inline or css format, not " + format);
    if (!html5 && !options.HighlightLines.empty())
        throw TessivoError("Highlighted lines need the inline or css format, not " + format);
    if (options.Format == TOutputFormat::Tokens && options.Fragment)
        throw TessivoError("A fragment needs a page format, not tokens");
    // A single line is a pair of equal numbers: 7-7 passes, 0-4 and 5-3 are refused.
    for (const auto& [first, last] : options.HighlightLines)
        if (first < 1 || last < first)
            throw TessivoError("Highlighted lines " + std::to_string(first) + "-" + std::to_string(last) +
                               " are not a range of line numbers from 1 up");
    const bool css = options.Format == TOutputFormat::Css;
    if (!css && !options.StylesheetHref.empty())
        throw TessivoError("A style sheet needs the css format, not " + format);
    if (!css && options.DarkScheme)
        throw TessivoError("A dark scheme needs the css format, not " + format);
    if (!options.Font.empty() && !html5)
        throw TessivoError("A font needs the inline or css format, not " + format);
    // Parsed here just to refuse bad text early; the resulting font is dropped.
    if (!options.Font.empty() && !ListingFontOf(options.Font))
        throw TessivoError(std::string(1, '"').append(options.Font).append(
            "\" is no font families and size such as \"DejaVu Sans Mono 10pt\""));
}

}  // namespace

// Judges by the very start: after a byte order mark and blanks there must be an html tag or an
// html doctype. A source that holds such a tag further down, in a string constant say, is not
// taken for a page.
bool IsHTMLDocument(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Whether text starts with word (lower case), ASCII case ignored.
    const auto opens = [&](std::string_view word) {
        return text.size() >= word.size() &&
               std::equal(word.begin(), word.end(), text.begin(), [&](char w, char t) { return w == lower(t); });
    };
    // The word must stop here, so that a longer tag name beginning with the same letters does not
    // match. The end of the text is tested first, which keeps text[at] within bounds.
    const auto ends = [&](std::size_t at) { return at == text.size() || blank(text[at]) || text[at] == '>' || text[at] == '/'; };
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    if (opens("<html"))
        return ends(5);
    // The doctype word is 9 characters long and opens() has ensured that many, so a size of 9
    // means nothing follows and text[9] must not be read.
    if (!opens("<!doctype") || text.size() == 9 || !blank(text[9]))
        return false;
    // The lambdas hold text by reference, so opens() and ends() below count from the new start:
    // for a usual doctype "html>" is left and ends(4) sees the '>'.
    text.remove_prefix(9);
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    return opens("html") && ends(4);
}

// The names must stay lower case, because the lookup by name folds just the text it is given.
std::string_view FormatName(TOutputFormat format)
{
    switch (format) {
    case TOutputFormat::Classic: return "classic";
    case TOutputFormat::Inline: return "inline";
    case TOutputFormat::Css: return "css";
    case TOutputFormat::Tokens: return "tokens";
    }
    // Reached for a value that is none of the cases. Without a default, a compiler that checks
    // enum switches can report a format added without a name.
    return {};
}

std::string_view ReadingName(TReading reading)
{
    // A third reading would be named modern here but scanned as classic by Run and Tokens, which
    // test for Modern; adding one means changing all three.
    return reading == TReading::Classic ? "classic" : "modern";
}

namespace {

// Folds name alone, so lower must already be lower case. The sizes are compared first because
// std::equal reads as many characters from lower as name has.
bool SameIgnoringCase(std::string_view name, std::string_view lower)
{
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return name.size() == lower.size() &&
           std::equal(name.begin(), name.end(), lower.begin(), [&](char a, char b) { return fold(a) == b; });
}

// Compares whole names, so "CSS" finds css but "cs" finds nothing.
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

// Searches OutputFormats: a format missing from that array cannot be chosen by name, even if
// FormatName knows it.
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

// Turns "3,7-9" into the pairs 3-3 and 7-9, in the order written and without merging. The first
// bad item ends the reading with nothing, and fault, which may be null, then says why; on success
// fault is not touched.
std::optional<std::vector<std::pair<int, int>>> LineRangesOf(std::string_view text, TLineListFault* fault)
{
    using Kind = TLineListFault::TKind;
    const auto refuse = [fault](Kind kind, std::string_view item) {
        if (fault)
            *fault = {kind, std::string(item)};
        return std::nullopt;
    };
    std::vector<std::pair<int, int>> ranges;
    // The loop ends at an item with no comma after it, so empty text and the end of "3," each
    // still yield an empty item, which is refused as no number.
    for (std::size_t from = 0;;) {
        const std::size_t comma = text.find(',', from);
        const std::string_view item = text.substr(from, comma == std::string_view::npos ? text.npos : comma - from);
        const std::size_t dash = item.find('-');
        int bounds[2] = {0, 0};
        // Without a dash the whole item serves as both bounds. The split is at the first dash:
        // "1-2-3" gives "1" and "2-3", and the second is refused because its digits stop early.
        const std::string_view parts[2] = {item.substr(0, dash),
                                           dash == std::string_view::npos ? item : item.substr(dash + 1)};
        for (int i = 0; i < 2; ++i) {
            const std::string_view digits = parts[i];
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bounds[i]);
            // The whole part must be consumed, and a number too large for int is refused here too,
            // since from_chars reports it as an error. The empty test comes before digits[0] is
            // read.
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || digits[0] == '+')
                return refuse(Kind::NotANumber, digits);
            // Besides 0 this catches a negative second bound: "1--2" splits into "1" and "-2".
            if (bounds[i] < 1)
                return refuse(Kind::BelowOne, digits);
        }
        if (bounds[1] < bounds[0])
            return refuse(Kind::Backwards, item);
        ranges.emplace_back(bounds[0], bounds[1]);
        if (comma == std::string_view::npos)
            return ranges;
        from = comma + 1;
    }
}

namespace {

// Trims spaces but not tabs; a tab left in a family name is refused by IsFamilyName.
std::string_view TrimmedBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// "10pt", "12.5px", "1.2em", "90%": a size CSS takes as it is.
bool IsFontSize(std::string_view word)
{
    // The first unit that matches decides, so rem must stand before em: "2rem" also ends with
    // "em", which would leave "2r" as the number.
    static constexpr std::string_view Units[] = {"pt", "px", "rem", "em", "%"};
    for (std::string_view unit : Units) {
        if (!word.ends_with(unit))
            continue;
        const std::string_view number = word.substr(0, word.size() - unit.size());
        const std::size_t dot = number.find('.');
        // At most one dot, and not at either end. Without a dot, dot + 1 wraps round to 0 and the
        // second search again finds none.
        const bool digits = !number.empty() && number.find_first_not_of("0123456789.") == std::string_view::npos &&
                            number.find('.', dot + 1) == std::string_view::npos && number.front() != '.' &&
                            number.back() != '.';
        // Some digit must be other than 0, so "0pt" and "0.0em" fail, and the number may have six
        // characters at most, the dot included.
        return digits && number.find_first_not_of("0.") != std::string_view::npos && number.size() <= 6;
    }
    return false;
}

// Quotes, backslashes, semicolons and angle brackets are not in the list; ListingFontOf relies on
// that when it puts the name between single quotes. Bytes from 0x80 up let UTF-8 names through
// undecoded.
bool IsFamilyName(std::string_view name)
{
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool allowed = byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == ' ' || c == '-' || c == '_' || c == '.';
        if (!allowed)
            return false;
    }
    // Starting with a letter, it is never a size gone wrong ("0pt", ".5pt").
    const auto first = name.empty() ? 0 : static_cast<unsigned char>(name.front());
    // An empty name gives 0, which lies in none of the ranges, so an empty item between two commas
    // is refused.
    return first >= 0x80 || (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
}

}  // namespace

// Splits off a trailing size, then rebuilds the family list: "DejaVu Sans Mono, monospace 10pt"
// gives the size 10pt and the family 'DejaVu Sans Mono',monospace. Either part may be missing, but
// not both.
std::optional<TListingFont> ListingFontOf(std::string_view text)
{
    static constexpr std::string_view Generic[] = {"serif",   "sans-serif", "monospace", "cursive",      "fantasy",
                                                   "system-ui", "ui-monospace", "ui-serif", "ui-sans-serif", "math"};
    text = TrimmedBlanks(text);
    TListingFont font;
    const std::size_t lastBlank = text.rfind(' ');
    const std::string_view last = lastBlank == std::string_view::npos ? text : text.substr(lastBlank + 1);
    // A last word that is no size stays part of the last family name. When the size is the whole
    // text, nothing remains and the loop below is skipped.
    if (IsFontSize(last)) {
        font.Size = last;
        text = TrimmedBlanks(text.substr(0, lastBlank == std::string_view::npos ? 0 : lastBlank));
    }
    // text does not change inside the loop, which ends at the last item. "Arial, 10pt" is refused:
    // without its size it ends in a comma, and so in an empty name.
    for (std::size_t from = 0; !text.empty();) {
        const std::size_t comma = text.find(',', from);
        const std::string_view name =
            TrimmedBlanks(text.substr(from, comma == std::string_view::npos ? text.npos : comma - from));
        if (!IsFamilyName(name))
            return std::nullopt;
        if (!font.Family.empty())
            font.Family += ',';
        // Quoted, so that a name of several words is one name; its letters
        // leave the quotes no way out.
        const bool generic = std::find(std::begin(Generic), std::end(Generic), name) != std::end(Generic);
        // The generic families are CSS keywords and must stay bare; in quotes they would name a
        // font called that.
        if (generic)
            font.Family.append(name);
        else
            font.Family.append(1, '\'').append(name).append(1, '\'');
        if (comma == std::string_view::npos)
            break;
        from = comma + 1;
    }
    if (font.Family.empty() && font.Size.empty())
        return std::nullopt;
    return font;
}

// The empty test is needed because all_of is true for no characters.
bool IsIdPrefix(std::string_view text)
{
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.' || c == ':';
    };
    return !text.empty() && std::all_of(text.begin(), text.end(), allowed);
}

// The handler runs in the middle of the conversion and gets the converter itself, so it may edit
// settings, ask for a stop or throw; Run is arranged to bear each of these.
void TTessivoHTML::ReportProgress(int percent)
{
    if (onProgress_)
        onProgress_(*this, percent);
}

bool TTessivoHTML::Convert()
{
    return Run(nullptr);
}

// The document leaves through the sink, and output_ is empty afterwards; the overload without a
// sink leaves it in output_.
bool TTessivoHTML::Convert(TOutputSink& sink)
{
    return Run(&sink);
}

// Scans with the chosen reading but builds no page, so neither the output options nor an HTML
// source are checked. It shares the running flag with Run, so neither can start inside the other.
std::vector<TToken> TTessivoHTML::Tokens()
{
    if (running_)
        throw TessivoError("A conversion is already running");
    std::vector<TToken> tokens;
    // A guess of one token to four bytes; the vector grows if there are more.
    tokens.reserve(plain_.size() / 4);
    // The scan reports to a handler and stops on request: neither here.
    struct Quiet {
        TTessivoHTML& converter;
        TParseProgressEvent handler;
        ~Quiet()
        {
            // Puts the handler back even when the scan throws.
            converter.onProgress_ = std::move(handler);
            converter.running_ = false;
        }
    } quiet{*this, std::move(onProgress_)};
    // A moved-from std::function may still hold something, so it is emptied explicitly.
    onProgress_ = nullptr;
    stopRequested_ = false;
    running_ = true;
    TTokenList list(plain_, tokens);
    if (outputOptions_.Reading == TReading::Modern)
        ScanModern(*this, list);
    else
        ScanClassic(*this, list);
    return tokens;
}

namespace {

// Room for a run's document of a source of length bytes, with texts bytes of
// page texts. Untouched reserved pages cost no memory; growing past the
// estimate would copy the whole document once, so the estimate is generous.
// A buffer left over from a much larger earlier run is given back first. A
// run into a sink only needs room for one piece.
void ReserveOutput(std::string& output, std::size_t length, const TOutputOptions& options, bool toSink,
                   std::size_t texts)
{
    const TOutputFormat format = options.Format;
    // Output bytes reckoned for one source byte; 6 serves both Inline and Tokens.
    const std::size_t perByte = format == TOutputFormat::Classic ? 3 : format == TOutputFormat::Css ? 4 : 6;
    const std::size_t listing =
        toSink ? std::min(length * perByte, TTessivoHTML::SinkPiece + (128u << 10))
               : length * perByte + (options.LineNumbers || !options.HighlightLines.empty() ? length : 0);
    const std::size_t estimate = listing + texts + 8192;
    // Swapping with a temporary frees the memory, which clear() would keep. For 100000 bytes as
    // css, without sink, numbering or page texts, the estimate is 408192, and a buffer above
    // 1864960 bytes is let go.
    if (output.capacity() > 2 * estimate + (1u << 20))
        std::string().swap(output);
    output.clear();
    if (output.capacity() < estimate)
        output.reserve(estimate);
}

}  // namespace

// Gives true for a finished document and false for a stopped one; refusals are thrown before the
// old output is cleared.
bool TTessivoHTML::Run(TOutputSink* sink)
{
    // Guards against a progress handler or sink that starts a conversion on the same object, which
    // would clear the output_ still being written.
    if (running_)
        throw TessivoError("A conversion is already running");
    CheckOutputOptions(outputOptions_);
    if (IsHTMLDocument(plain_))
        throw TessivoError(TessivoError::Code::HTMLSource, std::string(HTMLSourceRefusal));

    // Reset before the first progress report, so that a stop asked for by that report's handler
    // counts, while one left from an earlier run does not.
    stopRequested_ = false;
    // Must come before the copy below, so that the copy, and the plan compared with it, see
    // whitespace without styles. The change stays in the object's own table.
    elements_[ekWhitespace].Styles = 0;
    // Edits made while the run lets other code in (the progress handler) must
    // not change the tags half-way: the run keeps its own copies.
    const TElementTable table = elements_;
    const TOutputOptions options = outputOptions_;
    const TOutputFormat format = options.Format;
    const std::size_t len = plain_.size();
    // A batch converts thousands of sources with one table and one set of options.
    if (!plan_ || !plan_->BuiltFrom(table, options))
        plan_ = std::make_unique<TRunPlan>(table, options);
    const TRunPlan& plan = *plan_;

    ReserveOutput(output_, len, options, sink != nullptr,
                  title_.size() + addHeader_.size() + addBodyStart_.size() + addBodyEnd_.size());

    const bool html5 = format == TOutputFormat::Inline || format == TOutputFormat::Css;
    // Decided once and handed to both the page start and the writer, so that the two agree on the
    // charset.
    const bool utf8 = html5 && PageCharset(*this) == TPageCharset::Utf8;
    if (format == TOutputFormat::Classic)
        AppendClassicStart(output_, *this, table, options);
    else if (html5)
        AppendHtml5Start(output_, *this, options, *plan.Html5, utf8);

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
    // Set before the first report, since its handler could already try to start another run.
    running_ = true;
    ReportProgress(1);
    // A writer writes into output_ ahead of its length and cuts it back to
    // what was written when it goes, at the end of its scan(...) statement.
    const bool modern = options.Reading == TReading::Modern;
    // Null tells the writer to mark nothing.
    const std::vector<TTextRange>* inactive = options.MarkInactive ? &inactiveCode_ : nullptr;
    const auto scan = [this, modern](auto&& writer) {
        if (modern)
            ScanModern(*this, writer);
        else
            ScanClassic(*this, writer);
        // Also runs after a stop has cut the scan short; the stop is looked at once the writer is
        // gone.
        writer.Finish();
    };
    if (format == TOutputFormat::Classic)
        scan(TClassicWriter(output_, *plan.Classic, plain_, sink));
    else if (format == TOutputFormat::Tokens)
        scan(TTokenWriter(output_, plain_, sink));
    else if (options.LineNumbers || !options.HighlightLines.empty())
        scan(THtml5Writer<true>(output_, *plan.Html5, plain_, utf8, sink, &tokenLinks_, inactive));
    else
        scan(THtml5Writer<false>(output_, *plan.Html5, plain_, utf8, sink, &tokenLinks_, inactive));

    // With a sink, pieces may already have gone out by now; false tells the caller that they are
    // no whole document.
    if (stopRequested_) {
        output_.clear();
        ReportProgress(0);
        return false;
    }
    if (format == TOutputFormat::Classic)
        AppendClassicEnd(output_, *this, options);
    else if (html5)
        AppendHtml5End(output_, *this, options);
    // Whatever the writer has not yet passed on goes out here together with the page end.
    if (sink) {
        sink->Write(output_);
        output_.clear();
    }
    // The run still counts as running, so this handler cannot start the next one, and a stop it
    // asks for no longer changes the result.
    ReportProgress(100);
    return true;
}
