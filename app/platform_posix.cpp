/*
 * Answers the window's questions about a POSIX system from the environment, the user's ids and the
 * file system, and brings termination signals to the interface thread. HandOverName() and
 * UsePrivateRuntimeFolder() share one fallback folder, which is checked for owner and mode each
 * time it is asked for. For signals, the handler writes the number to a pipe, a notifier reads it
 * in the event loop and requested() goes out. That state is global because a handler is given
 * nothing but the signal number.
 */
#include "platform.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include "files.h"

namespace platform {

QString InitialSourcePath()
{
    return {};
}

QString InitialOutputPath()
{
    return DocumentsFolder() + QStringLiteral("/TessivoResult.html");
}

QString MissingDisplay()
{
#ifdef Q_OS_MACOS
    return {};
#else
    // A variable that is set but empty counts as missing. QT_QPA_PLATFORM alone is enough, as a
    // platform such as offscreen needs no display.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    return QStringLiteral("no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                          "run it with xvfb-run -a, or use tessivohtml-cli");
#endif
}

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

QString UserKey()
{
    return QString::number(::getuid());
}

namespace {

// Why folder is no place for the socket, or empty: it must be a folder of
// this user's own (no link), which group and others cannot enter.
QString WhyNotPrivate(const QByteArray& folder)
{
    // lstat() does not follow a link, so a link to a folder fails the S_ISDIR test below.
    struct stat st {};
    if (::lstat(folder.constData(), &st) != 0)
        return QStringLiteral("cannot open the folder \"%1\": %2")
            .arg(QFile::decodeName(folder), qt_error_string(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("\"%1\" is no folder").arg(QFile::decodeName(folder));
    if (st.st_uid != ::geteuid())
        return QStringLiteral("the folder \"%1\" belongs to another user").arg(QFile::decodeName(folder));
    // Any right for group or others refuses the folder: 0700 & 077 is 0 and passes, 0750 & 077 is
    // 050 and does not.
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("others may enter the folder \"%1\"").arg(QFile::decodeName(folder));
    return {};
}

// The user's own folder "tessivohtml-<user>" in the temporary folder, made
// private from the start; one that is there already is used only as it
// would have been made. Empty, with why, when it cannot be.
QByteArray OwnTemporaryFolder(QString& why)
{
    const QByteArray own = QFile::encodeName(QDir::tempPath()) + "/tessivohtml-" + QByteArray::number(::geteuid());
    // Made first and checked afterwards, so two starts at once both get through: the later one
    // meets EEXIST and goes on to the check. The umask can only take rights away from 0700, so the
    // folder is at no moment open to others.
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST) {
        why = QStringLiteral("cannot create the folder \"%1\": %2").arg(QFile::decodeName(own), qt_error_string(errno));
        return {};
    }
    why = WhyNotPrivate(own);
    return why.isEmpty() ? own : QByteArray();
}

}  // namespace

std::span<const ErrorWords> FileErrorWords()
{
    // Static, because the returned span only points at the table. QT_TRANSLATE_NOOP marks the
    // words for translation and leaves them in English here.
    static constexpr ErrorWords Known[] = {
        {ENOENT, QT_TRANSLATE_NOOP("ErrorText", "No such file or directory")},
        {EACCES, QT_TRANSLATE_NOOP("ErrorText", "Permission denied")},
        {EPERM, QT_TRANSLATE_NOOP("ErrorText", "Operation not permitted")},
        {EISDIR, QT_TRANSLATE_NOOP("ErrorText", "Is a directory")},
        {ENOTDIR, QT_TRANSLATE_NOOP("ErrorText", "Not a directory")},
        {EEXIST, QT_TRANSLATE_NOOP("ErrorText", "File exists")},
        {ENOSPC, QT_TRANSLATE_NOOP("ErrorText", "No space left on device")},
        {EDQUOT, QT_TRANSLATE_NOOP("ErrorText", "Disk quota exceeded")},
        {EROFS, QT_TRANSLATE_NOOP("ErrorText", "Read-only file system")},
        {ELOOP, QT_TRANSLATE_NOOP("ErrorText", "Too many levels of symbolic links")},
        {ENAMETOOLONG, QT_TRANSLATE_NOOP("ErrorText", "File name too long")},
        {EFBIG, QT_TRANSLATE_NOOP("ErrorText", "File too large")},
        {EIO, QT_TRANSLATE_NOOP("ErrorText", "Input/output error")},
        {EBUSY, QT_TRANSLATE_NOOP("ErrorText", "Device or resource busy")},
        {ETXTBSY, QT_TRANSLATE_NOOP("ErrorText", "Text file busy")},
        {EMFILE, QT_TRANSLATE_NOOP("ErrorText", "Too many open files")},
        {ENXIO, QT_TRANSLATE_NOOP("ErrorText", "No such device or address")},
        {EINTR, QT_TRANSLATE_NOOP("ErrorText", "Interrupted system call")},
        };
    return Known;
}

QString HandOverName(const QString& name, QString& why)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // A relative path would depend on the working directory, so two starts could look in different
    // places. Why this folder was refused is dropped; why speaks of the fallback only.
    if (runtime.startsWith('/') && WhyNotPrivate(runtime).isEmpty())
        return QFile::decodeName(runtime) + QLatin1Char('/') + name;
    const QByteArray own = OwnTemporaryFolder(why);
    return own.isEmpty() ? QString() : QFile::decodeName(own) + QLatin1Char('/') + name;
}

void UsePrivateRuntimeFolder()
{
    // A value already set is kept, whatever it names; HandOverName() makes its own check of it.
    // When the fallback folder cannot be had, the variable stays unset.
    if (!qgetenv("XDG_RUNTIME_DIR").isEmpty())
        return;
    QString why;
    if (const QByteArray own = OwnTemporaryFolder(why); !own.isEmpty())
        qputenv("XDG_RUNTIME_DIR", own);
}

bool PeerIsThisUser(qintptr socket)
{
#ifdef SO_PEERCRED
    struct ucred peer {};
    socklen_t size = sizeof peer;
    // The kernel names the peer's user, not the peer itself. A failed call counts as another user.
    return ::getsockopt(int(socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
#else
    uid_t user = 0;
    gid_t group = 0;
    return ::getpeereid(int(socket), &user, &group) == 0 && user == ::geteuid();
#endif
}

namespace {

constexpr std::array<int, 4> WatchedSignals = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
int Pipe[2] = {-1, -1};
volatile sig_atomic_t Received = 0;
// Previous[i] belongs to WatchedSignals[i], so both need the same length.
struct sigaction Previous[4];

int SlotOf(int signal)
{
    for (std::size_t i = 0; i < WatchedSignals.size(); ++i)
        if (WatchedSignals[i] == signal)
            return int(i);
    return -1;
}

// Runs in the middle of whatever the thread was doing, so it may call only async-signal-safe
// functions: sigaction(), raise() and write() are.
extern "C" void OnTermination(int signal)
{
    const int slot = SlotOf(signal);
    if (Received != 0 && slot >= 0) {
        // The interface thread has not finished with the first one: the
        // handler that was there before (the file layer's cleanup, or the
        // default) ends the program now.
        ::sigaction(signal, &Previous[slot], nullptr);
        ::raise(signal);
        // The signal is blocked while its handler runs, so the raised one waits and reaches the
        // restored action once this returns.
        return;
    }
    Received = signal;
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(Pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationWatch::TerminationWatch(QObject* parent) : QObject(parent)
{
    // Without a pipe no handler is installed, and the signals keep the effect they had. Only the
    // first watch in the process gets further, as Pipe is filled once.
    if (Pipe[0] >= 0 || ::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        // Reads until the pipe is empty; the last read() fails at once thanks to O_NONBLOCK, where
        // a blocking pipe would hang the interface thread.
        while (::read(Pipe[0], &byte, 1) == 1)
            emit requested(int(byte));
    });
    for (std::size_t i = 0; i < WatchedSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = OnTermination;
        sigemptyset(&action.sa_mask);
        // Blocks all four during the handler, so that another of them cannot interrupt it between
        // testing and setting Received.
        for (const int other : WatchedSignals)
            sigaddset(&action.sa_mask, other);
        // Lets system calls that can be restarted go on after the handler instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(WatchedSignals[i], &action, &Previous[i]);
    }
}

TerminationWatch::~TerminationWatch()
{
    if (Pipe[0] < 0)
        return;
    for (std::size_t i = 0; i < WatchedSignals.size(); ++i)
        ::sigaction(WatchedSignals[i], &Previous[i], nullptr);
}

void TerminationWatch::EndAsSignalled(int signal)
{
    if (signal <= 0)
        return;
    ::signal(signal, SIG_DFL);
    // A blocked signal would only stay pending after raise(), so it is unblocked first. The parent
    // then sees a death by signal and not an exit code; a shell shows SIGTERM (15) as 128 + 15 =
    // 143.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
}

}  // namespace platform
