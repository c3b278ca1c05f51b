// The running window's hand-over: where its socket may live, who may talk to
// it, and when a request is whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/instancelink.h"
#include "app/platform.h"

namespace {

// Sets an environment variable while it lives.
class Setting {
public:
    // The old value is read before the new one is set. qgetenv returns an empty array for both an
    // unset and an empty variable, so had_ records which it was.
    Setting(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    // Puts back the earlier state, removing the variable if it was not set before. Nested settings
    // of one variable undo themselves in reverse order.
    ~Setting()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    QByteArray old_;
    bool had_;
};

TEST(InstanceLink, ARequestInTwoReadsIsAnsweredOnlyOnceWhole)
{
    InstanceLink link;
    ASSERT_TRUE(link.listen());
    QSignalSpy arrived(&link, &InstanceLink::filesArrived);
    QLocalSocket client;
    client.connectToServer(InstanceLink::ServerName());
    ASSERT_TRUE(client.waitForConnected(3000));
    // The closing empty line is held back, so this is only the first part of a request.
    client.write("OPEN\n/src/a.pas\n");
    ASSERT_TRUE(client.waitForBytesWritten(3000));
    // Runs the event loop, giving the link time to read the first part and to answer too early if
    // it were going to.
    QTest::qWait(200);
    EXPECT_EQ(client.bytesAvailable(), 0) << "answered before the closing empty line";
    EXPECT_EQ(arrived.count(), 0);
    client.write("/src/b.pas\n\n");
    ASSERT_TRUE(client.waitForBytesWritten(3000));
    // Polls for up to 100 * 20 ms = 2 s. Each wait runs this thread's event loop, which a blocking
    // wait on the client would not do.
    for (int i = 0; i < 100 && !client.canReadLine(); ++i)
        QTest::qWait(20);
    EXPECT_EQ(client.readLine(), "OK\n");
    // One signal for the whole request, carrying the paths from both writes in order and without
    // the OPEN line.
    ASSERT_EQ(arrived.count(), 1);
    EXPECT_EQ(arrived.at(0).at(0).toStringList(), (QStringList{"/src/a.pas", "/src/b.pas"}));
}

// The socket's folder is the user's alone: the runtime folder when it is,
// else one of the user's own in the temporary folder; none at all rather
// than one others could reach.
TEST(InstanceLink, TheSocketLivesOnlyInAFolderOfTheUsersOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString open = dir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    // Set with chmod, since the mode mkpath gives depends on the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    ASSERT_EQ(::chmod(QFile::encodeName(temp).constData(), 01777), 0);
    // Redirects the temporary folder for the whole test, so the fallback folder is made inside
    // dir.
    const Setting tmpdir("TMPDIR", QFile::encodeName(temp));
    const QString own = temp + QStringLiteral("/tessivohtml-") + QString::number(::geteuid());

    {
        // QTemporaryDir makes its folder accessible to its owner alone, so dir itself qualifies as
        // a runtime folder.
        const Setting runtime("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        EXPECT_TRUE(InstanceLink::ServerName().startsWith(dir.path() + QLatin1Char('/')));
    }
    // Three unusable runtime folders: none given, one others may enter, and a relative path. The
    // fallback made in the first round stays, so later rounds also check that an existing one is
    // accepted.
    for (const QByteArray& runtime : {QByteArray(), QFile::encodeName(open), QByteArray("relative")}) {
        SCOPED_TRACE(runtime.constData());
        const Setting setting("XDG_RUNTIME_DIR", runtime);
        QString why;
        EXPECT_TRUE(InstanceLink::ServerName(&why).startsWith(own + QLatin1Char('/'))) << why.toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }

    // Made by someone else first, or open to others: no socket at all.
    const Setting runtime("XDG_RUNTIME_DIR", QByteArray());
    // rmdir succeeds only on an empty folder, and it clears the name for the rows below.
    ASSERT_EQ(::rmdir(QFile::encodeName(own).constData()), 0);
    struct Row {
        const char* what;
        std::function<void()> plant;
        const char* why;
    };
    // Each row puts something in the fallback's place and names words the reason must contain. The
    // link leads to a folder that would qualify by itself, so being a link is enough for refusal.
    // Changing the owner needs root; otherwise the third row's folder remains the user's own, and
    // its empty text skips the checks.
    const std::vector<Row> rows = {
        {"a folder others may enter", [&] { ::mkdir(QFile::encodeName(own).constData(), 0755); }, "others may enter"},
        {"a link to the user's own folder",
         [&] {
             ASSERT_EQ(::symlink(QFile::encodeName(dir.path()).constData(), QFile::encodeName(own).constData()), 0);
         },
         "is no folder"},
        {"another user's folder",
         [&] {
             ::mkdir(QFile::encodeName(own).constData(), 0700);
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(QFile::encodeName(own).constData(), 61002, 61002), 0);
             }
         },
         ::geteuid() == 0 ? "belongs to another user" : ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.plant();
        QString why;
        const QString name = InstanceLink::ServerName(&why);
        if (*row.why) {
            EXPECT_TRUE(name.isEmpty()) << name.toStdString();
            EXPECT_TRUE(why.contains(QLatin1String(row.why))) << why.toStdString();
            // Without a name, both sides must give up: no listening and no handing over.
            InstanceLink link;
            EXPECT_FALSE(link.listen());
            EXPECT_FALSE(InstanceLink::HandOver({QStringLiteral("/src/a.pas")}));
        }
        // Removes a link itself and fails on a folder, which the next line then deletes. In the
        // other order, removeRecursively would follow the link and empty dir.
        QFile::remove(own);
        QDir(own).removeRecursively();
    }
}

TEST(InstanceLink, APeerOfAnotherUserIsToldApart)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both ends of the pair belong to this process, so the peer is this user.
    EXPECT_TRUE(platform::PeerIsThisUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    if (::geteuid() != 0)
        GTEST_SKIP() << "connecting as another user needs root";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The child runs under another user id and must be able to pass through the folder; the socket
    // file needs write permission for connecting too.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("s")));
    // Strictly less, so a zero byte from the cleared struct still ends the path.
    ASSERT_LT(std::size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::chmod(path.constData(), 0777), 0);
    // Listening starts before the fork, so the child can connect even before accept is called.
    ASSERT_EQ(::listen(server, 1), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The group ids change first, because after giving up root's user id the process could no
        // longer change them.
        if (::setresgid(61002, 61002, 61002) != 0 || ::setresuid(61002, 61002, 61002) != 0 ||
            ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(1);
        // Blocks until the parent closes its end, keeping the peer alive while it is examined; the
        // close reads as 0 and gives exit code 0. _exit skips the destructors, so the child does
        // not delete the temporary folder.
        char byte = 0;
        ::_exit(::read(client, &byte, 1) >= 0 ? 0 : 2);
    }
    const int accepted = ::accept(server, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_FALSE(platform::PeerIsThisUser(accepted));
    ::close(accepted);
    ::close(server);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Code 1 would mean that the child could not switch user or connect, 2 that its read failed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
