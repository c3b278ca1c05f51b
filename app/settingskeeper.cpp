/*
 * Loads the user's settings into the scheme, the output choice, the form and the list of recent
 * files, and writes them back some time after a change. Change signals start one timer through
 * saveSoon(), and its end calls saveNow(). highlightSaved_ and outputSaved_ hold the values last
 * loaded or saved, and the merging saves get them beside the current ones.
 */
#include "settingskeeper.h"

#include <cstdio>
#include <exception>

#include "errortext.h"
#include "app/widgets/formstorage.h"
#include "outputgroup.h"
#include "settings/schememodel.h"
#include "settings/userstore.h"

SettingsKeeper::SettingsKeeper(SchemeModel& scheme, OutputGroup& output, FormStorage& form, QObject* parent)
    : QObject(parent), scheme_(scheme), output_(output), form_(form)
{
    timer_.setSingleShot(true);
    timer_.setInterval(DelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        const QString failure = saveNow(false);
        // A failure that repeats is reported once. A successful timed save empties lastFailure_,
        // so the same failure later is reported again.
        if (!failure.isEmpty() && failure != lastFailure_)
            emit saveFailed(failure);
        lastFailure_ = failure;
    });
    connect(&scheme_, &SchemeModel::changed, this, &SettingsKeeper::saveSoon);
    connect(&output_, &OutputGroup::changed, this, &SettingsKeeper::saveSoon);
    connect(&form_, &FormStorage::edited, this, &SettingsKeeper::saveSoon);
}

void SettingsKeeper::load()
{
    const auto settings = OpenUserSettings();
    QSettingsHighlightStore store(*settings);
    // The constructor's table, unless the store has a scheme; the stored
    // index is only shown.
    TTessivoHTML scheme;
    const int speedSetting = LoadHighlight(store, scheme);
    scheme_.load(scheme.Elements(), speedSetting);
    // Taken from the model after loading, so the next save compares like with like.
    highlightSaved_ = scheme_.values();
    output_.showChoice(LoadOutputChoice(store));
    outputSaved_ = output_.choice();
    recent_.Load(LoadRecentSources(*settings));
    emit recentChanged();
    // Loading changed the controls, not the settings.
    timer_.stop();
}

QString SettingsKeeper::restoreForm()
{
    QString failure;
    try {
        form_.restore();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Restoring may have started the timer through edited(), even if it then failed.
    timer_.stop();
    return failure;
}

QString SettingsKeeper::saveNow(bool withPlacement)
{
    // This save covers whatever the timer was waiting to write.
    timer_.stop();
    try {
        const auto settings = OpenUserSettings();
        QSettingsHighlightStore store(*settings);
        const HighlightValues ours = scheme_.values();
        SaveHighlightMerged(store, ours, highlightSaved_);
        const TOutputChoice choice = output_.choice();
        SaveOutputChoiceMerged(store, choice, outputSaved_);
        form_.save(*settings, withPlacement);
        // Copied before Merge(), which can change the list itself; the comparison below needs the
        // old state.
        const QStringList before = recent_.Files();
        SaveRecentSources(*settings, recent_.Merge(LoadRecentSources(*settings)));
        FlushSettings(*settings);
        // Moved forward only after the flush. If anything above throws, the old values stay, and
        // the next save still sees these changes as unsaved.
        highlightSaved_ = ours;
        outputSaved_ = choice;
        if (recent_.Files() != before)
            emit recentChanged();
    } catch (const std::exception& e) {
        return ErrorText(e);
    }
    return {};
}

QString SettingsKeeper::saveAtExit()
{
    const QString failure = saveNow(true);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "tessivohtml: the settings were not saved: %s\n", qPrintable(failure));
        std::fflush(stderr);
    }
    return failure;
}

void SettingsKeeper::saveSoon()
{
    // A running timer is not restarted, so steady changes cannot put the save off: ten changes
    // within one delay give one save, counted from the first.
    if (!timer_.isActive())
        timer_.start();
}

void SettingsKeeper::addRecent(const QString& path)
{
    recent_.Add(path);
    emit recentChanged();
    saveSoon();
}

void SettingsKeeper::clearRecent()
{
    recent_.Clear();
    emit recentChanged();
    saveSoon();
}
