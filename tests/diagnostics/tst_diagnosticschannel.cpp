// The local channel on which voxbox asks overlaydesk for its diagnostics
// archive: the wire's header both ways, an archive made in memory and
// received intact, and an asker that stays bounded whatever is (or is not) at
// the other end.
#include "archivecontents.h"
#include "diagnosticsbundle.h"
#include "diagnosticschannel.h"
#include "diagnosticschannelwire.h"
#include "diagnosticsrequest.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Wire = DiagnosticsChannelWire;
using Status = Wire::Header::Status;
using Failure = DiagnosticsRequest::Failure;

// Lets the test data tables hold these two enums as columns, which QFETCH needs for header_data
// and request_hostileServer_data.
Q_DECLARE_METATYPE(Status)
Q_DECLARE_METATYPE(Failure)

namespace {

constexpr int Patience = 20000;  ///< ms; an upper bound for "it happened", never a speed check

// Makes deterministic filler so an archive can be compared byte for byte. fillRange writes size /
// 4 whole 32-bit words over the uninitialized buffer.
QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run, so a failing row can be repeated.
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// Stands for "finished() did not come exactly once" in a result.
constexpr auto NotOnce = Failure(-1);

// Asks on `name` and waits for the one answer.
DiagnosticsRequest::Result ask(const QString &name, int timeoutMs = DiagnosticsRequest::DefaultTimeoutMs)
{
    DiagnosticsRequest request;
    request.setServerName(name);
    request.setTimeout(timeoutMs);
    DiagnosticsRequest::Result result;
    int answers = 0;
    // Counts every emission rather than only the first, so a second finished() shows up as a
    // failure instead of quietly replacing the result.
    QObject::connect(&request, &DiagnosticsRequest::finished, [&](const DiagnosticsRequest::Result &r) {
        result = r;
        ++answers;
    });
    // A start() that fails or a wait that runs past Patience leaves the result marked NotOnce. Any
    // expected Failure then fails to compare against it.
    if (!request.start() || !QTest::qWaitFor([&answers] { return answers > 0; }, Patience))
        result.failure = NotOnce;
    QTest::qWait(20);  // nothing more comes after it
    // Zero answers and two or more answers are treated the same way: either one breaks the
    // one-answer rule.
    if (answers != 1)
        result.failure = NotOnce;
    return result;
}

// A socket file as a program leaves it that ended without removing it.
bool leaveStaleSocket(const QString &name)
{
    // Binding creates the socket file. Closing the descriptor without unlinking leaves a file that
    // nobody listens on, so a connect to it is refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    // sun_path needs room for the terminating zero that the zeroed address provides. A path as
    // long as sun_path or longer is rejected rather than cut short.
    if (fd < 0 || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::copy(path.cbegin(), path.cend(), address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    // Reports success only if the file is really left behind, so tests that rely on it start from
    // the state they claim.
    return bound && QFileInfo::exists(name);
}

// A server that answers every connection by a script of its own.
class HostileServer
{
public:
    using Script = std::function<void(QLocalSocket *)>;

    // Listens right away. Callers check isListening() because a failed listen is not reported
    // here.
    HostileServer(const QString &name, Script script)
    {
        server.listen(name);
        // One newConnection signal can stand for several pending sockets, so the loop drains them
        // all. Each socket is handed to the script, which decides what, if anything, gets written.
        QObject::connect(&server, &QLocalServer::newConnection, [this, script] {
            while (QLocalSocket *socket = server.nextPendingConnection())
                script(socket);
        });
    }
    bool isListening() const { return server.isListening(); }

private:
    QLocalServer server;
};

} // namespace

class TestDiagnosticsChannel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void header_data();
    void header();
    void refusal_oneBoundedLine();
    void serverName_privateToTheUser();
    void channel_deliversArchiveIntact_data();
    void channel_deliversArchiveIntact();
    void channel_bundleArchiveReadsBack();
    void channel_refusalReachesAsker();
    void channel_oneAskerAtATime();
    void channel_secondAskerWaitsItsTurn();
    void channel_answersNoStranger();
    void channel_takesOverStaleSocketNotLiveOne();
    void request_noServer_data();
    void request_noServer();
    void request_hostileServer_data();
    void request_hostileServer();
    void request_otherUsersServerRefused();

private:
    // Shared by every test function; its sockets and copied archives are removed when the object
    // is destroyed.
    QTemporaryDir dir;
    QString name;
    // Counts init() calls, so every test function and every data row gets its own socket path and
    // never meets a socket left by an earlier row.
    int run = 0;
};

void TestDiagnosticsChannel::initTestCase()
{
    QVERIFY(dir.isValid());
}

// QtTest runs this before each test function and before each of its data rows.
void TestDiagnosticsChannel::init()
{
    name = dir.filePath(QStringLiteral("channel-%1").arg(++run));
}

void TestDiagnosticsChannel::header_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<Status>("status");
    QTest::addColumn<qint64>("bytes");
    // For Refused rows this column holds the message; for every other row it holds the file name.
    QTest::addColumn<QString>("text");  // the file name, or the refusal

