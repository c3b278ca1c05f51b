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

// The nine highlight elements. The ordinals are fixed: they index the element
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
    ekDirective = 8,  // a compiler directive: {$...} or (*$...*)
};
inline constexpr int ElementKindCount = 9;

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

// How the source is read: which bytes form a token, and of which element.
enum class TReading : std::uint8_t {
    // As Free Pascal 3.2 and Delphi 12 read it: comments wherever they start,
    // directives, asm blocks, modern literals, directive words reserved only
    // where they act as directives.
    Modern,
    // The original plain rules, byte for byte: no directives, no asm blocks,
    // every word of the old table reserved everywhere.
    Classic,
};
inline constexpr std::array<TReading, 2> Readings = {TReading::Modern, TReading::Classic};
// "modern", "classic".
std::string_view ReadingName(TReading reading);
// The reading of that name, ASCII case ignored, or nothing.
std::optional<TReading> ReadingByName(std::string_view name);
// "modern, classic": the names for a message.
std::string ReadingNameList();

// A set of element kinds, bit k for kind k.
using TKindSet = std::uint16_t;
// The kinds a reading gives tokens: the classic one never gives Assembler or
// Directive.
constexpr TKindSet KindsOf(TReading reading)
{
    constexpr TKindSet all = (1u << ElementKindCount) - 1;
    return reading == TReading::Classic ? TKindSet(all & ~(1u << ekAssembler) & ~(1u << ekDirective)) : all;
}

// The kind of document Convert writes.
enum class TOutputFormat : std::uint8_t {
    Classic,  // the HTML 3.2 page with FONT/B/I/U/STRIKE tags
    Inline,   // HTML5, every span with a style attribute
    Css,      // HTML5, spans with class names and the rules in a style sheet
    // No page: one line per token, "kind TAB offset TAB length LF" (offset
    // and length in bytes; kind: whitespace, comment, reserved, identifier,
    // symbol, string, number, assembler, directive). The tokens cover the
    // source exactly, in order; the page texts and the scheme play no part.
    Tokens,
};
// Every format, in the order of TOutputFormat.
inline constexpr std::array<TOutputFormat, 4> OutputFormats = {TOutputFormat::Classic, TOutputFormat::Inline,
                                                               TOutputFormat::Css, TOutputFormat::Tokens};
// "classic", "inline", "css", "tokens".
std::string_view FormatName(TOutputFormat format);
// The format of that name, ASCII case ignored ("CSS" is css), or nothing.
std::optional<TOutputFormat> FormatByName(std::string_view name);
// "classic, inline, css, tokens": the names for a message.
std::string FormatNameList();

// The text form of marked lines: "3,10-12" is {{3, 3}, {10, 12}}, line
// numbers and ranges from 1 up, none running backwards.
struct TLineListFault {
    enum class TKind : std::uint8_t {
        NotANumber,  // Item is no decimal number (a blank, a sign, a letter...)
        BelowOne,    // lines count from 1
        Backwards,   // Item is a range whose end comes before its start
    };
    TKind Kind = TKind::NotANumber;
    std::string Item;
};
// The ranges of text, or nothing when it is no line list (fault, when given,
// then says why).
std::optional<std::vector<std::pair<int, int>>> LineRangesOf(std::string_view text, TLineListFault* fault = nullptr);

// Whether text can be put before the listing's ids (TOutputOptions::IdPrefix):
// letters, digits and - _ . : only, at least one of them, the characters an id
// and an address's fragment both take as they are.
bool IsIdPrefix(std::string_view text);

// The listing's font, as a user gives it: a list of font families (generic
// ones such as monospace among them), a size after them, or both:
// "DejaVu Sans Mono, monospace 10pt", "12px". A family is letters (of any
// script), digits, blanks and - _ . only, a letter first, so that nothing of
// it can leave the CSS value it goes into; a size is a number of pt, px, em,
// rem or %.
struct TListingFont {
    std::string Family;  // the CSS font-family value: names quoted, generic ones not
    std::string Size;    // the CSS font-size value
};
// The font of the text, or nothing when it is no font.
std::optional<TListingFont> ListingFontOf(std::string_view text);

struct TOutputOptions {
    TOutputFormat Format = TOutputFormat::Classic;
    TReading Reading = TReading::Modern;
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
    // HTML5 only: put before every id of the listing (its lines, its
    // anchors) and every link to one, so that listings share a page.
    std::string IdPrefix;
    // HTML5 only: code that is not compiled (TTessivoHTML::InactiveCode) is
    // drawn dimmed, and the rules of its class "tv-x" are written.
    bool MarkInactive = false;
    // HTML5 only: the listing's font, as ListingFontOf reads it; empty for
    // the reader's own.
    std::string Font;
    // HTML5 only: the page is one of a site: it has a language, a viewport,
    // the page header (TTessivoHTML::PageHeader) above the listing in its
    // main part, and the rules of the links within the listing.
    bool Site = false;

