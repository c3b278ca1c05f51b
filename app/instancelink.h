// One running window per user and display takes the files of later starts:
// `tessivohtml FILE` hands FILE to it through a local socket and ends, as
// desktop editors do. The socket lives in a folder only the user can enter,
// and both ends drop a peer of another user.
#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QLocalServer;

class InstanceLink : public QObject {
    Q_OBJECT

public:
    explicit InstanceLink(QObject* parent = nullptr);

    // The socket's name for this user and display; empty when there is no
    // folder of the user's own for it (why then says why), and this window
    // runs alone.
    static QString ServerName(QString* why = nullptr);

    // Hands the files (absolute paths) to the running window; true when it
    // took them. False at once when none runs.
    static bool HandOver(const QStringList& files);
    // Where the running window puts a new one, offset from the windows it
    // knows of; none when no window runs.
    static std::optional<QPoint> PlacementFromRunning();

    // Takes the name, so that later starts find this window. False when
    // another running window has it.
    bool listen();
    bool listening() const;

    // Where this window is, for PlacementFromRunning.
    void setPositionSource(std::function<QPoint()> position) { position_ = std::move(position); }

signals:
    void filesArrived(const QStringList& files);

private:
    void serve();

    QLocalServer* server_ = nullptr;
    std::function<QPoint()> position_;
    int placed_ = 0;
};
