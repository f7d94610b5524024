// The firmware download dialog offscreen: the versions it shows, a refresh
// against a local HTTP server, downloads into firmware/ (complete or not at
// all, also from a server that lies, floods or drips), bounded release notes
// and an upgrade of the simulated module that ends with the link connected
// again.
#include "bootflashdialog.h"

#include "namedchild.h"
#include "simulatedfirmware.h"
#include "testfirmware.h"
#include "updatetestrig.h"

#include <QLabel>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace UpdateTestRig;

namespace {

// The COM number every test's simulated module is published under, passed to world.startTest() in
// init().
constexpr int SimPort = 6;

// Announces more bytes than it sends, then hangs up: a download cut short.
class ShortBodyServer : public QTcpServer
{
public:
    // Each connection waits for a complete request header, answers 200 with Content-Length 1000
    // and only ten body bytes, then hangs up, so the client sees the connection end early.
    ShortBodyServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Loops because several connections may be pending when one newConnection signal
            // arrives.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n"
                                  "only ten b");
                    socket->disconnectFromHost();
                });
                // Each socket deletes itself once the connection is closed.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};

} // namespace

// Lets HostileHttpServer::Answer be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(HostileHttpServer::Answer)

class TestBootflashDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setLatest_showsVersionAndNotes_data();
    void setLatest_showsVersionAndNotes();
    void refresh_showsServerState_data();
    void refresh_showsServerState();
    void download_completeFileOrNone_data();
    void download_completeFileOrNone();
    void download_refusedBeforeRequest_data();
    void download_refusedBeforeRequest();
    void hostileServer_reportsAndKeepsNoFile_data();
    void hostileServer_reportsAndKeepsNoFile();
    void notes_shownBounded_data();
    void notes_shownBounded();
    void refresh_duringDownload_dropsPartialFile();
    void upgrade_reconnectsLinkAtEnd_data();
    void upgrade_reconnectsLinkAtEnd();
    void close_duringUpgrade_stopsAndReconnects();
    void upgrade_notFirmware_refusedWithLinkKept();
    void upgrade_moduleBackNewer_showsItsVersionAndOffersNothing();

private:
    // Every widget lookup goes through namedChild(), so a renamed or missing widget ends the test
    // with a message naming the dialog, not a null-pointer crash.
    template <typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(dialog, name);
    }
    QString text() const { return child<QTextEdit>("textEdit")->toPlainText(); }
    QPushButton *actionButton() const { return child<QPushButton>("pushButtonDownloadFirmware"); }
    // Hidden files are listed too, so any dot-file left in firmware/ also counts against the
    // expected list.
    QStringList firmwareFolderEntries() const
    {
        return QDir(QStringLiteral("firmware")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void download(const QString &name, qint64 size);
    void waitUntilIdle();

    // Shared across test functions: its server starts once in initTestCase(), while each test gets
    // a fresh rig from startTest().
    UpdateWorld world;
    // Borrowed from world.rig; valid from init() until endTest() in cleanup().
    LinkRig *rig = nullptr;
    // Created in init() and deleted in cleanup() before world.endTest(), because it holds a
    // pointer to the rig's link.
    BootflashDialog *dialog = nullptr;
};

void TestBootflashDialog::initTestCase()
{
    QVERIFY(world.startServer());
}

void TestBootflashDialog::init()
{
    // Each test starts with a fresh module on COM6 and a new dialog bound to the rig's link.
    QVERIFY2(world.startTest(SimPort), qPrintable(world.errorString()));
    rig = world.rig.get();
    dialog = new BootflashDialog(nullptr);
    dialog->setLink(&rig->link());
    // Version 12 is shown as "1.20" in label_3. So an offered 121 is newer, while 120 counts as
    // what the module already runs.
    dialog->setCurrentVersion(12);
    dialog->show();
}

void TestBootflashDialog::cleanup()
{
    // Deleted before world.endTest(), so the dialog lets go of the link before the rig goes.
    delete dialog;
    dialog = nullptr;
    world.endTest();
}

void TestBootflashDialog::download(const QString &name, qint64 size)
{
    // Offers version 121 with no sha256 and no notes, starts the download and returns once it has
    // ended, successfully or not.
    dialog->setLatest(121, name, size, QByteArray(), QString());
    // Right after setLatest() the button is spelled "DownLoad"; after a refresh it reads
    // "Download".
    QCOMPARE(actionButton()->text(), QStringLiteral("DownLoad"));
    actionButton()->click();
    // The button stays disabled while the request runs, so its coming back enabled marks the end.
    QTRY_VERIFY_WITH_TIMEOUT(actionButton()->isEnabled(), Patience);
}

// A check or download is over once no request is left on the dialog's network manager.
void TestBootflashDialog::waitUntilIdle()
{
    // findChildren() searches at any depth, so replies kept under the dialog's network manager are
    // found too.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->findChildren<QNetworkReply *>().isEmpty(), Patience);
}

void TestBootflashDialog::setLatest_showsVersionAndNotes_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("no check yet") << 0 << "" << false;
    // Latest versions count in hundredths (121 is 1.21). A 99 yields neither text nor an offer,
    // just as when no check has been made.
    QTest::newRow("99 is no version") << 99 << "" << false;
    QTest::newRow("1.21 with a note") << 121 << "The latest firmware version: 1.21\nUpdate:\nFaster font upload" << true;
    // What the module runs already is not offered again.
    QTest::newRow("1.20, as the module") << 120 << "No updates available!" << false;
}

