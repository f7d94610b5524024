// The online check without a widget, against a server in this process: what
// it makes of each answer (a description, a newer one without a usable file,
// an error page, a cut-off or oversized body, silence, a drip past the
// deadline), that only the newest of two checks is heard of, and that no
// description is left in the temporary folder.
#include "onlinecheck.h"

#include "updateserver.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

constexpr int Patience = 30000;  ///< ms; an upper bound for "it happened", never a speed check
// Short bounds, so a silent or dripping server costs the tests little.
constexpr int SilenceMs = 1500;
constexpr int DeadlineMs = 3000;

// Answers every request with the same bytes (status line, headers and body),
// at once or one byte every dripMs, then hangs up; or never answers.
class CannedServer : public QTcpServer
{
public:
    QByteArray answer;  ///< empty: accept and stay silent
    int dripMs = 0;
    int requests = 0;   ///< requests received so far

    CannedServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                    socket->setProperty("request", request);
                    if (!request.contains("\r\n\r\n") || answer.isEmpty())
                        return;
                    socket->setProperty("request", QByteArray());
                    ++requests;
                    if (dripMs > 0)
                        drip(socket, 0);
                    else
                        sendAndClose(socket, answer);
                });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }

private:
    static void sendAndClose(QTcpSocket *socket, const QByteArray &bytes)
    {
        socket->write(bytes);
        socket->disconnectFromHost();
    }
    void drip(QTcpSocket *socket, qsizetype at)
    {
        if (at >= answer.size()) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(answer.mid(at, 1));
        QTimer::singleShot(dripMs, socket, [this, socket, at] { drip(socket, at + 1); });
    }
};

QByteArray http(const QByteArray &body, const QByteArray &status = "200 OK", qsizetype length = -1)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nContent-Length: "
           + QByteArray::number(length < 0 ? body.size() : length) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray description(const QByteArray &version, const QByteArray &file)
{
    return "<?xml version=\"1.0\"?>\n<config name=\"qor-osd\" version=\"" + version + "\">" + file
           + "<update><item content=\"Note\"/></update></config>\n";
}

const QByteArray usableFile = "<files><file name=\"fw.osdf\" size=\"4100\" path=\"/\"/></files>";

QStringList descriptionsLeft()
{
    return QDir::temp().entryList({QStringLiteral("QOR_OSD_updateConfig*")}, QDir::Files);
}

} // namespace

class TestOnlineCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void answer_givesOneOutcome_data();
    void answer_givesOneOutcome();
    void secondStart_dropsTheFirstQuietly();
    void destroyed_duringCheck_dropsItsRequest();
    void temporaryFolderIsAFile_refusesWithoutRequest();

private:
    // The one outcome of a check: "newer 121 fw.osdf 4100 Note", "not newer 120"
    // or "failed <Failure>: <reason>".
    QString runCheck(OnlineCheck &check);

    QTemporaryDir temp;
    CannedServer server;
    QNetworkAccessManager manager;
};

void TestOnlineCheck::initTestCase()
{
    QVERIFY(temp.isValid());
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    qputenv("QOR_UPDATE_URL", server.baseUrl().toUtf8());
    UpdateServer::setTimeouts(SilenceMs, SilenceMs);
    UpdateServer::setDeadlines(DeadlineMs, DeadlineMs);
}

void TestOnlineCheck::init()
{
    server.answer.clear();
    server.dripMs = 0;
    server.requests = 0;
}

