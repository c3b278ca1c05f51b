// The source files opened, converted, dropped or given on the command line
// most recently, kept per user in section "Recent" (value "Files", a list).
// Two running instances merge their lists instead of undoing each other's.
#pragma once

#include <vector>

#include <QSettings>
#include <QString>
#include <QStringList>

class RecentSources {
public:
    static constexpr int Limit = 10;

    // Newest first, each path once, at most Limit.
    const QStringList& Files() const { return files_; }

    // The list as the store holds it; forgets what was not merged yet.
    void Load(const QStringList& stored);
    // Puts path first (absolute paths are kept as given).
    void Add(const QString& path);
    void Clear();

    // Whether Add or Clear was called since the last Load or Merge.
    bool Pending() const { return !changes_.empty(); }
    // The stored list with this instance's additions and clearing since the
    // last Load or Merge applied in their order; becomes Files().
    QStringList Merge(const QStringList& stored);

private:
    struct Change {
        bool clear = false;
        QString path;
    };
    static void Apply(QStringList& list, const Change& change);

    QStringList files_;
    std::vector<Change> changes_;
};

// Section "Recent", value "Files": read as a list (one text is a list of one),
// and written as a list.
QStringList LoadRecentSources(QSettings& settings);
void SaveRecentSources(QSettings& settings, const QStringList& files);