void TestBootflashDialog::setLatest_showsVersionAndNotes()
{
    QFETCH(int, version);
    QFETCH(QString, text);
    QFETCH(bool, enabled);

    // The module's 12, set in init(), is shown before any latest version is given.
    QCOMPARE(child<QLabel>("label_3")->text(), QStringLiteral("1.20"));
    // The notes end in CRLF, and the text is compared trimmed, so only the note line itself is
    // checked.
    dialog->setLatest(quint16(version), QStringLiteral("fw.osdf"), 4100, QByteArray(),
                      QStringLiteral("Faster font upload\r\n"));
    QCOMPARE(this->text().trimmed(), text);
    QCOMPARE(actionButton()->isEnabled(), enabled);
}

void TestBootflashDialog::refresh_showsServerState_data()
{
    QTest::addColumn<QByteArray>("config");  // empty: nothing served (404)
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");

    // Nothing to download: the file the dialog was opened with is not offered any more.
    QTest::newRow("1.20 is not newer") << configXml("120", "fw.osdf") << "No updates available!" << false;
    QTest::newRow("1.21 with two notes")
        << configXml("121", "fw.osdf", {"A", "B"}) << "The latest firmware version: 1.21\nUpdate:\nA\nB" << true;
    // Notes are text, never markup.
    QTest::newRow("note with tags shown as written")
        << configXml("121", "fw.osdf", {"&lt;b&gt;A&lt;/b&gt;"}) << "The latest firmware version: 1.21\nUpdate:\n<b>A</b>"
        << true;
    // A failed check offers nothing, not even what the dialog was opened with.
    QTest::newRow("other product") << QByteArray("<c name=\"x\" version=\"500\"/>")
                                   << "Server error: Can Not Check Update Information!" << false;
    // An unterminated element fails the parse, which offers nothing.
    QTest::newRow("broken xml") << QByteArray("<c name=\"qor-osd\"") << "Server error: Can Not Check Update Information!"
                                << false;
    // An empty config is never served, so the request for the description gets a 404.
    QTest::newRow("http 404") << QByteArray() << "Server error: Can Not Check Update Information!" << false;
    // A failed check can add its reason on a second line. The 16777216 in the message is
    // UpdateServer::MaxFirmwareBytes.
    QTest::newRow("newer without a size")
        << QByteArray("<c name=\"qor-osd\" version=\"121\"><files><f name=\"fw.osdf\"/></files></c>")
        << "Server error: Can Not Check Update Information!\n"
           "The description does not name a firmware file of 1 to 16777216 bytes."
        << false;
    // The second files element adds a sha256 of 64 'a' characters, so the two descriptions
    // disagree and the check fails.
    QTest::newRow("two files elements that disagree")
        << QByteArray("<c name=\"qor-osd\" version=\"121\"><files><f name=\"fw.osdf\" size=\"4100\"/></files>"
                      "<files><f name=\"fw.osdf\" size=\"4100\" sha256=\"" + QByteArray(64, 'a') + "\"/></files></c>")
        << "Server error: Can Not Check Update Information!\n"
           "The description names more than one firmware file, size or sha256."
        << false;
}

