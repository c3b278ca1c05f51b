// What differs between the systems the window runs on, in one place: the first
// paths, whether a display is there, running as root, the name that keeps
// instances of different users apart, and the termination signals.
#pragma once

#include <QObject>
#include <QString>

namespace platform {

// The Source and Output boxes' texts on first start: the classic paths on
// Windows; elsewhere no source and "TessivoResult.html" in the documents
// folder (the home folder when there is no documents folder).
QString InitialSourcePath();
QString InitialOutputPath();

// Empty when a window can be shown; else why not, in one line naming what to
// do instead. Looks at the environment only, as Qt will.
QString MissingDisplay();

// Whether the program runs with the administrator's rights (root).
bool RunningAsRoot();

// This user, as a part of names other users' instances must not share.
QString UserKey();

// Turns SIGTERM, SIGINT, SIGHUP and SIGQUIT into the requested signal on the
// interface thread (the handler only writes to a pipe), so that the program
// can save its settings and clean up before it ends. A second such signal
// before the first is dealt with ends the program at once, with the file
// layer's cleanup. No signals on Windows.
class TerminationWatch : public QObject {
    Q_OBJECT

public:
    explicit TerminationWatch(QObject* parent = nullptr);
    ~TerminationWatch() override;

    // Ends the process as the signal does by default, once everything is
    // cleaned up. Does nothing for 0.
    static void EndAsSignalled(int signal);

signals:
    void requested(int signal);
};

}  // namespace platform
