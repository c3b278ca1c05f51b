// The scheme being edited and its history: every edit of the Colors page is
// one step that can be undone and redone, picking a built-in scheme included.
// Toolkit-free.
#pragma once

#include <cstddef>
#include <vector>

#include "converter/tessivohtml.h"

// What an edit changed, for the names of the undo and redo commands.
enum class SchemeEdit {
    Color,
    Bold,
    Italic,
    Underline,
    StrikeOut,
    DefaultColor,
    SpeedSetting,
    Scheme,  // a scheme of the user's: saved, or imported from a file
};

class SchemeEditor {
public:
    // Steps kept; the oldest goes first.
    static constexpr std::size_t HistoryLimit = 200;

    // The engine's own table, "Default" shown, no history.
    SchemeEditor();

    const TElementTable& Table() const { return state_.table; }
    const TElement& Element(TElementKind kind) const { return state_.table[kind]; }
    // The built-in scheme the combo box shows: 0..3, or -1 for none.
    int SpeedSetting() const { return state_.speedSetting; }

    // A loaded scheme: replaces the state and forgets the history.
    void Reset(const TElementTable& table, int speedSetting);

    // Each edit that changes something is one step; one that changes nothing
    // returns false and leaves the history alone. A colour that differs from
    // the element's clears its use-default flag, as the engine does.
    bool SetColor(TElementKind kind, TColor color);
    bool SetUseDefaultColor(TElementKind kind, bool useDefault);
    bool SetStyle(TElementKind kind, TElementStyle style, bool on);
    // Every element to the built-in scheme's entry, and the combo box to it.
    // Throws std::out_of_range outside 0..3, before changing anything.
    bool ApplySpeedSetting(int index);
    // Every element to the table's entry (a saved or imported scheme); the
    // combo box then shows no built-in scheme.
    bool ApplyScheme(const TElementTable& table);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // What the next undo or redo takes back or makes again.
    SchemeEdit UndoEdit() const { return undo_.back().edit; }
    SchemeEdit RedoEdit() const { return redo_.back().edit; }
    void Undo();
    void Redo();

    // Every conversion writes the page background without attributes and
    // forgets those set on it; the editor does the same when a conversion
    // takes the table, without a step of history.
    void ClearBackgroundStyles() { state_.table[ekWhitespace].Styles = 0; }

private:
    struct State {
        TElementTable table{};
        int speedSetting = 0;
        bool operator==(const State&) const = default;
    };
    struct Step {
        State before;
        State after;
        SchemeEdit edit;
    };

    bool Push(const State& next, SchemeEdit edit);

    State state_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
};