void TestBootflashDialog::refresh_showsServerState()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, text);
    QFETCH(bool, enabled);

    // Without a config nothing is served, which gives the 404 row.
    if (!config.isEmpty())
        QVERIFY(world.serveConfig(config));
    // The dialog first offers old.osdf as 1.21, so each row shows whether a refresh keeps,
    // replaces or drops that offer.
    dialog->setLatest(121, QStringLiteral("old.osdf"), 4100, QByteArray(), QString());
    auto *refresh = child<QPushButton>("pushButtonRefresh");
    refresh->click();
    // The checking message replaces the text on click, before any reply arrives.
    QCOMPARE(this->text(), QStringLiteral("Checking for firmware updates..."));
    waitUntilIdle();
    QCOMPARE(this->text().trimmed(), text);
    QCOMPARE(actionButton()->isEnabled(), enabled);
    // After a refresh the button reads "Download", whatever the outcome.
    QCOMPARE(actionButton()->text(), QStringLiteral("Download"));
}

void TestBootflashDialog::download_completeFileOrNone_data()
{
    QTest::addColumn<QString>("latestName");
    QTest::addColumn<QString>("served");      // path under the server's firmware folder; empty: not served
    QTest::addColumn<QString>("serverKind");  // "local", "short" (cut off) or "silent"
    QTest::addColumn<bool>("earlierFile");    // firmware/fw.osdf from an earlier download is there
    QTest::addColumn<QString>("saved");       // what firmware/ holds afterwards: the new file, or empty

    QTest::newRow("plain name") << "fw.osdf" << "fw.osdf" << "local" << false << "fw.osdf";
    QTest::newRow("replaces an earlier file") << "fw.osdf" << "fw.osdf" << "local" << true << "fw.osdf";
    // Only the last path part names the saved file: v2/fw.osdf lands as firmware/fw.osdf.
    QTest::newRow("sub-folder saved under its last part") << "v2/fw.osdf" << "v2/fw.osdf" << "local" << false
                                                          << "fw.osdf";
    QTest::newRow("http 404") << "fw.osdf" << "" << "local" << false << "";
    // Nothing of that name is left to be taken for the firmware just announced.
    QTest::newRow("cut short, earlier file of that name gone") << "fw.osdf" << "fw.osdf" << "short" << true << "";
    QTest::newRow("silent server") << "fw.osdf" << "fw.osdf" << "silent" << false << "";
}

