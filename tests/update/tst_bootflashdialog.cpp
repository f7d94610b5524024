// The firmware download dialog offscreen: the versions it shows, a refresh
// against a local HTTP server, downloads into firmware/ (complete or not at
// all) and an upgrade of the simulated module that ends with the link
// connected again.
#include "bootflashdialog.h"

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

constexpr int SimPort = 6;

// Announces more bytes than it sends, then hangs up: a download cut short.
class ShortBodyServer : public QTcpServer
{
public:
    ShortBodyServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n"
                                  "only ten b");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};

} // namespace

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
    void refresh_duringDownload_dropsPartialFile();
    void upgrade_reconnectsLinkAtEnd_data();
    void upgrade_reconnectsLinkAtEnd();
    void close_duringUpgrade_stopsAndReconnects();

private:
    template <typename T>
    T *child(const char *name) const
    {
        T *widget = dialog->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QString text() const { return child<QTextEdit>("textEdit")->toPlainText(); }
    QPushButton *actionButton() const { return child<QPushButton>("pushButtonDownloadFirmware"); }
    QStringList firmwareFolderEntries() const
    {
        return QDir(QStringLiteral("firmware")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void download(const QString &name);

    UpdateWorld world;
    SimulatedModule *rig = nullptr;
    BootflashDialog *dialog = nullptr;
};

void TestBootflashDialog::initTestCase()
{
    QVERIFY(world.startServer());
}

void TestBootflashDialog::init()
{
    QVERIFY(world.startTest(SimPort));
    rig = world.rig.get();
    dialog = new BootflashDialog(nullptr);
    dialog->setLink(rig->link.get());
    dialog->setCurrentVersion(12);
    dialog->show();
}

void TestBootflashDialog::cleanup()
{
    delete dialog;
    dialog = nullptr;
    world.endTest();
}

void TestBootflashDialog::download(const QString &name)
{
    dialog->setLatest(121, name, QString());
    QCOMPARE(actionButton()->text(), QStringLiteral("DownLoad"));
    actionButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(actionButton()->isEnabled(), Patience);
}

void TestBootflashDialog::setLatest_showsVersionAndNotes_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("no check yet") << 0 << "" << false;
    QTest::newRow("99 is no version") << 99 << "" << false;
    QTest::newRow("1.21 with a note") << 121 << "The latest firmware version: 1.21\nUpdate:\nFaster font upload" << true;
}

void TestBootflashDialog::setLatest_showsVersionAndNotes()
{
    QFETCH(int, version);
    QFETCH(QString, text);
    QFETCH(bool, enabled);

    QCOMPARE(child<QLabel>("label_3")->text(), QStringLiteral("1.20"));
    dialog->setLatest(quint16(version), QStringLiteral("fw.osdf"), QStringLiteral("Faster font upload\r\n"));
    QCOMPARE(this->text().trimmed(), text);
    QCOMPARE(actionButton()->isEnabled(), enabled);
}

void TestBootflashDialog::refresh_showsServerState_data()
{
    QTest::addColumn<QByteArray>("config");  // empty: nothing served (404)
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("1.20 is not newer") << configXml("120", "fw.osdf") << "No updates available!" << true;
    QTest::newRow("1.21 with two notes")
        << configXml("121", "fw.osdf", {"A", "B"}) << "The latest firmware version: 1.21\nUpdate:\nA\nB" << true;
    // Notes are text, never markup.
    QTest::newRow("note with tags shown as written")
        << configXml("121", "fw.osdf", {"&lt;b&gt;A&lt;/b&gt;"}) << "The latest firmware version: 1.21\nUpdate:\n<b>A</b>"
        << true;
    QTest::newRow("other product") << QByteArray("<c name=\"x\" version=\"500\"/>")
                                   << "Checking for firmware updates..." << true;
    QTest::newRow("broken xml") << QByteArray("<c name=\"qor-osd\"") << "Checking for firmware updates..." << false;
    QTest::newRow("http 404") << QByteArray() << "Server error: Can Not Check Update Information!" << false;
}

void TestBootflashDialog::refresh_showsServerState()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, text);
    QFETCH(bool, enabled);

    if (!config.isEmpty())
        QVERIFY(world.serveConfig(config));
    auto *refresh = child<QPushButton>("pushButtonRefresh");
    refresh->click();
    QCOMPARE(this->text(), QStringLiteral("Checking for firmware updates..."));
    // The check is over once no request is left on the dialog's network manager.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->findChildren<QNetworkReply *>().isEmpty(), Patience);
    QCOMPARE(this->text().trimmed(), text);
    QCOMPARE(actionButton()->isEnabled(), enabled);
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
    QTest::newRow("sub-folder saved under its last part") << "v2/fw.osdf" << "v2/fw.osdf" << "local" << false
                                                          << "fw.osdf";
    QTest::newRow("http 404") << "fw.osdf" << "" << "local" << false << "";
    QTest::newRow("cut short, earlier file kept") << "fw.osdf" << "fw.osdf" << "short" << true << "";
    QTest::newRow("silent server") << "fw.osdf" << "fw.osdf" << "silent" << false << "";
}

