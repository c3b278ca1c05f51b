// The conversion engine: Object Pascal source in, one highlighted HTML page out.
//
// Plain C++ with no toolkit dependency. Texts are byte strings: NUL bytes and
// bytes 128..255 pass through unchanged, nothing is re-encoded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fileio.h"

// The eight highlight elements. The ordinals are fixed: they index the element
// table, the editor's list, the scheme tables and the stored records.
enum TElementKind : std::uint8_t {
    ekWhitespace = 0,
    ekComment = 1,
    ekReservedWord = 2,
    ekIdentifier = 3,
    ekSymbol = 4,
    ekString = 5,
    ekNumber = 6,
    ekAssembler = 7,
};
inline constexpr int ElementKindCount = 8;

// Text attributes, combined in one byte (TElementStyles); the high four bits are always zero.
enum TElementStyle : std::uint8_t {
    esBold = 1,
    esItalic = 2,
    esUnderline = 4,
    esStrikeOut = 8,
};
using TElementStyles = std::uint8_t;
inline constexpr TElementStyles AllElementStyles = esBold | esItalic | esUnderline | esStrikeOut;

// A colour laid out $00BBGGRR. Values with the top byte set are system colours;
// only a hand-edited setting can bring one in.
using TColor = std::int32_t;

// How one element is shown. UseDefaultColor: the element is written in the
// page's text colour (the Identifier colour) whatever Color holds.
struct TElement {
    TColor Color = 0;
    bool UseDefaultColor = false;
    TElementStyles Styles = 0;

    bool operator==(const TElement&) const = default;
};
using TElementTable = std::array<TElement, ElementKindCount>;

// The kind of document Convert writes.
enum class TOutputFormat : std::uint8_t {
    Classic,  // the HTML 3.2 page with FONT/B/I/U/STRIKE tags
    Inline,   // HTML5, every span with a style attribute
    Css,      // HTML5, spans with class names and the rules in a style sheet
};
// "classic", "inline", "css".
std::string_view FormatName(TOutputFormat format);
// The format of that (exact, lower-case) name, or nothing.
std::optional<TOutputFormat> FormatByName(std::string_view name);

struct TOutputOptions {
    TOutputFormat Format = TOutputFormat::Classic;
    // Only the listing: classic "<PRE>...</PRE>", HTML5 the <pre> and the rules it needs.
    bool Fragment = false;
    // HTML5 only: every line an element with id="L<n>" and a number in a gutter.
    bool LineNumbers = false;
    // HTML5 only: inclusive 1-based line ranges shown with a marked background.
    std::vector<std::pair<int, int>> HighlightLines;
    // Css only: link this style sheet instead of writing the rules into the page.
    std::string StylesheetHref;
    // Css only: a second table whose rules apply under prefers-color-scheme: dark.
    std::optional<TElementTable> DarkScheme;

    bool operator==(const TOutputOptions&) const = default;
};

// The engine's own refusals (an HTML source, a change during a run, output
// options that do not go together); file errors are fileio::FileError.
class TessivoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Takes a document in pieces, in order, as a run writes it (Convert(sink)).
class TOutputSink {
public:
    virtual ~TOutputSink() = default;
    // The next bytes of the document. May throw: the run then ends there and
    // the exception is passed on.
    virtual void Write(std::string_view bytes) = 0;
};

struct TRunPlan;

class TTessivoHTML {
public:
    // Progress during Convert: 1 at the start, then each whole percentage from
    // 2 to 99 once, as the scan reaches that share of Plain (inside a long
    // token too), then 100 on completion or 0 after a stop.
    using TParseProgressEvent = std::function<void(TTessivoHTML& sender, int percent)>;

    TTessivoHTML();
    ~TTessivoHTML();
    TTessivoHTML(const TTessivoHTML&) = delete;
    TTessivoHTML& operator=(const TTessivoHTML&) = delete;

    const TElementTable& Elements() const { return FElements; }
    // Stores every entry exactly as given (no flag clearing).
    void SetElements(const TElementTable& table);

    TColor ElementColor(TElementKind kind) const { return FElements[kind].Color; }
    // Stores the colour; a colour different from the stored one also clears the
    // element's use-default flag. Restore a whole entry colour first, flag after.
    void SetElementColor(TElementKind kind, TColor value);
    bool UseDefaultColor(TElementKind kind) const { return FElements[kind].UseDefaultColor; }
    void SetUseDefaultColor(TElementKind kind, bool value) { FElements[kind].UseDefaultColor = value; }
    TElementStyles ElementStyle(TElementKind kind) const { return FElements[kind].Styles; }
    void SetElementStyle(TElementKind kind, TElementStyles value) { FElements[kind].Styles = value & AllElementStyles; }

