/*
 * Follows a module through its conditionals and includes and lists the pieces that get compiled,
 * in reading order across files. One conditional reader runs through the whole module, so what an
 * included file changes holds for the text after the include. Along the way the reading notes the
 * mode, the scoped-enum switches, the files entered and the stretches left out. A module whose
 * conditions met something unknown is read a second time with the opposite assumption.
 */
#include "preprocess.h"

#include <algorithm>
#include <map>

#include "xreftables.h"

namespace site {
namespace {

class Reader {
public:
    // Holds references only: the analysis, the reading and the conditional reader must outlive it.
    Reader(const Analysis& a, ModuleReading& out, TConditionalReader& conditions)
        : a_(a), out_(out), conditions_(conditions)
    {
    }

    void Read(int file)
    {
        // Includes nest at most 16 deep, and never into a file being read.
        if (chain_.size() >= 16 || std::find(chain_.begin(), chain_.end(), file) != chain_.end())
            return;
        chain_.push_back(file);
        out_.read.push_back(file);
        const std::vector<Piece>& pieces = a_.pieces[static_cast<std::size_t>(file)];
        std::vector<TTextRange> ranges;  // of this inclusion
        // Where the current uncompiled stretch began; it has meaning only while inactive is true.
        std::uint32_t inactiveFrom = 0;
        bool inactive = !conditions_.Active();
        for (const Piece& piece : pieces) {
            if (piece.kind != ekDirective) {
                // Pointers into the analysis's own lists: those vectors must not grow or move
                // while a reading is in use.
                if (!inactive)
                    out_.pieces.push_back(&piece);
                continue;
            }
            // Asked before the directive takes effect, so a switch in text left out is not noted.
            if (conditions_.Active())
                NoteScopedEnums(a_.Text(piece));
            // An include's own directives may leave the state changed.
            if (conditions_.Directive(a_.Text(piece))) {
                if (piece.code == cInclude) {
                    Read(static_cast<int>(piece.name));
                } else {
                    out_.incomplete = true;
                    conditions_.IncludeMissing();
                }
            }
            // The first mode met stays; later mode directives do not replace it.
            if (out_.mode.empty() && !conditions_.Mode().empty())
                out_.mode = conditions_.Mode();
            // A stretch runs from the end of the directive that switched off to the start of the
            // one that switches on. With an {$IFDEF} at 10 of length 10 and its {$ENDIF} at 50, it
            // is offset 20, length 30.
            const bool active = conditions_.Active();
            if (!inactive && !active)
                inactiveFrom = piece.offset + piece.length;
            else if (inactive && active && inactiveFrom < piece.offset)
                ranges.push_back({inactiveFrom, piece.offset - inactiveFrom});
            inactive = !active;
        }
        const auto size = static_cast<std::uint32_t>(a_.files[static_cast<std::size_t>(file)].text.size());
        if (inactive && inactiveFrom < size)
            ranges.push_back({inactiveFrom, size - inactiveFrom});
        // A file included twice compiles what either inclusion compiles.
        const auto [known, added] = inactive_.try_emplace(file, std::move(ranges));
        // try_emplace leaves ranges unmoved when the file is already known, so it can still be
        // used here. An inclusion compiled in full enters an empty list, which matters for the
        // same reason.
        if (!added)
            known->second = CommonRanges(known->second, ranges);
        // Off the chain again, so the same file may be included once more further on.
        chain_.pop_back();
    }

    // Each file's text not compiled, by file.
    void Finish()
    {
        // Run after the outermost Read has returned, as each further inclusion of a file can still
        // shrink its ranges.
        for (auto& [file, ranges] : inactive_)
            for (const TTextRange& range : ranges)
                out_.inactive.push_back({file, range.Offset, range.Length});
    }

private:
    // {$SCOPEDENUMS ON} and {$SCOPEDENUMS OFF} of compiled text.
    void NoteScopedEnums(std::string_view text)
    {
        constexpr std::string_view word = "scopedenums";
        // Skips the opening, "{$" or "(*$", so that the name starts at 0 in the folded text.
        const std::size_t start = text.starts_with("(*$") ? 3 : 2;
        if (text.size() < start + word.size() + 2)
            return;
        std::string folded(text.substr(start));
        for (char& c : folded)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (!folded.starts_with(word))
            return;
        // In "{$SCOPEDENUMS ON}" the value is found at 12, after the eleven letters and a blank;
        // with "+" directly behind the name it is at 11.
        const std::size_t value = folded.find_first_not_of(' ', word.size());
        if (value == std::string::npos)
            return;
        const std::string_view rest = std::string_view(folded).substr(value);
        // The switch is stored with the number of pieces so far, which is the index of the first
        // piece it applies to.
        if (rest.starts_with("on") || rest.starts_with('+'))
            out_.scopedEnums.emplace_back(out_.pieces.size(), true);
        else if (rest.starts_with("off") || rest.starts_with('-'))
            out_.scopedEnums.emplace_back(out_.pieces.size(), false);
    }

    const Analysis& a_;
    ModuleReading& out_;
    TConditionalReader& conditions_;
    std::vector<int> chain_;
    std::map<int, std::vector<TTextRange>> inactive_;
};

ModuleReading ReadOnce(const Analysis& a, int module, int reading, const TCompilerSymbols& start, bool& unknown)
{
    ModuleReading out;
    out.module = module;
    out.reading = reading;
    TConditionalReader conditions(start);
    // Reading 0 takes unknown conditions as true, reading 1 as false. This must be set before any
    // directive is read.
    conditions.TakeUnknownAs(reading == 0);
    Reader reader(a, out, conditions);
    reader.Read(module);
    reader.Finish();
    unknown = conditions.MetUnknown();
    // Every module's readings are held to the end of the analysis: the room
    // the pieces grew into is given back (a third of it on the rtl).
    out.pieces.shrink_to_fit();
    // A file is entered once per inclusion, hence the repeats to drop; the order of reading is
    // given up for a sorted list.
    std::sort(out.read.begin(), out.read.end());
    out.read.erase(std::unique(out.read.begin(), out.read.end()), out.read.end());
    return out;
}

}  // namespace

std::vector<ModuleReading> ReadModule(const Analysis& a, int module, const TCompilerSymbols& start)
{
    std::vector<ModuleReading> readings;
    bool unknown = false;
    readings.push_back(ReadOnce(a, module, 0, start, unknown));
    // Without an unknown condition the second reading would equal the first. Its own unknown flag
    // is not used, as both assumptions have then been tried.
    if (unknown) {
        bool again = false;
        readings.push_back(ReadOnce(a, module, 1, start, again));
    }
    return readings;
}

}  // namespace site