void TestBootflashDialog::download_completeFileOrNone()
{
    QFETCH(QString, latestName);
    QFETCH(QString, served);
    QFETCH(QString, serverKind);
    QFETCH(bool, earlierFile);
    QFETCH(QString, saved);

    // A 4096-byte body plus the 4-byte head gives 4100 bytes. The earlier file is 68 bytes, so a
    // leftover also differs in content.
    const QByteArray bytes = TestFirmware::file(TestFirmware::body(4096));
    const QByteArray earlier = TestFirmware::file(TestFirmware::body(64));
    if (!served.isEmpty())
        QVERIFY(TestFirmware::write(world.served(served), bytes));
    if (earlierFile)
        QVERIFY(TestFirmware::write(QStringLiteral("firmware/fw.osdf"), earlier));
    ShortBodyServer shortServer;
    SilentServer silentServer;
    // Only the short and silent rows redirect QOR_UPDATE_URL. Both servers exist in every row, but
    // each listens only when its row chooses it.
    if (serverKind == QLatin1String("short")) {
        QVERIFY(shortServer.listen(QHostAddress::LocalHost, 0));
        qputenv("QOR_UPDATE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(shortServer.serverPort()).toUtf8());
    } else if (serverKind == QLatin1String("silent")) {
        QVERIFY(silentServer.listenLocally());
        qputenv("QOR_UPDATE_URL", silentServer.baseUrl().toUtf8());
    }

    download(latestName, bytes.size());
    // The served copy is removed right away, so it is not left in the server's folder after this
    // row.
    if (!served.isEmpty())
        QFile::remove(world.served(served));

    if (saved.isEmpty()) {
        // The last line of the text decides. On failure firmware/ is empty, even where an earlier
        // fw.osdf stood, and the button is back to "DownLoad".
        QCOMPARE(text().split(QLatin1Char('\n')).last(), QStringLiteral("Download failed!"));
        QCOMPARE(actionButton()->text(), QStringLiteral("DownLoad"));
        QCOMPARE(firmwareFolderEntries(), QStringList());
    } else {
        QCOMPARE(text().split(QLatin1Char('\n')).last(), QStringLiteral("Download firmware file OK!"));
        QCOMPARE(actionButton()->text(), QStringLiteral("Start Upgrade"));
        QCOMPARE(firmwareFolderEntries(), QStringList{saved});
        // The saved file must equal the served bytes exactly, not just match in size.
        QCOMPARE(readFile(QStringLiteral("firmware/") + saved), bytes);
    }
    // The progress bar is hidden again after either outcome.
    QVERIFY(!child<QProgressBar>("progressBar")->isVisible());
}

void TestBootflashDialog::download_refusedBeforeRequest_data()
{
    QTest::addColumn<QString>("latestName");
    QTest::addColumn<bool>("folderIsAFile");
    QTest::addColumn<QString>("message");

    QTest::newRow("no file name") << "" << false << "Download firmware file name error!";
    QTest::newRow("firmware is a file") << "fw.osdf" << true << "Do not exsit right file folder!";
}

void TestBootflashDialog::download_refusedBeforeRequest()
{
    QFETCH(QString, latestName);
    QFETCH(bool, folderIsAFile);
    QFETCH(QString, message);

    // A plain file named firmware takes the folder's place, so the dialog has nowhere to save.
    if (folderIsAFile)
        QVERIFY(TestFirmware::write(QStringLiteral("firmware"), "not a folder"));
    dialog->setLatest(121, latestName, 4100, QByteArray(), QString());
    actionButton()->click();
    QCOMPARE(text().split(QLatin1Char('\n')).last(), message);
    // Refused before any request: the button stays usable and no reply exists on the network
    // manager.
    QVERIFY(actionButton()->isEnabled());
    QVERIFY(dialog->findChildren<QNetworkReply *>().isEmpty());
    // The file standing where the folder should be is left as it was.
    if (folderIsAFile)
        QCOMPARE(readFile(QStringLiteral("firmware")), QByteArray("not a folder"));
}

void TestBootflashDialog::hostileServer_reportsAndKeepsNoFile_data()
{
    using Answer = HostileHttpServer::Answer;
    QTest::addColumn<Answer>("description");
    QTest::addColumn<Answer>("firmware");    // served as fw.osdf
    QTest::addColumn<QStringList>("report");  // the last lines of the dialog's text
    QTest::addColumn<bool>("kept");           // firmware/fw.osdf is there afterwards

    const QByteArray body = TestFirmware::file(TestFirmware::body(4096));  // 4100 bytes
    // The description: an XML config announcing fw.osdf with the given size and sha256, served
    // with an honest Content-Length and optionally dripped.
    const auto describing = [](qint64 size, int dripMs = 0, const QString &sha256 = QString()) {
        return Answer{configXml("121", "fw.osdf", {"Note"}, size, sha256), QStringLiteral("honest"), dripMs, false};
    };
    // The firmware answer: raw bytes, a Content-Length mode ("honest", "none" or a number as
    // text), a drip delay and whether the body never ends.
    const auto serving = [](const QByteArray &bytes, const QString &length, int dripMs = 0, bool endless = false) {
        return Answer{bytes, length, dripMs, endless};
    };
    const QString failed = QStringLiteral("Download failed!");
    const QString checkFailed = QStringLiteral("Server error: Can Not Check Update Information!");
    // 2048 bytes from a fixed formula, the same in every run.
    QByteArray noise(2048, Qt::Uninitialized);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) >> 3);

    QTest::newRow("exact size") << describing(4100) << serving(body, "honest")
                                << QStringList{"Download firmware file OK!"} << true;
    // Without Content-Length, a body that matches the announced 4100 bytes is still accepted.
    QTest::newRow("exact size, no Content-Length") << describing(4100) << serving(body, "none")
                                                   << QStringList{"Download firmware file OK!"} << true;
    QTest::newRow("body ends short") << describing(4096) << serving("abc", "none")
                                     << QStringList{"Only 3 of the announced 4096 bytes arrived.", failed} << false;
    // Twice the body, 8200 bytes against an announced 4096, is refused as too long.
    QTest::newRow("body runs long") << describing(4096) << serving(body + body, "none")
                                    << QStringList{"More than the announced 4096 bytes arrived.", failed} << false;
    // A body that never ends is refused once it passes the 16777216-byte ceiling.
    QTest::newRow("endless body past the ceiling")
        << describing(UpdateServer::MaxFirmwareBytes) << serving(body, "none", 0, true)
        << QStringList{"More than the announced 16777216 bytes arrived.", failed} << false;
    // The header's 4100 and the description's 999999 must agree; the message names both.
    QTest::newRow("Content-Length is not the announced size")
        << describing(999999) << serving(body, "honest")
        << QStringList{"The server announced 4100 bytes, the description 999999.", failed} << false;
    // A Content-Length of 4096 with only 3 bytes sent ends with the reply's own "Connection
    // closed" error.
    QTest::newRow("lying Content-Length, body cut short")
        << describing(4096) << serving("abc", "4096") << QStringList{"Connection closed", failed} << false;
    // A dripMs of 100 makes the 300-byte file arrive too slowly for the dialog's deadline.
    QTest::newRow("firmware dripped past the deadline")
        << describing(300) << serving(body.left(300), "honest", 100)
        << QStringList{"The server did not send the firmware file in time.", failed} << false;
    // otherDigest differs from the real digest only in its last hex digit: a 0 becomes 1, anything
    // else becomes 0. Only a full comparison catches it.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    QString otherDigest = digest;
    otherDigest[63] = otherDigest[63] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    QTest::newRow("sha256 matches") << describing(4100, 0, digest) << serving(body, "honest")
                                    << QStringList{"Download firmware file OK!"} << true;
    // Upper-case hex digits match as well.
    QTest::newRow("sha256 in capitals matches") << describing(4100, 0, digest.toUpper()) << serving(body, "none")
                                                << QStringList{"Download firmware file OK!"} << true;
    // Whole and of the right size, but not the file the description meant.
    QTest::newRow("sha256 differs")
        << describing(4100, 0, otherDigest) << serving(body, "honest")
        << QStringList{QStringLiteral("The file's SHA-256 digest is %1, the description's %2.").arg(digest, otherDigest),
                       failed}
        << false;
    QTest::newRow("sha256 malformed")
        << describing(4100, 0, digest.left(63)) << serving(body, "honest")
        << QStringList{checkFailed, "The description's sha256 is not 64 hexadecimal digits."} << false;
    // MaxFirmwareBytes + 1 (16777217) lies outside 1 to 16777216, so the check itself fails and no
    // download is offered.
    QTest::newRow("description announces more than the ceiling")
        << describing(UpdateServer::MaxFirmwareBytes + 1) << serving(body, "honest")
        << QStringList{checkFailed, "The description does not name a firmware file of 1 to 16777216 bytes."}
        << false;
    QTest::newRow("description is an HTML page")
        << serving("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Sign in</title></head>"
                   "<body><p>Sign in to continue</p></body></html>\n", "honest")
        << serving(body, "honest") << QStringList{checkFailed} << false;
    // Well-formed markup with a name and size attribute is still not the expected description.
    QTest::newRow("description is well-formed XHTML")
        << serving("<html><body><a name=\"fw.osdf\" size=\"4100\">fw.osdf</a></body></html>", "honest")
        << serving(body, "honest") << QStringList{checkFailed} << false;
    QTest::newRow("description is random bytes") << serving(noise, "honest") << serving(body, "honest")
                                                 << QStringList{checkFailed} << false;
    QTest::newRow("description dripped past the deadline")
        << describing(4100, 100) << serving(body, "honest") << QStringList{checkFailed} << false;
}