    // Page texts, written verbatim into the document.
    const std::string& Title() const { return FTitle; }
    void SetTitle(std::string value) { FTitle = std::move(value); }
    const std::string& AddHeader() const { return FAddHeader; }
    void SetAddHeader(std::string value) { FAddHeader = std::move(value); }
    const std::string& AddBodyStart() const { return FAddBodyStart; }
    void SetAddBodyStart(std::string value) { FAddBodyStart = std::move(value); }
    const std::string& AddBodyEnd() const { return FAddBodyEnd; }
    void SetAddBodyEnd(std::string value) { FAddBodyEnd = std::move(value); }

    // The kind of document the next Convert writes; checked by Convert.
    const TOutputOptions& OutputOptions() const { return FOutputOptions; }
    void SetOutputOptions(TOutputOptions options) { FOutputOptions = std::move(options); }

    // The source text. It cannot change while a conversion runs (throws).
    const std::string& Plain() const { return FPlain; }
    void SetPlain(std::string value);

    // The document of the last completed run; empty after a stopped run or
    // a run into a sink.
    const std::string& HTML() const { return FOutput; }

    const TParseProgressEvent& OnProgress() const { return FOnProgress; }
    void SetOnProgress(TParseProgressEvent handler) { FOnProgress = std::move(handler); }

    // Replaces Plain with the file's bytes; on failure Plain is left as it was.
    // Throws fileio::FileError, also for a file of more than limit bytes.
    void LoadFromFile(const std::string& fileName, std::uint64_t limit = fileio::DefaultReadLimit);
    // Writes the document to the file atomically (fileio::SaveFile); on failure
    // the old file is untouched. Throws fileio::FileError.
    void SaveToFile(const std::string& fileName, fileio::Durability durability = fileio::Durability::Durable) const;

    // Asks a running conversion to end. Called from the progress handler, the
    // scan ends as the report returns, in the middle of a token if need be.
    void Stop() { FStopRequested = true; }
    bool StopRequested() const { return FStopRequested; }

    // Converts Plain into HTML. Returns false when stopped (HTML is then empty).
    // Throws TessivoError, leaving everything as it was, for output options that
    // do not go together (line numbers with classic, a style sheet without css...)
    // and ("Source stream is already in HTML format") for a source holding
    // "<html>" or "<HTML>". The run works on a copy of the element table taken
    // at its start: edits made meanwhile apply to the next run.
    bool Convert();
    // Converts as Convert() does, but hands the document to sink in pieces of
    // about SinkPiece bytes while it is written, instead of keeping it whole:
    // a big page needs little memory and can be saved during the run. HTML()
    // stays empty. Nothing reaches sink before Convert()'s refusals are past.
    // Returns false when stopped: sink then has only the start of a document.
    bool Convert(TOutputSink& sink);
    static constexpr std::size_t SinkPiece = 256 * 1024;
    // True while Convert runs (the progress handler may let other code in).
    bool Running() const { return FRunning; }

private:
    template <class Writer>
    friend void ScanSource(TTessivoHTML& converter, Writer& writer);

    void ReportProgress(int percent);
    bool Run(TOutputSink* sink);

    TElementTable FElements{};
    std::string FTitle;
    std::string FAddHeader;
    std::string FAddBodyStart;
    std::string FAddBodyEnd;
    TOutputOptions FOutputOptions;
    TParseProgressEvent FOnProgress;
    std::string FPlain;
    std::string FOutput;
    bool FStopRequested = false;
    bool FRunning = false;
    // Kept from run to run: rebuilt only for a table or options that differ
    // from the ones it was built from.
    std::unique_ptr<TRunPlan> FPlan;
};

// The sixteen standard colours with their names, in the platform palette's
// order (row by row, as the editor's colour grid shows them).
struct TStandardColor {
    TColor color;
    std::string_view name;
};
inline constexpr std::array<TStandardColor, 16> StandardColors = {{
    {0x000000, "Black"}, {0x000080, "Maroon"}, {0x008000, "Green"},  {0x008080, "Olive"},
    {0x800000, "Navy"},  {0x800080, "Purple"}, {0x808000, "Teal"},   {0x808080, "Gray"},
    {0xC0C0C0, "Silver"}, {0x0000FF, "Red"},   {0x00FF00, "Lime"},   {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},  {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Aqua"},  {0xFFFFFF, "White"},
}};

// The text written after COLOR=, TEXT= and BGCOLOR=: the sixteen standard
// colours by name ("Navy"), every other colour as "#RRGGBB" of its low 24 bits.
std::string ColorToHTML(TColor color);

// The css format's rules for a table, and for a dark table under
// prefers-color-scheme: dark when given: the text of a --stylesheet file.
std::string StyleSheetText(const TElementTable& table, const TElementTable* dark = nullptr);

// The credit in the page's GENERATOR line.
inline constexpr std::string_view AuthorCredit = "Mirtavel (tessivohtml@mirtavel.example)";
inline constexpr std::string_view HTMLSourceRefusal = "Source stream is already in HTML format";
