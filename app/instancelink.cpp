/*
 * Carries requests between a new start and the window already running, over a local socket whose
 * name both sides compute with ServerName. HandOver and PlacementFromRunning are the asking side:
 * each sends one request through Ask and blocks for the reply. listen and serve are the answering
 * side, which works from the event loop and keeps a connection until the peer closes it or sends
 * something unfit. Both sides check the peer's user before any request or reply passes.
 */
#include "instancelink.h"

#include <QLocalServer>
#include <QLocalSocket>

#include "platform.h"

namespace {

// Each wait gets this time afresh, so a slow peer can hold a caller longer than 3 seconds in all.
constexpr int TimeoutMs = 3000;
constexpr int Offset = 32;

// One request line out, one reply line back: "OPEN" and a path per line,
// ended by an empty line, is answered "OK"; "WHERE" is answered "AT x y".
// Only a window of this user's is asked.
std::optional<QByteArray> Ask(const QByteArray& request)
{
    const QString name = InstanceLink::ServerName();
    if (name.isEmpty())
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(TimeoutMs) || !platform::PeerIsThisUser(socket.socketDescriptor()))
        return std::nullopt;
    socket.write(request);
    if (!socket.waitForBytesWritten(TimeoutMs))
        return std::nullopt;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(TimeoutMs))
            return std::nullopt;
    }
    return socket.readLine().trimmed();
}

}  // namespace

InstanceLink::InstanceLink(QObject* parent) : QObject(parent) {}

QString InstanceLink::ServerName(QString* why)
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    // Turns ":0" into "_0" and leaves "wayland-0" alone; a slash is replaced too, so the display
    // cannot add a folder to the name.
    for (QChar& c : display)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    QString reason;
    const QString name = platform::HandOverName(QStringLiteral("tessivohtml-%1-%2").arg(platform::UserKey(), display),
                                                reason);
    if (why)
        *why = reason;
    return name;
}

bool InstanceLink::HandOver(const QStringList& files)
{
    QByteArray request = "OPEN\n";
    for (const QString& file : files)
        request += file.toUtf8() + '\n';
    request += '\n';
    const auto reply = Ask(request);
    return reply && *reply == "OK";
}

std::optional<QPoint> InstanceLink::PlacementFromRunning()
{
    const auto reply = Ask("WHERE\n");
    if (!reply || !reply->startsWith("AT "))
        return std::nullopt;
    const QList<QByteArray> parts = reply->split(' ');
    if (parts.size() != 3)
        return std::nullopt;
    return QPoint(parts[1].toInt(), parts[2].toInt());
}

bool InstanceLink::listen()
{
    if (server_)
        return server_->isListening();
    const QString name = ServerName();
    if (name.isEmpty())
        return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceLink::serve);
    if (server_->listen(name))
        return true;
    // A name left by a window that crashed: nobody answers on it.
    QLocalSocket probe;
    probe.connectToServer(name);
    // An answer means a live window owns the name, which must then stay; only after a failed probe
    // is the leftover removed, so that the second listen can succeed.
    if (probe.waitForConnected(200))
        return false;
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

bool InstanceLink::listening() const
{
    return server_ && server_->isListening();
}

void InstanceLink::serve()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Another user's program never gets an answer.
        if (!platform::PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Runs for each arrival of data. peek leaves the bytes in the socket, so an unfinished
        // request is seen again from its start, with the new part, next time.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // The whole request first: OPEN ends with an empty line.
            const QByteArray pending = socket->peek(socket->bytesAvailable());
            if (pending.startsWith("WHERE\n")) {
                socket->readAll();
                // Each answer moves one step further: with the window at 100,50 the first asker
                // gets 132,82 and the second 164,114.
                ++placed_;
                const QPoint at = (position_ ? position_() : QPoint()) + QPoint(Offset, Offset) * placed_;
                socket->write(QByteArray("AT ") + QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()) +
                              '\n');
                return;
            }
            if (!pending.startsWith("OPEN\n") || !pending.contains("\n\n")) {
                // "OP" may still grow into a request and waits; "HELLO" cannot and is cut off, as
                // is an unfinished request of more than 1,048,576 bytes.
                const bool begun = QByteArray("OPEN\n").startsWith(pending.left(5)) ||
                                   QByteArray("WHERE\n").startsWith(pending.left(6));
                if (pending.size() > (1 << 20) || !begun)
                    socket->abort();
                return;
            }
            const QByteArray request = socket->readAll();
            QStringList files;
            for (const QByteArray& line : request.split('\n').mid(1))
                if (!line.isEmpty())
                    files << QString::fromUtf8(line);
            socket->write("OK\n");
            // Sent before the signal, so the waiting start gets its OK however long the slots take
            // with the files.
            socket->flush();
            emit filesArrived(files);
        });
    }
}