// Refresh, then download what the check offers, from a server that lies,
// floods or drips: the dialog says what went wrong, and firmware/ holds
// nothing of that name (an earlier file of another name stays as it was).
void TestBootflashDialog::hostileServer_reportsAndKeepsNoFile()
{
    using Answer = HostileHttpServer::Answer;
    QFETCH(Answer, description);
    QFETCH(Answer, firmware);
    QFETCH(QStringList, report);
    QFETCH(bool, kept);

    HostileHttpServer server;
    QVERIFY(server.start());
    // The server knows exactly these two paths, each with its planned answer. QOR_UPDATE_URL sends
    // both the check and the download to it.
    QVERIFY(server.plan(
        {{QStringLiteral("QOR_OSD_updateConfig.xml"), description}, {QStringLiteral("fw.osdf"), firmware}}));
    qputenv("QOR_UPDATE_URL", server.baseUrl().toUtf8());
    const QByteArray earlier = TestFirmware::file(TestFirmware::body(64));
    // A file of another name must come through every row byte for byte.
    QVERIFY(TestFirmware::write(QStringLiteral("firmware/old.osdf"), earlier));

    child<QPushButton>("pushButtonRefresh")->click();
    waitUntilIdle();
    // The download is tried only when the check offered 1.21; rows whose description fails stop
    // after the check.
    const bool offered = text().startsWith(QLatin1String("The latest firmware version: 1.21"));
    QCOMPARE(actionButton()->isEnabled(), offered);
    if (offered) {
        actionButton()->click();
        waitUntilIdle();
        QVERIFY(actionButton()->isEnabled());
    }

    const QStringList lines = text().split(QLatin1Char('\n'));
    // Only the last report.size() lines are compared, since earlier lines come from the check;
    // qMax covers a text with fewer lines.
    QCOMPARE(lines.mid(qMax(0, lines.size() - report.size())), report);
    QCOMPARE(actionButton()->text(), kept ? QStringLiteral("Start Upgrade") : QStringLiteral("Download"));
    // entryList() sorts by name here, so fw.osdf comes before old.osdf.
    QCOMPARE(firmwareFolderEntries(), kept ? QStringList({"fw.osdf", "old.osdf"}) : QStringList{"old.osdf"});
    QCOMPARE(readFile(QStringLiteral("firmware/old.osdf")), earlier);
    if (kept)
        QCOMPARE(readFile(QStringLiteral("firmware/fw.osdf")), firmware.body);
    QVERIFY(!child<QProgressBar>("progressBar")->isVisible());
}