void TestBootflashDialog::download_completeFileOrNone()
{
    QFETCH(QString, latestName);
    QFETCH(QString, served);
    QFETCH(QString, serverKind);
    QFETCH(bool, earlierFile);
    QFETCH(QString, saved);

    const QByteArray bytes = firmwareFile(firmwareBody(4096));
    const QByteArray earlier = firmwareFile(firmwareBody(64));
    if (!served.isEmpty())
        QVERIFY(writeFile(world.served(served), bytes));
    if (earlierFile)
        QVERIFY(writeFile(QStringLiteral("firmware/fw.osdf"), earlier));
    ShortBodyServer shortServer;
    SilentServer silentServer;
    if (serverKind == QLatin1String("short")) {
        QVERIFY(shortServer.listen(QHostAddress::LocalHost, 0));
        qputenv("QOR_UPDATE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(shortServer.serverPort()).toUtf8());
    } else if (serverKind == QLatin1String("silent")) {
        QVERIFY(silentServer.listenLocally());
        qputenv("QOR_UPDATE_URL", silentServer.baseUrl().toUtf8());
    }

    download(latestName);
    if (!served.isEmpty())
        QFile::remove(world.served(served));

    if (saved.isEmpty()) {
        QCOMPARE(text().split(QLatin1Char('\n')).last(), QStringLiteral("Download failed!"));
        QCOMPARE(actionButton()->text(), QStringLiteral("DownLoad"));
        QCOMPARE(firmwareFolderEntries(), earlierFile ? QStringList{"fw.osdf"} : QStringList());
        if (earlierFile)
            QCOMPARE(readFile(QStringLiteral("firmware/fw.osdf")), earlier);
    } else {
        QCOMPARE(text().split(QLatin1Char('\n')).last(), QStringLiteral("Download firmware file OK!"));
        QCOMPARE(actionButton()->text(), QStringLiteral("Start Upgrade"));
        QCOMPARE(firmwareFolderEntries(), QStringList{saved});
        QCOMPARE(readFile(QStringLiteral("firmware/") + saved), bytes);
    }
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

    if (folderIsAFile)
        QVERIFY(writeFile(QStringLiteral("firmware"), "not a folder"));
    dialog->setLatest(121, latestName, QString());
    actionButton()->click();
    QCOMPARE(text().split(QLatin1Char('\n')).last(), message);
    QVERIFY(actionButton()->isEnabled());
    QVERIFY(dialog->findChildren<QNetworkReply *>().isEmpty());
    if (folderIsAFile)
        QCOMPARE(readFile(QStringLiteral("firmware")), QByteArray("not a folder"));
}

void TestBootflashDialog::refresh_duringDownload_dropsPartialFile()
{
    SilentServer silentServer;
    QVERIFY(silentServer.listenLocally());
    qputenv("QOR_UPDATE_URL", silentServer.baseUrl().toUtf8());
    dialog->setLatest(121, QStringLiteral("fw.osdf"), QString());
    actionButton()->click();
    QVERIFY(!actionButton()->isEnabled());

    child<QPushButton>("pushButtonRefresh")->click();
    QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("Server error: Can Not Check Update Information!"), Patience);
    QVERIFY(actionButton()->isEnabled());
    QCOMPARE(firmwareFolderEntries(), QStringList());
}

void TestBootflashDialog::upgrade_reconnectsLinkAtEnd_data()
{
    QTest::addColumn<QString>("latestName");
    QTest::newRow("plain name") << "fw.osdf";
    // Flashed from where it was saved, not from a sub-folder that does not exist locally.
    QTest::newRow("sub-folder") << "v2/fw.osdf";
}

void TestBootflashDialog::upgrade_reconnectsLinkAtEnd()
{
    QFETCH(QString, latestName);
    const QByteArray body = firmwareBody(256);
    QVERIFY(writeFile(world.served(latestName), firmwareFile(body)));
    QVERIFY(rig->connectLink());
    download(latestName);
    QCOMPARE(actionButton()->text(), QStringLiteral("Start Upgrade"));

    actionButton()->click();
    QCOMPARE(actionButton()->text(), QStringLiteral("Stop Upgrade"));
    QVERIFY(!rig->link->isConnected());
    QTRY_VERIFY_WITH_TIMEOUT(text().endsWith(QLatin1String("\nExit")), Patience);
    QVERIFY(text().contains(QLatin1String("Upgraded OK\nExit")));
    QCOMPARE(actionButton()->text(), QStringLiteral("Download"));
    QTRY_VERIFY_WITH_TIMEOUT(rig->link->isConnected(), Patience);
    rig->link->closePort();
    rig->simulator.stop();
    QCOMPARE(rig->bootloader->image().left(body.size()), body);
}

void TestBootflashDialog::close_duringUpgrade_stopsAndReconnects()
{
    rig->bootloader->setPaceBaud(115200);
    QVERIFY(writeFile(world.served(QStringLiteral("big.osdf")), firmwareFile(firmwareBody(64 * 1024))));
    QVERIFY(rig->connectLink());
    download(QStringLiteral("big.osdf"));
    actionButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(child<QProgressBar>("progressBar")->value() > 0, Patience);
    QVERIFY(!child<QPushButton>("pushButtonRefresh")->isEnabled());

    delete dialog;  // stops the run and waits for it
    dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(rig->link->isConnected(), Patience);
}

QTEST_MAIN(TestBootflashDialog)
#include "tst_bootflashdialog.moc"
