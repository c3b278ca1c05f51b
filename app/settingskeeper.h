// Keeps the window's settings in the user's store: loads them at start, saves
// each change soon after it is made, and saves on close, at logout and on
// SIGTERM. Every save merges with what another running instance stored
// meanwhile (settingsmerge.h), so two instances never undo each other.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "settings/outputchoice.h"
#include "settings/recentsources.h"
#include "settings/settingsmerge.h"

class FormStorage;
class OutputGroup;
class SchemeModel;

class SettingsKeeper : public QObject {
    Q_OBJECT

public:
    // How long after a change it is saved.
    static constexpr int DelayMs = 400;

    SettingsKeeper(SchemeModel& scheme, OutputGroup& output, FormStorage& form, QObject* parent = nullptr);

    // The scheme, the output choice and the recent sources into the window
    // (the form storage restores its own at the first show). Throws what the
    // store throws.
    void load();
    // The form storage's values and the placement, at the first show. The
    // store's error, empty for none (the controls then keep their values).
    QString restoreForm();

    // Saves now: every changed value, the others as the store holds them,
    // and the placement when asked. Returns the store's error, empty for none.
    QString saveNow(bool withPlacement);
    // The last save, as the window goes (closed, at logout, on a signal):
    // saveNow with the placement, a failure said on standard error as well,
    // where it is seen when no window is left to show it.
    QString saveAtExit();
    // Saves within DelayMs; the first change starts the clock.
    void saveSoon();

    const QStringList& recentFiles() const { return recent_.Files(); }
    void addRecent(const QString& path);
    void clearRecent();

signals:
    void recentChanged();
    // A save the user did not ask for failed (once per kind of failure).
    void saveFailed(const QString& message);

private:
    SchemeModel& scheme_;
    OutputGroup& output_;
    FormStorage& form_;
    HighlightValues highlightSaved_;
    TOutputChoice outputSaved_;
    RecentSources recent_;
    QTimer timer_;
    QString lastFailure_;
};