    const QByteArray max = QByteArray::number(Wire::MaxArchiveBytes);
    const QByteArray over = QByteArray::number(Wire::MaxArchiveBytes + 1);
    // The "xyz" after the newline shows that the header stops at the first line end, and that
    // whatever follows is not part of it.
    QTest::newRow("archive") << QByteArray("QORDIAG 1 OK 1234 overlaydesk-diagnostics-2024-05-01-1032.tar.gz\nxyz")
                             << Status::Archive << qint64(1234) << "overlaydesk-diagnostics-2024-05-01-1032.tar.gz";
    QTest::newRow("archive at the bound, zip") << "QORDIAG 1 OK " + max + " d.zip\n" << Status::Archive
                                               << Wire::MaxArchiveBytes << "d.zip";
    QTest::newRow("one byte over the bound") << "QORDIAG 1 OK " + over + " d.zip\n" << Status::TooLarge
                                             << Wire::MaxArchiveBytes + 1 << "d.zip";
    // A size that overflows qint64 is rejected as Garbage rather than being wrapped into some
    // other value.
    QTest::newRow("more bytes than a qint64") << QByteArray("QORDIAG 1 OK 99999999999999999999 d.zip\n")
                                              << Status::Garbage << qint64(0) << "";
    QTest::newRow("refusal") << QByteArray("QORDIAG 1 ERROR no ports found\n") << Status::Refused << qint64(0)
                             << "no ports found";
    QTest::newRow("header not yet whole") << QByteArray("QORDIAG 1 OK 12") << Status::Incomplete << qint64(0) << "";
    // Incomplete is only for a header that may still end. MaxHeaderBytes bytes with no newline can
    // never become a valid header, so they are Garbage.
    QTest::newRow("no line end within the bound") << QByteArray(Wire::MaxHeaderBytes, 'Q') << Status::Garbage
                                                  << qint64(0) << "";
    // A zero size is rejected just like a negative or hex one: an archive must announce at least
    // one byte.
    QTest::newRow("empty archive") << QByteArray("QORDIAG 1 OK 0 d.zip\n") << Status::Garbage << qint64(0) << "";
    QTest::newRow("negative size") << QByteArray("QORDIAG 1 OK -5 d.zip\n") << Status::Garbage << qint64(0) << "";
    QTest::newRow("size in hex") << QByteArray("QORDIAG 1 OK 0x10 d.zip\n") << Status::Garbage << qint64(0) << "";
    QTest::newRow("name with a folder") << QByteArray("QORDIAG 1 OK 10 ../d.zip\n") << Status::Garbage << qint64(0)
                                        << "";
    QTest::newRow("name of a program") << QByteArray("QORDIAG 1 OK 10 setup.exe\n") << Status::Garbage << qint64(0)
                                       << "";
    QTest::newRow("hidden name") << QByteArray("QORDIAG 1 OK 10 .tar.gz\n") << Status::Garbage << qint64(0) << "";
    QTest::newRow("other version") << QByteArray("QORDIAG 2 OK 10 d.zip\n") << Status::Garbage << qint64(0) << "";
    QTest::newRow("not ours") << QByteArray("HTTP/1.1 200 OK\r\n") << Status::Garbage << qint64(0) << "";
}

void TestDiagnosticsChannel::header()
{
    QFETCH(QByteArray, received);
    QFETCH(Status, status);
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    // Every field is checked on every row, so a rejected header must also leave bytes at 0 and the
    // file name empty.
    const Wire::Header header = Wire::readHeader(received);
    QCOMPARE(header.status, status);
    QCOMPARE(header.bytes, bytes);
    QCOMPARE(status == Status::Refused ? header.message : header.fileName, text);
    // length counts through the newline. For "QORDIAG 1 ERROR no ports found\n" the newline sits
    // at index 30, so length is 31.
    if (status == Status::Archive || status == Status::Refused)
        QCOMPARE(header.length, received.indexOf('\n') + 1);

    // What the answering end writes reads back as written.
    if (status == Status::Archive) {
        const Wire::Header written = Wire::readHeader(Wire::archiveHeader(bytes, text));
        QCOMPARE(written.status, Status::Archive);
        QCOMPARE(written.fileName, text);
    }
}