void TestBootflashDialog::notes_shownBounded_data()
{
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<int>("shownLines");  // lines of notes shown, the "…" line included

    // A single line of a million characters is shown as one cut line ending in the ellipsis.
    QTest::newRow("one line of 1 MB") << QStringList{QString(1000 * 1000, QLatin1Char('x'))} << 1;
    QStringList many;
    for (int i = 0; i < 20000; ++i)
        many << QStringLiteral("fix %1").arg(i);
    QTest::newRow("20000 short lines") << many << 41;
}

// However long the notes, the dialog opens at once: what it shows is bounded
// and ends in "…". Both where notes come in: from the page and from a refresh.
void TestBootflashDialog::notes_shownBounded()
{
    QFETCH(QStringList, notes);
    QFETCH(int, shownLines);

    const auto verifyShown = [this, &shownLines] {
        const QString shown = text().trimmed();
        QVERIFY(shown.startsWith(QLatin1String("The latest firmware version: 1.21\nUpdate:\n")));
        QVERIFY(shown.endsWith(QChar(0x2026)));
        // The text is the version line, "Update:" and shownLines note lines, so it holds 1 +
        // shownLines newlines; for one shown line that is 2.
        QCOMPARE(shown.count(QLatin1Char('\n')), 1 + shownLines);
        // The size bound allows 100 characters of header plus 201 per shown line, so for one line
        // the text stays under 301 characters.
        QVERIFY(shown.size() < 100 + shownLines * 201);
    };
    // Notes are joined with CRLF, each line ending as it would in the description.
    dialog->setLatest(121, QStringLiteral("fw.osdf"), 4100, QByteArray(),
                      notes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    verifyShown();

    // The same notes then arrive through a refresh, the other way notes reach the dialog.
    QVERIFY(world.serveConfig(configXml("121", "fw.osdf", notes)));
    child<QPushButton>("pushButtonRefresh")->click();
    waitUntilIdle();
    verifyShown();
}

void TestBootflashDialog::refresh_duringDownload_dropsPartialFile()
{
    // This server never answers, so the download is still running when the refresh comes.
    SilentServer silentServer;
    QVERIFY(silentServer.listenLocally());
    qputenv("QOR_UPDATE_URL", silentServer.baseUrl().toUtf8());
    dialog->setLatest(121, QStringLiteral("fw.osdf"), 4100, QByteArray(), QString());
    actionButton()->click();
    QVERIFY(!actionButton()->isEnabled());

    // The server is back for the refresh: the dropped download does not hold the button.
    QVERIFY(world.serveConfig(configXml("121", "fw.osdf")));
    world.useServer();
    child<QPushButton>("pushButtonRefresh")->click();
    waitUntilIdle();
    QVERIFY(text().startsWith(QLatin1String("The latest firmware version: 1.21")));
    QVERIFY(actionButton()->isEnabled());
    // The dropped download leaves nothing in firmware/.
    QCOMPARE(firmwareFolderEntries(), QStringList());
}

void TestBootflashDialog::upgrade_reconnectsLinkAtEnd_data()
{
    QTest::addColumn<QString>("latestName");
    QTest::addColumn<QString>("bootFault");  // empty: none
    QTest::addColumn<QStringList>("lastLines");
    QTest::addColumn<QString>("barText");

    // A successful run ends with these three lines; the last one is also the summary label's text.
    const QStringList upgraded{"Upgraded OK", "Exit", "Upgraded to 1.21."};
    QTest::newRow("plain name") << "fw.osdf" << "" << upgraded << "100% \u00b7 upgraded";
    // Flashed from where it was saved, not from a sub-folder that does not exist locally.
    QTest::newRow("sub-folder") << "v2/fw.osdf" << "" << upgraded << "100% \u00b7 upgraded";
    QTest::newRow("erase refused: the summary says what is left")
        << "fw.osdf" << "erase=17"
        << QStringList{"Erase Error", "Exit",
                       "Upgrade failed: the module could not erase its flash. The module is"
                       " left in its bootloader with its firmware erased or incomplete: start the upgrade again."}
        << "0% \u00b7 failed";
}

void TestBootflashDialog::upgrade_reconnectsLinkAtEnd()
{
    QFETCH(QString, latestName);
    QFETCH(QString, bootFault);
    QFETCH(QStringList, lastLines);
    QFETCH(QString, barText);
    // The fault is set before the link connects, so it applies to the whole run.
    if (!bootFault.isEmpty())
        QVERIFY(rig->simulated().bootloader().addFaultFromText(bootFault));
    // A 256-byte body; the served file with its head is 260 bytes.
    const QByteArray body = TestFirmware::body(256);
    QVERIFY(TestFirmware::write(world.served(latestName), TestFirmware::file(body)));
    // The link must hold the port first, since starting the upgrade takes the port from it.
    QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));
    download(latestName, TestFirmware::file(body).size());
    QCOMPARE(actionButton()->text(), QStringLiteral("Start Upgrade"));

    actionButton()->click();
    QCOMPARE(actionButton()->text(), QStringLiteral("Stop Upgrade"));
    // Starting the upgrade disconnects the link within the click itself.
    QVERIFY(!rig->link().isConnected());
    // Both rows end their run with an "Exit" line, whether the flash succeeded or not.
    QTRY_VERIFY_WITH_TIMEOUT(text().contains(QLatin1String("\nExit\n")), Patience);
    QVERIFY(text().endsWith(QLatin1Char('\n') + lastLines.join(QLatin1Char('\n'))));
    // The end stays in sight: the bar at its final state, the summary under it.
    auto *bar = child<QProgressBar>("progressBar");
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->text(), barText);
    QVERIFY(child<QLabel>("labelUpgradeSummary")->isVisible());
    QCOMPARE(child<QLabel>("labelUpgradeSummary")->text(), lastLines.last());
    QCOMPARE(actionButton()->text(), QStringLiteral("Download"));
    // The link reconnects without help from the test once the run has ended.
    QTRY_VERIFY_WITH_TIMEOUT(rig->link().isConnected(), Patience);
    rig->link().closePort();
    // Stopping joins the simulator's thread before the bootloader image is read. Its first 256
    // bytes must be the body, without the 4-byte head.
    rig->simulated().stop();
    if (bootFault.isEmpty())
        QCOMPARE(rig->simulated().bootloader().image().left(body.size()), body);
}

