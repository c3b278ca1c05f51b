// What differs between the systems the window runs on, in one place: the first
// paths, whether a display is there, running as root, the name that keeps
// instances of different users apart, and the termination signals.
#pragma once

#include <span>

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

// An error code of the file layer with the C library's English words for it,
// which the window translates (context "ErrorText").
struct ErrorWords {
    int code;
    const char* text;
};
// The errors a file can meet whose words the window translates: the C
// library's (errno); none on Windows, whose codes are the system's own.
std::span<const ErrorWords> FileErrorWords();

// Whether the program runs with the administrator's rights (root).
bool RunningAsRoot();

// This user, as a part of names other users' instances must not share.
QString UserKey();

// Where this user's running window takes the files of later starts: the
// socket name inside a folder that no other user can enter or plant anything
// in (the runtime folder when it is the user's own with mode 0700, else a
// folder "tessivohtml-<user>" of the user's own with that mode in the
// temporary folder, made when missing). Empty when there is no such folder,
// and why then says why. On Windows the name of a pipe the user alone may open.
QString HandOverName(const QString& name, QString& why);

// Without XDG_RUNTIME_DIR, points it at the user's own private folder in the
// temporary folder (the one HandOverName falls back to), where Qt and the
// browser engine keep their runtime files; before the application is made.
// Nothing on Windows.
void UsePrivateRuntimeFolder();

// Whether the other end of the connected local socket runs as this user.
bool PeerIsThisUser(qintptr socket);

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
