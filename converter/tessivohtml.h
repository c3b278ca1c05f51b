// The conversion engine: Object Pascal source in, one highlighted HTML page out.
//
// Plain C++ with no toolkit dependency. Texts are byte strings: NUL bytes and
// bytes 128..255 pass through unchanged, nothing is re-encoded.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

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

// The engine's own refusals (an HTML source, a change during a run); file
// errors are fileio::FileError.
class TessivoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TTessivoHTML {
public:
    // Progress during Convert: 1 at the start, rising whole percentages while
    // scanning, then 100 on completion or 0 after a stop.
    using TParseProgressEvent = std::function<void(TTessivoHTML& sender, int percent)>;

    TTessivoHTML();
    TTessivoHTML(const TTessivoHTML&) = delete;
    TTessivoHTML& operator=(const TTessivoHTML&) = delete;

    TColor ElementColor(TElementKind kind) const { return FElementColors[kind]; }
    // Stores the colour; a colour different from the stored one also clears the
    // element's use-default flag. Restore a whole entry colour first, flag after.
    void SetElementColor(TElementKind kind, TColor value);
    bool UseDefaultColor(TElementKind kind) const { return FUseDefaultColor[kind]; }
    void SetUseDefaultColor(TElementKind kind, bool value) { FUseDefaultColor[kind] = value; }
    TElementStyles ElementStyle(TElementKind kind) const { return FElementStyles[kind]; }
    void SetElementStyle(TElementKind kind, TElementStyles value) { FElementStyles[kind] = value & AllElementStyles; }

    // Page texts, written verbatim into the document.
    const std::string& Title() const { return FTitle; }
    void SetTitle(std::string value) { FTitle = std::move(value); }
    const std::string& AddHeader() const { return FAddHeader; }
    void SetAddHeader(std::string value) { FAddHeader = std::move(value); }
    const std::string& AddBodyStart() const { return FAddBodyStart; }
    void SetAddBodyStart(std::string value) { FAddBodyStart = std::move(value); }
    const std::string& AddBodyEnd() const { return FAddBodyEnd; }
    void SetAddBodyEnd(std::string value) { FAddBodyEnd = std::move(value); }

    // The source text. It cannot change while a conversion runs (throws).
    const std::string& Plain() const { return FPlain; }
    void SetPlain(std::string value);

    // The document of the last completed run; empty after a stopped run.
    const std::string& HTML() const { return FOutput; }

    const TParseProgressEvent& OnProgress() const { return FOnProgress; }
    void SetOnProgress(TParseProgressEvent handler) { FOnProgress = std::move(handler); }

    // Replaces Plain with the file's bytes; on failure Plain is left as it was.
    // Throws fileio::FileError.
    void LoadFromFile(const std::string& fileName);
    // Writes the document to the file atomically (fileio::SaveFile); on failure
    // the old file is untouched. Throws fileio::FileError.
    void SaveToFile(const std::string& fileName, fileio::Durability durability = fileio::Durability::Durable) const;

    // Asks a running conversion to end after its current token.
    void Stop() { FStopRequested = true; }
    bool StopRequested() const { return FStopRequested; }

    // Converts Plain into HTML. Returns false when stopped (HTML is then empty).
    // Throws TessivoError("Source stream is already in HTML format") for a source
    // holding "<html>" or "<HTML>", leaving everything as it was.
    bool Convert();
    // True while Convert runs (the progress handler may let other code in).
    bool Running() const { return FRunning; }

private:
    struct RunState;

    void SwitchElement(TElementKind kind);
    void ChangeColor(TElementKind kind, bool withAttributes);
    void Scan();
    void ReportProgress(int percent);

    std::array<TColor, ElementKindCount> FElementColors{};
    std::array<bool, ElementKindCount> FUseDefaultColor{};
    std::array<TElementStyles, ElementKindCount> FElementStyles{};
    std::string FTitle;
    std::string FAddHeader;
    std::string FAddBodyStart;
    std::string FAddBodyEnd;
    TParseProgressEvent FOnProgress;
    std::string FPlain;
    std::string FOutput;
    bool FStopRequested = false;
    bool FRunning = false;
    RunState* FRun = nullptr;  // valid only inside Convert
};

// The text written after COLOR=, TEXT= and BGCOLOR=: the sixteen standard
// colours by name ("Navy"), every other colour as "#RRGGBB" of its low 24 bits.
std::string ColorToHTML(TColor color);

// The run of identifier-body characters of text starting at the 0-based start.
std::string_view ExtractIdentifier(std::string_view text, std::size_t start);
// The first 0-based position >= start where target occurs, or npos.
std::size_t FindFrom(std::string_view target, std::string_view text, std::size_t start);
// Case-insensitive (ASCII letters) membership in ReservedWords.
bool IsReservedWord(std::string_view word);

extern const std::array<std::string_view, 99> ReservedWords;
extern const std::string_view SymbolChars;
extern const std::string_view EscapedChars;
extern const std::array<std::string_view, 4> HTMLEntities;

// The credit in the page's GENERATOR line.
inline constexpr std::string_view AuthorCredit = "Mirtavel (tessivohtml@mirtavel.example)";
inline constexpr std::string_view HTMLSourceRefusal = "Source stream is already in HTML format";