void TestBootflashDialog::close_duringUpgrade_stopsAndReconnects()
{
    // Pacing the bootloader at 115200 baud keeps a 64 KiB image (65540 bytes with its head)
    // flashing long enough to close the dialog mid-run.
    rig->simulated().bootloader().setPaceBaud(115200);
    const QByteArray big = TestFirmware::file(TestFirmware::body(64 * 1024));
    QVERIFY(TestFirmware::write(world.served(QStringLiteral("big.osdf")), big));
    QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));
    download(QStringLiteral("big.osdf"), big.size());
    actionButton()->click();
    // Waits for real progress, so the close hits a run in flight. Refresh stays disabled while it
    // runs.
    QTRY_VERIFY_WITH_TIMEOUT(child<QProgressBar>("progressBar")->value() > 0, Patience);
    QVERIFY(!child<QPushButton>("pushButtonRefresh")->isEnabled());

    delete dialog;  // stops the run and waits for it
    dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(rig->link().isConnected(), Patience);
}

// A downloaded file that is no firmware is refused with its reason before
// the link lets go of the port: the module stays connected, nothing is sent.
void TestBootflashDialog::upgrade_notFirmware_refusedWithLinkKept()
{
    // Fifty 27-byte lines cut to 1234 bytes. After the 4-byte head, 1230 bytes remain, which is
    // not a whole number of 16-byte units.
    const QByteArray page = QByteArray("<html>Not firmware.</html>\n").repeated(50).left(1234);
    QVERIFY(TestFirmware::write(world.served(QStringLiteral("fw.osdf")), page));
    QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));
    download(QStringLiteral("fw.osdf"), page.size());
    QCOMPARE(actionButton()->text(), QStringLiteral("Start Upgrade"));

    actionButton()->click();
    // The byte count is shown with a thousands separator: 1234 as "1,234".
    const QString reason
        = QStringLiteral("1,234 bytes: a firmware file is a 4-byte head and a body of whole 16-byte units");
    const QString summary
        = QStringLiteral("Upgrade failed: the firmware file is refused (%1). The module still runs 1.20.").arg(reason);
    // mid() starts at the newline count minus one, which is the index of the next-to-last line, so
    // exactly the last two lines are compared.
    QCOMPARE(text().split(QLatin1Char('\n')).mid(text().count(QLatin1Char('\n')) - 1),
             QStringList({"File Error: " + reason, summary}));
    QCOMPARE(child<QLabel>("labelUpgradeSummary")->text(), summary);
    QCOMPARE(actionButton()->text(), QStringLiteral("Download"));
    QVERIFY(actionButton()->isEnabled());
    QVERIFY(rig->link().isConnected());
    rig->simulated().stop();
    // Counted after stop() has joined the simulator's thread: the bootloader received no frame at
    // all.
    QCOMPARE(rig->simulated().bootloader().totalFramesReceived(), 0);
}