QString TestOnlineCheck::runCheck(OnlineCheck &check)
{
    QStringList outcomes;
    connect(&check, &OnlineCheck::described, this, [&outcomes](const UpdateConfig &config, bool newer) {
        outcomes << (newer ? QStringLiteral("newer %1 %2 %3 %4")
                                 .arg(config.version)
                                 .arg(*config.fileName)
                                 .arg(*config.fileSize)
                                 .arg(config.notes.trimmed())
                           : QStringLiteral("not newer %1").arg(config.version));
    });
    connect(&check, &OnlineCheck::failed, this, [&outcomes, &check](OnlineCheck::Failure failure) {
        outcomes << QStringLiteral("failed %1: %2")
                        .arg(QLatin1String(QMetaEnum::fromType<OnlineCheck::Failure>().valueToKey(int(failure))),
                             check.failureReason());
    });
    if (!check.start(12))  // the module has 1.20
        return QStringLiteral("not started");
    if (!QTest::qWaitFor([&outcomes] { return !outcomes.isEmpty(); }, Patience))
        return QStringLiteral("no outcome");
    QTest::qWait(100);  // nothing more is said
    return outcomes.join(QLatin1Char('|'));
}

void TestOnlineCheck::answer_givesOneOutcome_data()
{
    QTest::addColumn<QByteArray>("answer");  // empty: the server never answers
    QTest::addColumn<int>("dripMs");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("newer with a usable file") << http(description("121", usableFile)) << 0
                                              << "newer 121 fw.osdf 4100 Note";
    QTest::newRow("same version") << http(description("120", usableFile)) << 0 << "not newer 120";
    // The file entry matters only for firmware that is offered.
    QTest::newRow("older, no file entry") << http(description("110", "")) << 0 << "not newer 110";
    const QString noUsableFirmware
        = QStringLiteral("failed NoUsableFirmware: the description does not name a firmware file of 1 to 16777216 bytes");
    QTest::newRow("newer, no file entry") << http(description("121", "")) << 0 << noUsableFirmware;
    QTest::newRow("newer, size above the ceiling")
        << http(description("121", "<files><file name=\"fw.osdf\" size=\""
                                       + QByteArray::number(UpdateServer::MaxFirmwareBytes + 1) + "\"/></files>"))
        << 0 << noUsableFirmware;
    const QByteArray digest(64, 'a');
    QTest::newRow("newer with a sha256")
        << http(description("121", "<files><file name=\"fw.osdf\" size=\"4100\" sha256=\"" + digest + "\"/></files>"))
        << 0 << "newer 121 fw.osdf 4100 Note";
    // A digest that cannot be checked spoils the description, newer or not.
    QTest::newRow("sha256 of 63 digits")
        << http(description("121", "<files><file name=\"fw.osdf\" size=\"4100\" sha256=\"" + digest.left(63)
                                       + "\"/></files>"))
        << 0 << "failed MalformedDigest: the description's sha256 is not 64 hexadecimal digits";
    QTest::newRow("older, sha256 not hexadecimal")
        << http(description("110", "<files><file name=\"fw.osdf\" size=\"4100\" sha256=\"" + digest.left(63)
                                       + "g\"/></files>"))
        << 0 << "failed MalformedDigest: the description's sha256 is not 64 hexadecimal digits";
    // Name, size and digest from one element; elements that disagree spoil the description.
    QTest::newRow("a second files element without the digest")
        << http(description("121", "<files><file name=\"fw.osdf\" size=\"4100\" sha256=\"" + digest
                                       + "\"/></files><files><file size=\"4100\"/></files>"))
        << 0 << "newer 121 fw.osdf 4100 Note";
    QTest::newRow("two files elements naming two files")
        << http(description("121", "<files><file name=\"fw.osdf\" size=\"4100\" sha256=\"" + digest
                                       + "\"/></files><files><file name=\"other.osdf\" size=\"4100\"/></files>"))
        << 0 << "failed FilesDisagree: the description names more than one firmware file, size or sha256";
    const QString notADescription
        = QStringLiteral("failed NotADescription: the server's answer is not this module's update description");
    QTest::newRow("another product") << http("<config name=\"other\" version=\"121\"/>") << 0 << notADescription;
    QTest::newRow("html page") << http("<!DOCTYPE html>\n<html><body>Sign in</body></html>") << 0
                               << notADescription;
    // A good description behind an error status is still an error.
    QTest::newRow("description behind 404") << http(description("121", usableFile), "404 Not Found") << 0
                                            << "failed Transfer: the server answered 404 Not Found";
    // The server's words are bounded.
    QTest::newRow("500 with a long reason")
        << http("", "500 " + QByteArray(5000, 'x')) << 0
        << "failed Transfer: the server answered 500 " + QString(40, QLatin1Char('x'));
    QTest::newRow("cut short of its Content-Length")
        << http(description("121", usableFile), "200 OK", 5000) << 0 << "failed Transfer: .+";
    QByteArray oversized = description("120", usableFile);
    oversized.insert(oversized.indexOf("<update>"),
                     "<!--" + QByteArray(int(UpdateServer::MaxConfigBytes), 'x') + "-->");
    QTest::newRow("well-formed but over the size bound")
        << http(oversized) << 0 << "failed Transfer: the answer is larger than 1,048,576 bytes";
    const QString inTime = QStringLiteral("failed Transfer: the server did not answer in time");
    QTest::newRow("silent server") << QByteArray() << 0 << inTime;
    QTest::newRow("dripped past the deadline") << http(description("121", usableFile)) << 100 << inTime;
}