// A refusal stays one line within its bound, whatever the reason holds.
void TestDiagnosticsChannel::refusal_oneBoundedLine()
{
    // Mixes CR, LF, a tab and 300 characters of é, which take 600 bytes in UTF-8, to push past the
    // message bound.
    const QString reason = QStringLiteral("端口\r\nbusy\t") + QString(300, QChar(0x00e9));
    const QByteArray line = Wire::refusalHeader(reason);
    QCOMPARE(line.count('\n'), 1);
    QVERIFY(line.endsWith('\n'));
    const Wire::Header header = Wire::readHeader(line);
    QCOMPARE(header.status, Status::Refused);
    // The expected text shows that CR, LF and the tab each become one space, so "\r\n" turns into
    // two spaces.
    QVERIFY(header.message.startsWith(QStringLiteral("端口  busy ")));
    // The message is cut to fit MaxMessageBytes, and because no replacement character may appear,
    // the cut cannot fall inside a multi-byte character.
    QVERIFY(header.message.toUtf8().size() <= Wire::MaxMessageBytes);
    QVERIFY(!header.message.contains(QChar::ReplacementCharacter));
}

void TestDiagnosticsChannel::serverName_privateToTheUser()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // The guard restores the variable when the function leaves by any path, including an early
    // return from a failed QCOMPARE.
    const auto restore = qScopeGuard([&runtime] { qputenv("XDG_RUNTIME_DIR", runtime); });
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    QCOMPARE(Wire::serverName(), dir.filePath(QStringLiteral("overlaydesk-diagnostics")));
    // Without a folder of the user's own, the name carries the user's id.
    for (const QByteArray &none : {QByteArray(), QByteArray("relative/dir"), QFile::encodeName(dir.filePath("absent"))}) {
        // The three cases are unset, relative and nonexistent. In each one the name falls back to
        // one carrying the numeric user id.
        qputenv("XDG_RUNTIME_DIR", none);
        QCOMPARE(Wire::serverName(), QStringLiteral("overlaydesk-diagnostics-%1").arg(::getuid()));
    }
}

void TestDiagnosticsChannel::channel_deliversArchiveIntact_data()
{
    // The second row sends exactly MaxArchiveBytes, the largest size the header accepts as
    // Archive.
    QTest::addColumn<qsizetype>("size");
    QTest::newRow("small") << qsizetype(3000);
    QTest::newRow("at the bound") << qsizetype(Wire::MaxArchiveBytes);
}

void TestDiagnosticsChannel::channel_deliversArchiveIntact()
{
    QFETCH(qsizetype, size);
    const QByteArray bytes = noise(size);
    // The maker runs for each request; the third member, when set, turns the answer into a
    // refusal, as channel_refusalReachesAsker shows.
    DiagnosticsChannel channel([&bytes] {
        return DiagnosticsChannel::Archive{QStringLiteral("overlaydesk-diagnostics-2024-05-01-1032.tar.gz"), bytes, {}};
    });
    QVERIFY2(channel.listen(name), qPrintable(channel.errorString()));

    // Two rounds show that the channel keeps serving after a complete answer.
    for (int round = 0; round < 2; ++round) {
        const DiagnosticsRequest::Result result = ask(name);
        QCOMPARE(result.failure, Failure::None);
        QCOMPARE(result.fileName, QStringLiteral("overlaydesk-diagnostics-2024-05-01-1032.tar.gz"));
        QVERIFY(result.archive == bytes);
    }
    // QTRY polls, so the count may reach 2 after the asker already has its result.
    QTRY_COMPARE(channel.archivesSent(), 2);
}

