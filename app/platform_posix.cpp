/*
 * Answers the start-up questions from the environment and the user ids, and carries termination
 * signals out of signal context. The constructor of TerminationWatch makes a pipe and then
 * installs one handler for four signals; the handler writes the signal number as a byte, and a
 * notifier on the read end emits requested from the event loop. Pipe, Received and Previous belong
 * to the whole process, because a signal handler gets no object to work on.
 */
#include "platform.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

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

constexpr std::array<int, 4> WatchedSignals = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
int Pipe[2] = {-1, -1};
volatile sig_atomic_t Received = 0;
// What was installed before, in the order of WatchedSignals; SlotOf gives the index.
struct sigaction Previous[4];

int SlotOf(int signal)
{
    for (std::size_t i = 0; i < WatchedSignals.size(); ++i)
        if (WatchedSignals[i] == signal)
            return int(i);
    return -1;
}

extern "C" void OnTermination(int signal)
{
    const int slot = SlotOf(signal);
    if (Received != 0 && slot >= 0) {
        // The interface thread has not finished with the first one: the
        // handler that was there before (the file layer's cleanup, or the
        // default) ends the program now.
        ::sigaction(signal, &Previous[slot], nullptr);
        ::raise(signal);
        // The signal is blocked while its handler runs, so the raised one reaches the restored
        // handler only after this return.
        return;
    }
    Received = signal;
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(Pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationWatch::TerminationWatch(QObject* parent) : QObject(parent)
{
    // The pipe comes first, so that no handler runs without a write end. Being non-blocking, it
    // cannot hold up the handler when full, and the read loop below ends once it is empty.
    if (Pipe[0] >= 0 || ::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(Pipe[0], &byte, 1) == 1)
            emit requested(int(byte));
    });
    for (std::size_t i = 0; i < WatchedSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = OnTermination;
        sigemptyset(&action.sa_mask);
        for (const int other : WatchedSignals)
            sigaddset(&action.sa_mask, other);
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
    // A raised signal that is blocked would only stay pending.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
}

}  // namespace platform
