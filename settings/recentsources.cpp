/*
 * Keeps the recent list in memory together with a log of the changes made to it. Adding or
 * clearing takes effect at once and is also logged; Merge replays that log over the list it is
 * given, so paths another instance stored survive unless this one cleared them. The two free
 * functions move the list in and out of QSettings.
 */
#include "recentsources.h"

#include <QVariant>

namespace {

const QString FilesKey = QStringLiteral("Recent/Files");

QStringList Trimmed(QStringList list)
{
    list.removeAll(QString());
    list.removeDuplicates();
    while (list.size() > RecentSources::Limit)
        list.removeLast();
    return list;
}

}  // namespace

void RecentSources::Apply(QStringList& list, const Change& change)
{
    if (change.clear) {
        list.clear();
        return;
    }
    // Removing the path first moves a repeated one to the front: adding B to A, B gives B, A.
    list.removeAll(change.path);
    list.prepend(change.path);
    while (list.size() > Limit)
        list.removeLast();
}

void RecentSources::Load(const QStringList& stored)
{
    files_ = Trimmed(stored);
    changes_.clear();
}

void RecentSources::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    const Change change{false, path};
    Apply(files_, change);
    changes_.push_back(change);
}

void RecentSources::Clear()
{
    files_.clear();
    changes_.push_back({true, {}});
}

QStringList RecentSources::Merge(const QStringList& stored)
{
    QStringList merged = Trimmed(stored);
    for (const Change& change : changes_)
        Apply(merged, change);
    files_ = merged;
    // The merged list already contains the logged changes; replaying them at the next Merge could
    // undo what another instance stored in between.
    changes_.clear();
    return merged;
}

QStringList LoadRecentSources(QSettings& settings)
{
    const QVariant value = settings.value(FilesKey);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty() ? QStringList() : QStringList{value.toString()};
    return {};
}

void SaveRecentSources(QSettings& settings, const QStringList& files)
{
    settings.setValue(FilesKey, files);
}