// The module comes back from the upgrade with the new version: the dialog
// shows it and offers that firmware no more, also after a refresh.
void TestBootflashDialog::upgrade_moduleBackNewer_showsItsVersionAndOffersNothing()
{
    // A simulated firmware for version 13. Once flashed, the application reports 13, which the
    // dialog shows as 1.30.
    QVERIFY(TestFirmware::write(world.served(QStringLiteral("fw-1.30.osdf")), SimulatedFirmware::file(13)));
    // The served description offers the same file as 130, so the refresh after the upgrade finds
    // nothing newer.
    QVERIFY(world.serveConfig(configXml("130", "fw-1.30.osdf", {}, SimulatedFirmware::file(13).size())));
    QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));
    dialog->setLatest(130, QStringLiteral("fw-1.30.osdf"), SimulatedFirmware::file(13).size(), QByteArray(), QString());
    actionButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(actionButton()->text(), QStringLiteral("Start Upgrade"), Patience);
    actionButton()->click();

    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("labelUpgradeSummary")->text(), QStringLiteral("Upgraded to 1.30."),
                              Patience);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("label_3")->text(), QStringLiteral("1.30"), Patience);
    QCOMPARE(actionButton()->text(), QStringLiteral("Download"));
    // 1.30 is now what the module runs, so the offer is withdrawn even before any refresh.
    QVERIFY(!actionButton()->isEnabled());

    child<QPushButton>("pushButtonRefresh")->click();
    waitUntilIdle();
    QCOMPARE(text().trimmed(), QStringLiteral("No updates available!"));
    QVERIFY(!actionButton()->isEnabled());
    QCOMPARE(child<QLabel>("label_3")->text(), QStringLiteral("1.30"));
}

QTEST_MAIN(TestBootflashDialog)
#include "tst_bootflashdialog.moc"
