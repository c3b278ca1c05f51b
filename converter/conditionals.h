// Conditional compilation as Free Pascal 3.2.2 reads it: the symbols a
// compilation starts with for a target, the directives that change them
// ({$DEFINE}, {$UNDEF}, {$MODE}, MacPas's {$SETC}) and those that decide
// which text is compiled ({$IFDEF}, {$IFNDEF}, {$IF}, {$ELSEIF}, {$ELSE},
// {$ENDIF}, {$IFEND}, {$IFC}...), and the parts of a source that are not
// compiled. Plain C++, no I/O: include files are asked for by name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tessivohtml.h"

// A target of Free Pascal 3.2.2: an operating system and a processor, as
// "linux-x86_64" names them.
struct TCompilerTarget {
    std::string Os;   // linux, win32, win64, darwin, freebsd
    std::string Cpu;  // i386, x86_64, arm, aarch64

    bool operator==(const TCompilerTarget&) const = default;
};
inline constexpr std::string_view DefaultCompilerTarget = "linux-x86_64";
// The target of that name ("OS-CPU", ASCII case ignored), or nothing.
std::optional<TCompilerTarget> CompilerTargetByName(std::string_view name);
// "linux-i386, linux-x86_64, ...": the names for a message.
std::string CompilerTargetNameList();

// The symbols of a compilation: defined names, some with a value (macros,
// MacPas's compile-time variables). Names are compared ASCII case ignored.
class TCompilerSymbols {
public:
    TCompilerSymbols() = default;
    // The symbols Free Pascal 3.2.2 defines before it reads a source for
    // this target, as "fpc -T<os> -P<cpu> -va" lists them.
    static TCompilerSymbols Predefined(const TCompilerTarget& target);

    void Define(std::string_view name, std::string_view value = {});
    void Undefine(std::string_view name);
    bool Defined(std::string_view name) const { return Value(name) != nullptr; }
    // Whether name is defined, or nothing when that cannot be told: after
    // Unsettle(), a name neither defined nor undefined since.
    std::optional<bool> DefinedIfKnown(std::string_view name) const;
    // What was not read (an include file not found) may have defined any
    // name: from here on one not defined is not known to be undefined.
    void Unsettle() { unsettled_ = true; }
    // The value of a defined name (empty: it has none), or null.
    const std::string* Value(std::string_view name) const;
    // Every defined name, folded and sorted, with "=value" when it has one.
    std::vector<std::string> Listing() const;

private:
    std::unordered_map<std::string, std::string> values_;  // by folded name
    std::unordered_set<std::string> undefined_;             // folded, undefined after Unsettle()
    bool unsettled_ = false;
};

// What the options of a run say about conditional compilation.
struct TConditionalOptions {
    TCompilerTarget Target;                      // empty: DefaultCompilerTarget
    std::vector<std::string> Defines;            // as fpc's -d, after the target's symbols
    std::vector<std::string> Undefines;          // as fpc's -u, after the defines

    // The symbols a compilation starts with.
    TCompilerSymbols StartSymbols() const;
    bool operator==(const TConditionalOptions&) const = default;
};

// The include directive's file name, or nothing: {$I name}, {$INCLUDE 'a b.inc'},
// (*$i name*); not the switches {$I+} and {$I-}, nor {$I %DATE%}.
std::optional<std::string> IncludedFileName(std::string_view directive);

// The file names an include directive's name may stand for, in the order
// fpc tries them: as written, then with .inc, .pp and .pas when it has no
// extension.
std::vector<std::string> IncludeFileCandidates(std::string_view name);

// Follows the directives of one compilation in the order the compiler meets
// them, its include files' among them, and says whether the text after the
// last one is compiled.
class TConditionalReader {
public:
    explicit TConditionalReader(TCompilerSymbols symbols);

    // A condition the reader cannot decide ({$IF declared(X)}, an {$IFOPT})
    // is taken as this value (true unless set), and MetUnknown() says that
    // there was one: reading once with each value gives both branches.
    void TakeUnknownAs(bool value) { unknownAs_ = value; }
    bool MetUnknown() const { return metUnknown_; }
    // An include file of compiled text could not be read: a symbol it may
    // have defined is unknown from here on.
    void IncludeMissing() { symbols_.Unsettle(); }

    // Reads one directive, its whole text ("{$IFDEF X}", "(*$ELSE*)"); gives
    // the name of the file it includes when it is an include directive of
    // compiled text.
    std::optional<std::string> Directive(std::string_view text);
    // Whether the text after the last directive is compiled.
    bool Active() const { return frames_.empty() || frames_.back().current; }
    // The mode set by the last {$MODE} of compiled text ("objfpc", folded),
    // empty before one.
    const std::string& Mode() const { return mode_; }
    const TCompilerSymbols& Symbols() const { return symbols_; }

private:
    enum class TTruth : std::uint8_t { False, True, Unknown };
    struct TFrame {
        bool parentActive = true;
        bool taken = false;    // a branch of this conditional was compiled
        bool current = false;  // this branch is compiled
    };
    void Open(TTruth condition);
    void Alternative(std::optional<TTruth> condition);  // {$ELSEIF c}, or {$ELSE} without one
    bool Decide(TTruth truth);
    TTruth Evaluate(std::string_view expression) const;
    void SetMode(std::string_view mode);

    TCompilerSymbols symbols_;
    std::vector<TFrame> frames_;
    std::string mode_;
    bool unknownAs_ = true;
    bool metUnknown_ = false;
};

// The bytes both sorted lists of ranges cover.
std::vector<TTextRange> CommonRanges(const std::vector<TTextRange>& a, const std::vector<TTextRange>& b);

// Reads the text of an include file a source names, or nothing when it
// cannot be found or read.
using TIncludeReader = std::function<std::optional<std::string>(std::string_view name)>;

// The parts of a source that are not compiled when it is compiled with
// these symbols (in the modern reading's tokens), its includes read through
// include in its state. A part whose conditions cannot be decided is
// compiled in one of the two readings and counts as compiled.
std::vector<TTextRange> FindInactiveCode(std::string_view text, const std::vector<TToken>& tokens,
                                         const TCompilerSymbols& start, const TIncludeReader& include);