// The archive made from a bundle, in memory, reads back part by part.
void TestDiagnosticsChannel::channel_bundleArchiveReadsBack()
{
    DiagnosticsBundle bundle;
    int collected = 0;
    // The counter shows when and how often the bundle is collected; the qint64 argument is not
    // used here.
    bundle.add(QStringLiteral("Versions"), QStringLiteral("versions.txt"), [&collected](qint64) {
        ++collected;
        return QByteArray("program: overlaydesk 1.0.0\n");
    });
    bundle.add(QStringLiteral("Link record"), QStringLiteral("link-record.csv"),
               [](qint64) { return QByteArray("# traffic record, format 1\n"); });
    DiagnosticsChannel channel(bundle);
    QVERIFY(channel.listen(name));
    // Zero right after listen and exactly one after a single ask show that collection happens once
    // per request, not up front.
    QCOMPARE(collected, 0);  // made when asked, not before

    const DiagnosticsRequest::Result result = ask(name);
    QCOMPARE(result.failure, Failure::None);
    QCOMPARE(collected, 1);
    QVERIFY(result.fileName.startsWith(QLatin1String("overlaydesk-diagnostics-")));
    QVERIFY(result.fileName.endsWith(QLatin1String(".tar.gz")));
    const QString copy = dir.filePath(result.fileName);
    QFile file(copy);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(result.archive) == result.archive.size());
    file.close();
    const ArchiveContents contents = ArchiveContents::read(copy);
    QVERIFY2(contents.error.isEmpty(), qPrintable(contents.error));
    // chopped(7) drops ".tar.gz", so "overlaydesk-diagnostics-X.tar.gz" gives the folder
    // "overlaydesk-diagnostics-X/" that holds every part.
    const QString folder = result.fileName.chopped(7) + QLatin1Char('/');
    // Both parts appear under the folder in sorted order, named by the file names given to add(),
    // not by their labels.
    QCOMPARE(contents.files.keys(), (QStringList{folder + "link-record.csv", folder + "versions.txt"}));
    QCOMPARE(contents.files.value(folder + "versions.txt"), QByteArray("program: overlaydesk 1.0.0\n"));
}

void TestDiagnosticsChannel::channel_refusalReachesAsker()
{
    // Empty name and bytes with a reason set: the reason reaches the asker as detail, and no
    // archive is counted as sent.
    DiagnosticsChannel channel([] { return DiagnosticsChannel::Archive{{}, {}, QStringLiteral("no part to collect")}; });
    QVERIFY(channel.listen(name));
    const DiagnosticsRequest::Result result = ask(name);
    QCOMPARE(result.failure, Failure::Refused);
    QCOMPARE(result.detail, QStringLiteral("no part to collect"));
    QVERIFY(result.archive.isEmpty());
    QCOMPARE(channel.archivesSent(), 0);
}

// One asker at a time: those that hold their turn without asking are dropped
// in time, a few more wait their turn, any beyond are told the channel is busy.
void TestDiagnosticsChannel::channel_oneAskerAtATime()
{
    DiagnosticsChannel channel([] { return DiagnosticsChannel::Archive{QStringLiteral("d.zip"), "zip", {}}; });
    QVERIFY(channel.listen(name));
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    // MaxWaiting + 1 silent sockets fill the one turn plus the whole waiting line, so the next
    // asker finds no room.
    for (int i = 0; i <= DiagnosticsChannel::MaxWaiting; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(name);
        QVERIFY(silent.back()->waitForConnected(Patience));
    }
    // Gives the channel time to accept every silent socket before the real asker arrives;
    // otherwise the asker could take a place in line.
    QTest::qWait(50);

    // Refused with a busy reason, not TimedOut: a request beyond the line is turned away at once
    // instead of being held.
    DiagnosticsRequest::Result result = ask(name);
    QCOMPARE(result.failure, Failure::Refused);
    QVERIFY2(result.detail.contains(QLatin1String("other requests")), qPrintable(result.detail));

    // All of the silent ones are dropped within the time to ask, counted from
    // their arrival, whatever their place in the queue.
    QElapsedTimer dropping;
    // Timed from here, while the silent sockets arrived before it, so the bound below is loose
    // enough. If each socket waited a full RequestTimeoutMs only after the one before it was
    // dropped, the total would be MaxWaiting + 1 timeouts and the check would fail.
    dropping.start();
    for (const auto &socket : silent) {
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QLocalSocket::UnconnectedState, Patience);
        QCOMPARE(socket->bytesAvailable(), qint64(0));
    }
    // Turn after turn of the full time would take MaxWaiting + 1 of them.
    QVERIFY2(dropping.elapsed() < DiagnosticsChannel::MaxWaiting * DiagnosticsChannel::RequestTimeoutMs,
             qPrintable(QString::number(dropping.elapsed())));
    // Once the silent ones are gone, the channel answers normally again.
    result = ask(name);
    QCOMPARE(result.failure, Failure::None);
    QCOMPARE(result.archive, QByteArray("zip"));
}