    bool operator==(const TOutputOptions&) const = default;
};

// A link or an anchor on one token of the source, for the HTML5 formats: the
// token's bytes are wrapped in <a href="Href" id="Id"> (either may be empty)
// with its look unchanged. An Href or Id that starts with '#' or is an id
// gets the output options' IdPrefix.
struct TTokenLink {
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;
    std::string Href;  // as written into the attribute: escaped by the engine
    std::string Id;

    bool operator==(const TTokenLink&) const = default;
};

// A run of bytes of the source.
struct TTextRange {
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;

    bool operator==(const TTextRange&) const = default;
};

// One token of a reading: its element and where it stands in the source.
struct TToken {
    TElementKind Kind = ekWhitespace;
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;
};

// The engine's own refusals (an HTML source, a change during a run, output
// options that do not go together).
class TessivoError : public std::runtime_error {
public:
    // Which refusal, for a caller that words the message in the user's
    // language; the message is English.
    enum class Code : std::uint8_t {
        Other,
        HTMLSource,  // HTMLSourceRefusal: the source is an HTML document
    };

    using std::runtime_error::runtime_error;
    TessivoError(Code code, const std::string& message) : std::runtime_error(message), code_(code) {}

    Code code() const { return code_; }

private:
    Code code_ = Code::Other;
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

    const TElementTable& Elements() const { return elements_; }
    // Stores every entry exactly as given (no flag clearing).
    void SetElements(const TElementTable& table);

    TColor ElementColor(TElementKind kind) const { return elements_[kind].Color; }
    // Stores the colour; a colour different from the stored one also clears the
    // element's use-default flag. Restore a whole entry colour first, flag after.
    void SetElementColor(TElementKind kind, TColor value);
    bool UseDefaultColor(TElementKind kind) const { return elements_[kind].UseDefaultColor; }
    void SetUseDefaultColor(TElementKind kind, bool value) { elements_[kind].UseDefaultColor = value; }
    TElementStyles ElementStyle(TElementKind kind) const { return elements_[kind].Styles; }
    void SetElementStyle(TElementKind kind, TElementStyles value) { elements_[kind].Styles = value & AllElementStyles; }

    // Page texts, written verbatim into the document.
    const std::string& Title() const { return title_; }
    void SetTitle(std::string value) { title_ = std::move(value); }
    const std::string& AddHeader() const { return addHeader_; }
    void SetAddHeader(std::string value) { addHeader_ = std::move(value); }
    const std::string& AddBodyStart() const { return addBodyStart_; }
    void SetAddBodyStart(std::string value) { addBodyStart_ = std::move(value); }
    const std::string& AddBodyEnd() const { return addBodyEnd_; }
    void SetAddBodyEnd(std::string value) { addBodyEnd_ = std::move(value); }

    // The kind of document the next Convert writes; checked by Convert.
    const TOutputOptions& OutputOptions() const { return outputOptions_; }
    void SetOutputOptions(TOutputOptions options) { outputOptions_ = std::move(options); }

    // A site page's own parts, for the next runs with OutputOptions().Site:
    // HTML placed verbatim in the page's <header> (breadcrumbs, a heading),
    // and the name screen readers give the listing (text, escaped by the
    // engine).
    const std::string& PageHeader() const { return pageHeader_; }
    void SetPageHeader(std::string html) { pageHeader_ = std::move(html); }
    const std::string& ListingLabel() const { return listingLabel_; }
    void SetListingLabel(std::string text) { listingLabel_ = std::move(text); }

    // Links and anchors on tokens, by offset in Plain, for the next runs in
    // an HTML5 format. Sorted by offset, not overlapping; each must cover
    // exactly one token of one line, or it is left out.
    const std::vector<TTokenLink>& TokenLinks() const { return tokenLinks_; }
    void SetTokenLinks(std::vector<TTokenLink> links) { tokenLinks_ = std::move(links); }

    // Code that is not compiled (see conditionals.h), by offset in Plain, for
    // the next runs in an HTML5 format with OutputOptions().MarkInactive:
    // drawn dimmed (class "tv-x"), its highlighting kept. Sorted by offset,
    // not overlapping.
    const std::vector<TTextRange>& InactiveCode() const { return inactiveCode_; }
    void SetInactiveCode(std::vector<TTextRange> ranges) { inactiveCode_ = std::move(ranges); }

    // The source text. It cannot change while a conversion runs (throws).
    const std::string& Plain() const { return plain_; }
    void SetPlain(std::string value);