void TestOnlineCheck::answer_givesOneOutcome()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, dripMs);
    QFETCH(QString, outcome);

    server.answer = answer;
    server.dripMs = dripMs;
    OnlineCheck check(&manager);
    const QString said = runCheck(check);
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(outcome)
                                                                        .replace(QStringLiteral("\\.\\+"),
                                                                                 QStringLiteral(".+"))))
                 .match(said)
                 .hasMatch(),
             qPrintable(said));
    QCOMPARE(descriptionsLeft(), QStringList());
}

void TestOnlineCheck::secondStart_dropsTheFirstQuietly()
{
    server.answer = http(description("121", usableFile));
    server.dripMs = 20;  // the first is still in flight when the second starts
    OnlineCheck check(&manager);
    QVERIFY(check.start(12));
    QTRY_COMPARE_WITH_TIMEOUT(server.requests, 1, Patience);
    server.answer = http(description("120", usableFile));
    server.dripMs = 0;
    QCOMPARE(runCheck(check), QStringLiteral("not newer 120"));
    // The first request went with its check instead of dripping on.
    QVERIFY(manager.findChildren<QNetworkReply *>().isEmpty());
    QCOMPARE(descriptionsLeft(), QStringList());
}

void TestOnlineCheck::destroyed_duringCheck_dropsItsRequest()
{
    server.answer = http(description("121", usableFile));
    server.dripMs = 20;
    bool heard = false;
    {
        OnlineCheck check(&manager);
        connect(&check, &OnlineCheck::described, this, [&heard] { heard = true; });
        connect(&check, &OnlineCheck::failed, this, [&heard] { heard = true; });
        QVERIFY(check.start(12));
        QTest::qWait(200);
        QCOMPARE(manager.findChildren<QNetworkReply *>().size(), 1);
    }
    // The request is dropped with the check, not left to run to its end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(manager.findChildren<QNetworkReply *>().isEmpty());
    QTest::qWait(200);
    QVERIFY(!heard);
    QCOMPARE(descriptionsLeft(), QStringList());
}

void TestOnlineCheck::temporaryFolderIsAFile_refusesWithoutRequest()
{
    server.answer = http(description("121", usableFile));
    const QString notAFolder = temp.filePath(QStringLiteral("file"));
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("TMPDIR", QFile::encodeName(notAFolder));
    OnlineCheck check(&manager);
    const QString outcome = runCheck(check);
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    QCOMPARE(outcome, QStringLiteral("not started"));
    QVERIFY(manager.findChildren<QNetworkReply *>().isEmpty());
}

QTEST_GUILESS_MAIN(TestOnlineCheck)
#include "tst_onlinecheck.moc"
