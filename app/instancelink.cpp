/*
 * Speaks a small line protocol over a local socket, so that a later start can pass its files to an
 * open window or ask where to place itself. The asking side blocks, with a limit on each wait, and
 * needs no event loop; the answering side is driven by socket signals once listen has taken the
 * name. Both sides build the name with ServerName, so they meet only when user and display give
 * the same one.
 */
#include "instancelink.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include "platform.h"

namespace {

// Limits each wait by itself, not the whole exchange: connecting, writing and each wait for more
// of the reply may take this long.
constexpr int TimeoutMs = 3000;
constexpr int Offset = 32;

// One request line out, one reply line back: "OPEN" and a path per line,
// ended by an empty line, is answered "OK"; "WHERE" is answered "AT x y".
std::optional<QByteArray> Ask(const QByteArray& request)
{
    QLocalSocket socket;
    socket.connectToServer(InstanceLink::ServerName());
    if (!socket.waitForConnected(TimeoutMs))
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

QString InstanceLink::ServerName()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    // Keeps the display part a single file name: ":0" becomes "_0", and a slash in WAYLAND_DISPLAY
    // cannot add folders to the path.
    for (QChar& c : display)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    const QString name = QStringLiteral("tessivohtml-%1-%2").arg(platform::UserKey(), display);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : runtime + QLatin1Char('/') + name;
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
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceLink::serve);
    if (server_->listen(ServerName()))
        return true;
    // A name left by a window that crashed: nobody answers on it.
    QLocalSocket probe;
    probe.connectToServer(ServerName());
    if (probe.waitForConnected(200))
        return false;
    // Removed only after the probe got no answer; doing it earlier would cut a running window off
    // from later starts.
    QLocalServer::removeServer(ServerName());
    return server_->listen(ServerName());
}

bool InstanceLink::listening() const
{
    return server_ && server_->isListening();
}

void InstanceLink::serve()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Peeking leaves the bytes buffered, so a request arriving in pieces is examined from its
        // start each time.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // The whole request first: OPEN ends with an empty line.
            const QByteArray pending = socket->peek(socket->bytesAvailable());
            if (pending.startsWith("WHERE\n")) {
                socket->readAll();
                ++placed_;
                // Each request moves one step further: with the window at 100,50 the first gets
                // 132,82 and the second 164,114.
                const QPoint at = (position_ ? position_() : QPoint()) + QPoint(Offset, Offset) * placed_;
                socket->write(QByteArray("AT ") + QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()) +
                              '\n');
                return;
            }
            if (!pending.startsWith("OPEN\n") || !pending.contains("\n\n")) {
                // A partial "OP" may still become OPEN and is waited for; "HELLO" fits neither
                // word and ends the connection, as does an unfinished request above 1048576 bytes.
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
            // Answered before the signal, so slow work in a receiver does not make the asking side
            // time out.
            socket->write("OK\n");
            socket->flush();
            emit filesArrived(files);
        });
    }
}