// One that asks behind an asker still busy is answered in its turn.
void TestDiagnosticsChannel::channel_secondAskerWaitsItsTurn()
{
    DiagnosticsChannel channel([] { return DiagnosticsChannel::Archive{QStringLiteral("d.zip"), "zip", {}}; });
    QVERIFY(channel.listen(name));
    QLocalSocket slow;
    slow.connectToServer(name);
    QVERIFY(slow.waitForConnected(Patience));
    // Only the first five bytes of the request: the connection holds the turn with a request that
    // never completes.
    slow.write(QByteArray(Wire::Request).left(5));
    QVERIFY(slow.waitForBytesWritten(Patience));

    const DiagnosticsRequest::Result result = ask(name);
    QCOMPARE(result.failure, Failure::None);
    QCOMPARE(result.archive, QByteArray("zip"));
    // By the time the second asker has its archive, the incomplete one has been closed.
    QCOMPARE(slow.state(), QLocalSocket::UnconnectedState);
}

// Whatever else comes is closed without a word, and the channel serves on.
void TestDiagnosticsChannel::channel_answersNoStranger()
{
    int made = 0;
    DiagnosticsChannel channel([&made] {
        ++made;
        return DiagnosticsChannel::Archive{QStringLiteral("d.zip"), "zip", {}};
    });
    QVERIFY(channel.listen(name));
    // One foreign protocol line and 100000 bytes with no line end; both must be dropped without
    // any reply.
    for (const QByteArray &words : {QByteArray("GET / HTTP/1.1\r\n\r\n"), QByteArray(100000, 'Q')}) {
        QLocalSocket stranger;
        stranger.connectToServer(name);
        QVERIFY(stranger.waitForConnected(Patience));
        stranger.write(words);
        QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, Patience);
        QCOMPARE(stranger.readAll(), QByteArray());
    }
    // The archive maker never ran for a stranger, so foreign input costs no collection work.
    QCOMPARE(made, 0);
    QCOMPARE(ask(name).failure, Failure::None);
}

void TestDiagnosticsChannel::channel_takesOverStaleSocketNotLiveOne()
{
    // The file exists before listen, so listen must replace a path that has no live listener
    // behind it.
    QVERIFY(leaveStaleSocket(name));

    DiagnosticsChannel channel([] { return DiagnosticsChannel::Archive{QStringLiteral("d.zip"), "zip", {}}; });
    QVERIFY2(channel.listen(name), qPrintable(channel.errorString()));
    QCOMPARE(ask(name).failure, Failure::None);

    DiagnosticsChannel second([] { return DiagnosticsChannel::Archive{QStringLiteral("e.zip"), "other", {}}; });
    // A second channel must not take the name from a live one. The following ask still gets "zip"
    // from the first channel, which shows it kept serving.
    QVERIFY(!second.listen(name));
    QVERIFY(!second.errorString().isEmpty());
    QCOMPARE(ask(name).archive, QByteArray("zip"));
}

void TestDiagnosticsChannel::request_noServer_data()
{
    QTest::addColumn<bool>("staleSocket");
    QTest::newRow("no socket") << false;
    QTest::newRow("socket left by an ended program") << true;
}

void TestDiagnosticsChannel::request_noServer()
{
    QFETCH(bool, staleSocket);
    // A leftover file with no listener must give NoServer just like a missing file, not some other
    // failure.
    if (staleSocket)
        QVERIFY(leaveStaleSocket(name));
    const DiagnosticsRequest::Result result = ask(name);
    QCOMPARE(result.failure, Failure::NoServer);
}

void TestDiagnosticsChannel::request_hostileServer_data()
{
    QTest::addColumn<int>("behaviour");
    // The integer selects a case in request_hostileServer's switch; the Failure is what the asker
    // must report for it.
    QTest::addColumn<Failure>("failure");

    // Behaviours of the server, by number (see request_hostileServer).
    QTest::newRow("announces an archive over the bound") << 0 << Failure::TooLarge;
    // 101 bytes follow a header that announced 100, so the extra byte makes the whole answer
    // Garbage.
    QTest::newRow("sends more than it announced") << 1 << Failure::Garbage;
    QTest::newRow("answers in another protocol") << 2 << Failure::Garbage;
    QTest::newRow("a header without end, 8 MiB") << 3 << Failure::Garbage;
    // With 100 bytes announced and one byte every 100 ms, the answer needs about 10 s. Against the
    // 1000 ms limit this shows the timeout covers the whole request, not the gap between reads.
    QTest::newRow("a byte now and then") << 4 << Failure::TimedOut;
    QTest::newRow("never answers") << 5 << Failure::TimedOut;
    QTest::newRow("closes halfway") << 6 << Failure::Broken;
    QTest::newRow("a refusal with more after it") << 7 << Failure::Garbage;
    QTest::newRow("closes at once") << 8 << Failure::Broken;
}

