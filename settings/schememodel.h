// The scheme the window edits, converts with and keeps: the editor with its
// history, and a signal for each change. The Colors page edits and shows it,
// the settings keeper loads and saves it; neither knows the other.
#pragma once

#include <QObject>

#include "schemeeditor.h"
#include "settingsmerge.h"
#include "converter/tessivohtml.h"

class SchemeModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const SchemeEditor& editor() const { return editor_; }
    // What the store keeps of it.
    HighlightValues values() const { return {editor_.Table(), editor_.SpeedSetting()}; }

    // One edit of the editor's, which says whether it changed anything;
    // changed() follows a change.
    template <typename Edit>
    bool edit(Edit&& apply)
    {
        const bool done = apply(editor_);
        if (done)
            emit changed();
        return done;
    }
    // A loaded scheme and the built-in scheme to show (not applied); no
    // history, and loaded() rather than changed().
    void load(const TElementTable& table, int speedSetting);
    // The page background loses the attributes set on it, as every
    // conversion's table does: no step of history and no changed(). Returns
    // whether there were any.
    bool clearBackgroundStyles();

signals:
    // An edit, an undo or a redo.
    void changed();
    void loaded();

private:
    SchemeEditor editor_;
};