    // The document of the last completed run; empty after a stopped run or
    // a run into a sink.
    const std::string& HTML() const { return output_; }

    const TParseProgressEvent& OnProgress() const { return onProgress_; }
    void SetOnProgress(TParseProgressEvent handler) { onProgress_ = std::move(handler); }

    // Asks a running conversion to end. Called from the progress handler, the
    // scan ends as the report returns, in the middle of a token if need be.
    void Stop() { stopRequested_ = true; }
    bool StopRequested() const { return stopRequested_; }

    // Converts Plain into HTML. Returns false when stopped (HTML is then empty).
    // Throws TessivoError, leaving everything as it was, for output options that
    // do not go together (line numbers with classic, a style sheet without css...)
    // and ("Source stream is already in HTML format") for a source that is an
    // HTML document: its first bytes that are not blank (after a UTF-8 byte
    // order mark) open "<!DOCTYPE html" or "<html", in any case. The run works
    // on a copy of the element table taken at its start: edits made meanwhile
    // apply to the next run.
    bool Convert();
    // Converts as Convert() does, but hands the document to sink in pieces of
    // about SinkPiece bytes while it is written, instead of keeping it whole:
    // a big page needs little memory and can be saved during the run. HTML()
    // stays empty. Nothing reaches sink before Convert()'s refusals are past.
    // Returns false when stopped: sink then has only the start of a document.
    bool Convert(TOutputSink& sink);
    static constexpr std::size_t SinkPiece = 256 * 1024;
    // True while Convert runs (the progress handler may let other code in).
    bool Running() const { return running_; }

    // The tokens of Plain as the reading of the output options cuts them,
    // without writing anything or reporting progress: they cover Plain
    // exactly, in order, and neighbouring whitespace is one token.
    std::vector<TToken> Tokens();

private:
    void ReportProgress(int percent);
    bool Run(TOutputSink* sink);

    TElementTable elements_{};
    std::string title_;
    std::string addHeader_;
    std::string addBodyStart_;
    std::string addBodyEnd_;
    TOutputOptions outputOptions_;
    std::string pageHeader_;
    std::string listingLabel_;
    std::vector<TTokenLink> tokenLinks_;
    std::vector<TTextRange> inactiveCode_;
    TParseProgressEvent onProgress_;
    std::string plain_;
    std::string output_;
    bool stopRequested_ = false;
    bool running_ = false;
    // Kept from run to run: rebuilt only for a table or options that differ
    // from the ones it was built from.
    std::unique_ptr<TRunPlan> plan_;
};

// The text written after COLOR=, TEXT= and BGCOLOR=: the sixteen standard
// colours by name ("Navy"), every other colour as "#RRGGBB" of its low 24 bits.
std::string ColorToHTML(TColor color);

// The css format's rules for a table, and for a dark table under
// prefers-color-scheme: dark when given: the text of a --stylesheet file, for
// the pages of that reading (with the rules of inactive code for pages that
// mark it).
std::string StyleSheetText(const TElementTable& table, const TElementTable* dark, TReading reading,
                           bool markInactive = false);
// The same for the options of a page: their dark scheme, reading, font,
// whether they mark inactive code (and with Site, for the listings of a site).
std::string StyleSheetText(const TElementTable& table, const TOutputOptions& options);

// The credit in the page's GENERATOR line.
inline constexpr std::string_view AuthorCredit = "Mirtavel (tessivohtml@mirtavel.example)";
inline constexpr std::string_view HTMLSourceRefusal = "Source stream is already in HTML format";
// Whether a source is itself an HTML document, which Convert refuses: its
// first bytes that are not blank, after a UTF-8 byte order mark, open
// "<!DOCTYPE html" or "<html" in any case. Markup inside a Pascal string or
// comment is no page.
bool IsHTMLDocument(std::string_view text);

// Whether text is UTF-8: shortest forms only, no surrogates, nothing past
// U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The charset a page of the converter's next run declares. An HTML5 page is
// UTF-8 when its source and page texts are valid UTF-8, and windows-1252
// otherwise (old Delphi sources): the bytes are never re-encoded. The classic
// page declares none.
enum class TPageCharset { Utf8, Windows1252, Undeclared };
TPageCharset PageCharset(const TTessivoHTML& converter);

// Appends text (bytes, such as a file name) as HTML text for a page of that
// charset: & < > " as entities; on a UTF-8 page bytes that are no UTF-8, and
// control characters, as U+FFFD, as a browser could not show them either; on
// a windows-1252 page the same, and every other character beyond ASCII as a
// character reference; on the classic page every other byte as it is.
void AppendHtmlText(std::string& html, std::string_view text, TPageCharset charset = TPageCharset::Utf8);