void TestDiagnosticsChannel::request_hostileServer()
{
    QFETCH(int, behaviour);
    QFETCH(Failure, failure);

    // Referenced by several cases; the lambda captures it by reference, which holds because the
    // server dies before this function returns.
    const QByteArray announcement = "QORDIAG 1 OK 100 d.tar.gz\n";
    HostileServer server(name, [behaviour, &announcement](QLocalSocket *socket) {
        switch (behaviour) {
        case 0:
            socket->write("QORDIAG 1 OK " + QByteArray::number(Wire::MaxArchiveBytes + 1) + " d.tar.gz\n");
            socket->write(QByteArray(1 << 20, 'x'));
            break;
        case 1:
            socket->write(announcement + QByteArray(101, 'x'));
            break;
        case 2:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello\n");
            break;
        case 3:
            // 8 MiB with no line end, far beyond MaxHeaderBytes, must be rejected instead of
            // buffered until the timeout.
            socket->write(QByteArray(8 << 20, 'Q'));
            break;
        case 4: {
            socket->write(announcement);
            // Parented to the socket, so the timer stops and is deleted along with it.
            auto *drip = new QTimer(socket);
            QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            drip->start(100);
            break;
        }
        case 5:
            break;
        case 6:
            socket->write(announcement + QByteArray(50, 'x'));
            socket->disconnectFromServer();
            break;
        case 7:
            socket->write("QORDIAG 1 ERROR busy\nQORDIAG 1 OK 3 d.zip\nabc");
            break;
        case 8:
            socket->abort();
            break;
        }
    });
    QVERIFY(server.isListening());

    // A 1000 ms limit keeps the TimedOut rows short and well inside the Patience wait in ask().
    const DiagnosticsRequest::Result result = ask(name, 1000);
    QCOMPARE(result.failure, failure);
    // Every row must leave no archive and no file name behind, whatever partial data arrived.
    QVERIFY(result.archive.isEmpty());
    QVERIFY(result.fileName.isEmpty());
}

// A socket another user put where ours would be (a shared temporary folder)
// is not taken for overlaydesk's, whatever it answers.
void TestDiagnosticsChannel::request_otherUsersServerRefused()
{
    // Only root can switch the helper to another user id, so the test skips for anyone else.
    if (::getuid() != 0)
        QSKIP("needs root to run a server as another user");
    QTemporaryDir shared;
    QVERIFY(shared.isValid());
    // Owner and others both get full access, like a shared temporary folder where any user can
    // place a socket.
    QVERIFY(QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    const QString socketPath = shared.filePath(QStringLiteral("overlaydesk-diagnostics-0"));
    QProcess squatter;
    // The helper drops to another user, makes its socket open to everyone and answers every
    // connection with a well-formed archive. That leaves the socket's owner as the only difference
    // from a real server.
    squatter.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import os, socket, sys
os.setgid(65534); os.setuid(65534)
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1]); os.chmod(sys.argv[1], 0o777); s.listen(4)
print('ready', flush=True)
while True:
    c, _ = s.accept()
    c.sendall(b'QORDIAG 1 OK 3 d.zip\nzip')
)"), socketPath});
    const auto stop = qScopeGuard([&squatter] {
        squatter.kill();
        squatter.waitForFinished(Patience);
    });
    // Waits for "ready", printed after listen(), so the ask cannot run before the socket exists.
    QVERIFY(squatter.waitForReadyRead(Patience));
    QCOMPARE(squatter.readLine().trimmed(), QByteArray("ready"));

    const DiagnosticsRequest::Result result = ask(socketPath);
    // NotOurs rather than None, even though the answer parses: the asker rejects the socket
    // because another user runs it.
    QCOMPARE(result.failure, Failure::NotOurs);
    QVERIFY(result.archive.isEmpty());
}

QTEST_GUILESS_MAIN(TestDiagnosticsChannel)
#include "tst_diagnosticschannel.moc"
