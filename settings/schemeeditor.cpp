/*
 * Edits a scheme held in memory and records each change for undo and redo. An edit copies the
 * whole state, alters the copy and passes it to Push, which ignores it if nothing changed, and
 * otherwise stores the states before and after as one step. Undo and Redo move steps between two
 * stacks and restore a stored state, so no kind of edit needs reversal code of its own.
 */
#include "schemeeditor.h"

#include "scheme.h"

SchemeEditor::SchemeEditor()
{
    state_.table = TTessivoHTML().Elements();
}

void SchemeEditor::Reset(const TElementTable& table, int speedSetting)
{
    state_ = {table, speedSetting};
    undo_.clear();
    redo_.clear();
}

bool SchemeEditor::Push(const State& next, SchemeEdit edit)
{
    // Compares the speed setting as well as the table, so a change of index alone is a step too.
    if (next == state_)
        return false;
    if (undo_.size() == HistoryLimit)
        undo_.erase(undo_.begin());
    undo_.push_back({state_, next, edit});
    // The undone steps led on from a state that this edit now leaves behind.
    redo_.clear();
    state_ = next;
    return true;
}

bool SchemeEditor::SetColor(TElementKind kind, TColor color)
{
    State next = state_;
    TElement& element = next.table[kind];
    if (element.Color != color) {
        element.Color = color;
        element.UseDefaultColor = false;
    }
    return Push(next, SchemeEdit::Color);
}

bool SchemeEditor::SetUseDefaultColor(TElementKind kind, bool useDefault)
{
    State next = state_;
    next.table[kind].UseDefaultColor = useDefault;
    return Push(next, SchemeEdit::DefaultColor);
}

bool SchemeEditor::SetStyle(TElementKind kind, TElementStyle style, bool on)
{
    State next = state_;
    TElementStyles& styles = next.table[kind].Styles;
    styles = on ? TElementStyles(styles | style) : TElementStyles(styles & ~style);
    const SchemeEdit edit = style == esBold     ? SchemeEdit::Bold
                            : style == esItalic ? SchemeEdit::Italic
                            : style == esUnderline ? SchemeEdit::Underline
                                                   : SchemeEdit::StrikeOut;
    return Push(next, edit);
}

bool SchemeEditor::ApplySpeedSetting(int index)
{
    // A bad index throws while only the scratch converter is involved, so state and history stay
    // untouched.
    TTessivoHTML scratch;
    ::ApplySpeedSetting(scratch, index);
    return Push({scratch.Elements(), index}, SchemeEdit::SpeedSetting);
}

bool SchemeEditor::ApplyScheme(const TElementTable& table)
{
    return Push({table, -1}, SchemeEdit::Scheme);
}

void SchemeEditor::Undo()
{
    if (undo_.empty())
        return;
    Step step = undo_.back();
    undo_.pop_back();
    state_ = step.before;
    redo_.push_back(step);
}

void SchemeEditor::Redo()
{
    if (redo_.empty())
        return;
    Step step = redo_.back();
    redo_.pop_back();
    state_ = step.after;
    // Needs no limit check: the step came from undo_, and any Push since would have emptied redo_,
    // so both lists together never exceed HistoryLimit.
    undo_.push_back(step);
}
