// The port list as people know it: each entry tells what device it is, the
// list follows ports that the simulated module publishes and withdraws (a new
// one is chosen while not connected, the one in use stays while it exists),
// and a port that does not answer says so in the status bar, with the usual
// causes in its tool tip.
#include "appsettings.h"
#include "comportmap.h"
#include "mainwidget.h"
#include "portfolder.h"
#include "simulatedmodule.h"
#include "startup.h"
#include "statuswidget.h"
#include "toolwidget.h"
#include "vuzivevovadu.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr int Patience = 30000;  ///< ms; an upper bound for "it happened", never a speed check

QString deviceOf(SimulatedModule &module)
{
    return QFileInfo(module.simulator().publishedPath()).canonicalFilePath();
}

QStringList entries(const QComboBox *box)
{
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    return names;
}

} // namespace

class tst_PortList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void portToolTip_namesWhatTheSystemKnows_data();
    void portToolTip_namesWhatTheSystemKnows();
    void availablePorts_leadToTheirDevices();
    void notConnected_newPortChosenGonePortLeaves();
    void portComingWhileTheWindowOpens_isListed();
    void connected_portInUseStaysUntilItGoes();
    void silentPort_statusNamesTheUsualCauses_data();
    void silentPort_statusNamesTheUsualCauses();

private:
    // A simulated module published as COM<portNumber> in the test's folder.
    SimulatedModule *plug(int portNumber);
    void makeWindow();
    QComboBox *portBox() const { return window->findChild<toolWidget *>()->portBox(); }
    QPushButton *connectButton() const
    {
        return window->findChild<toolWidget *>()->findChild<QPushButton *>(QStringLiteral("connectButton"));
    }
    QLabel *statusLabel() const
    {
        return window->findChild<statusWidget *>()->findChild<QLabel *>(QStringLiteral("statusLabel"));
    }

    std::unique_ptr<PortFolder> folder;
    std::vector<std::unique_ptr<SimulatedModule>> modules;
    std::unique_ptr<mainWidget> window;
};

void tst_PortList::initTestCase()
{
    Startup::registerResources();
}

void tst_PortList::init()
{
    QFile::remove(AppSettings::filePath());
    folder = std::make_unique<PortFolder>();
    QVERIFY(folder->isValid());
}

void tst_PortList::cleanup()
{
    window.reset();
    modules.clear();
    folder.reset();
    QFile::remove(AppSettings::filePath());
}

SimulatedModule *tst_PortList::plug(int portNumber)
{
    modules.push_back(std::make_unique<SimulatedModule>());
    SimulatedModule *module = modules.back().get();
    if (!module->start(portNumber))
        qWarning() << module->errorString();
    return module;
}

void tst_PortList::makeWindow()
{
    window = std::make_unique<mainWidget>();
    window->show();
    // The ports are listed right after the first paint.
    QVERIFY(QTest::qWaitFor([this] { return window->isStartCompleted(); }));
}

void tst_PortList::portToolTip_namesWhatTheSystemKnows_data()
{
    QTest::addColumn<QStringList>("details");  // device, maker, product, serial number
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("pseudo-terminal") << QStringList{"/dev/pts/5", "", "", ""} << "<qt>Device: /dev/pts/5</qt>";
    QTest::newRow("USB adapter")
        << QStringList{"/dev/ttyUSB0", "FTDI", "FT232R USB UART", "A50285BI"}
        << "<qt>Device: /dev/ttyUSB0<br>Maker: FTDI<br>Product: FT232R USB UART<br>Serial number: A50285BI</qt>";
    QTest::newRow("USB device without a serial number")
        << QStringList{"/dev/ttyACM0", "Arduino", "", ""} << "<qt>Device: /dev/ttyACM0<br>Maker: Arduino</qt>";
    // The device chooses its strings: markup in them is shown, not obeyed.
    QTest::newRow("markup in the USB strings")
        << QStringList{"/dev/ttyUSB1", "<img src=\"/etc/x\">", "<b>OSD</b> & co", ""}
        << "<qt>Device: /dev/ttyUSB1<br>Maker: &lt;img src=&quot;/etc/x&quot;&gt;<br>"
           "Product: &lt;b&gt;OSD&lt;/b&gt; &amp; co</qt>";
}

void tst_PortList::portToolTip_namesWhatTheSystemKnows()
{
    QFETCH(QStringList, details);
    QFETCH(QString, toolTip);
    ComPortMap::PortDetails port;
    port.name = QStringLiteral("COM101");
    port.device = details.at(0);
    port.manufacturer = details.at(1);
    port.product = details.at(2);
    port.serialNumber = details.at(3);
    QCOMPARE(toolWidget::portToolTip(port), toolTip);
}

void tst_PortList::availablePorts_leadToTheirDevices()
{
    SimulatedModule *module = plug(3);
    QVERIFY(folder->publish(QStringLiteral("COM12"), QStringLiteral("/dev/null")));
    const QList<ComPortMap::PortDetails> ports = ComPortMap::availablePorts();
    QCOMPARE(ports.size(), 2);
    QCOMPARE(ports.at(0).name, QStringLiteral("COM3"));
    QVERIFY(ports.at(0).device.startsWith(QLatin1String("/dev/pts/")));
    QCOMPARE(ports.at(0).device, deviceOf(*module));
    QCOMPARE(ports.at(1).name, QStringLiteral("COM12"));
    QCOMPARE(ports.at(1).device, QStringLiteral("/dev/null"));
}

void tst_PortList::notConnected_newPortChosenGonePortLeaves()
{
    SimulatedModule *first = plug(2);
    makeWindow();
    QCOMPARE(entries(portBox()), QStringList{"COM2"});
    QCOMPARE(portBox()->itemData(0, Qt::ToolTipRole).toString(), "<qt>Device: " + deviceOf(*first) + "</qt>");

    SimulatedModule *second = plug(5);
    QTRY_COMPARE_WITH_TIMEOUT(entries(portBox()), QStringList({"COM2", "COM5"}), Patience);
    QCOMPARE(portBox()->currentText(), QStringLiteral("COM5"));
    QCOMPARE(portBox()->itemData(1, Qt::ToolTipRole).toString(), "<qt>Device: " + deviceOf(*second) + "</qt>");
    QTRY_COMPARE_WITH_TIMEOUT(window->linkThread()->portName(), QStringLiteral("COM5"), Patience);

    second->stop();
    QTRY_COMPARE_WITH_TIMEOUT(entries(portBox()), QStringList{"COM2"}, Patience);
    QCOMPARE(portBox()->currentText(), QStringLiteral("COM2"));
    QTRY_COMPARE_WITH_TIMEOUT(window->linkThread()->portName(), QStringLiteral("COM2"), Patience);

    // The chosen port works: the link reaches the module behind it.
    connectButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(statusLabel()->text(), QStringLiteral("Connected"), Patience);
}

void tst_PortList::portComingWhileTheWindowOpens_isListed()
{
    SimulatedModule *module = plug(2);
    // Other entries make each look at the folder take a while, so the port
    // comes between the window's first look and the ones after it.
    for (int i = 0; i < 2000; ++i)
        QVERIFY(QFile(folder->filePath(QStringLiteral("other%1").arg(i))).open(QIODevice::WriteOnly));
    const int watch = inotify_init1(IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(folder->path()).constData(), IN_CLOSE_NOWRITE) >= 0);
    const QByteArray device = QFile::encodeName(deviceOf(*module));
    const QByteArray entry = QFile::encodeName(folder->filePath(QStringLiteral("COM9")));
    bool plugged = false;
    std::thread plugger([&] {
        // Once the folder has been read through for the first time.
        pollfd ready{watch, POLLIN, 0};
        char events[4096];
        if (poll(&ready, 1, Patience) == 1 && read(watch, events, sizeof events) > 0)
            plugged = symlink(device.constData(), entry.constData()) == 0;
    });
    makeWindow();
    plugger.join();
    close(watch);
    QVERIFY(plugged);
    QTRY_COMPARE_WITH_TIMEOUT(entries(portBox()), QStringList({"COM2", "COM9"}), Patience);
}

void tst_PortList::connected_portInUseStaysUntilItGoes()
{
    SimulatedModule *inUse = plug(2);
    makeWindow();
    connectButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(statusLabel()->text(), QStringLiteral("Connected"), Patience);
    VUZIVEVovadu *link = window->linkThread();
    const int framesBefore = inUse->module().framesReceived();

    plug(7);
    QTRY_COMPARE_WITH_TIMEOUT(entries(portBox()), QStringList({"COM2", "COM7"}), Patience);
    QCOMPARE(portBox()->currentText(), QStringLiteral("COM2"));
    QCOMPARE(connectButton()->text(), QStringLiteral("Disconnect"));
    // Still polled over the next looks at the list: nothing touched the open port.
    QTRY_VERIFY_WITH_TIMEOUT(inUse->module().framesReceived() > framesBefore + 100, Patience);
    QVERIFY(link->isConnected());
    QCOMPARE(link->portName(), QStringLiteral("COM2"));
    QCOMPARE(statusLabel()->text(), QStringLiteral("Connected"));

    inUse->simulator().vanish();
    QTRY_COMPARE_WITH_TIMEOUT(connectButton()->text(), QStringLiteral("Connect"), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(entries(portBox()), QStringList{"COM7"}, Patience);
    QCOMPARE(portBox()->currentText(), QStringLiteral("COM7"));
    QTRY_COMPARE_WITH_TIMEOUT(link->portName(), QStringLiteral("COM7"), Patience);
}

void tst_PortList::silentPort_statusNamesTheUsualCauses_data()
{
    QTest::addColumn<bool>("answeredFirst");
    QTest::addColumn<QString>("text");  // the status bar after the time-out

    QTest::newRow("opens but never answers") << false
                                         << "COM4 does not answer: check that the module has power and that COM4 is its port";
    QTest::newRow("answered, then fell silent") << true << "Disconnected";
}

void tst_PortList::silentPort_statusNamesTheUsualCauses()
{
    QFETCH(bool, answeredFirst);
    QFETCH(QString, text);

    SimulatedModule *module = plug(4);
    ModuleFaults silent;
    silent.silentAfterFrames = 0;
    if (!answeredFirst)
        module->module().setFaults(silent);
    makeWindow();
    window->linkThread()->setTimeoutPolls(10);
    QSignalSpy noAnswer(window->linkThread(), &VUZIVEVovadu::noAnswer);
    QVERIFY(noAnswer.isValid());
    connectButton()->click();
    if (answeredFirst) {
        QTRY_COMPARE_WITH_TIMEOUT(statusLabel()->text(), QStringLiteral("Connected"), Patience);
        QVERIFY(statusLabel()->toolTip().isEmpty());
        module->module().setFaults(silent);
    }

    QTRY_VERIFY_WITH_TIMEOUT(!statusLabel()->toolTip().isEmpty(), Patience);
    QCOMPARE(statusLabel()->text(), text);
    const QString causes = statusLabel()->toolTip();
    QVERIFY2(causes.contains(QLatin1String("COM4")), qPrintable(causes));
    for (const char *cause : {"wrong port", "not powered", "another program holds the port"})
        QVERIFY2(causes.contains(QLatin1String(cause)), qPrintable(causes));
    // Told once per silence, though every further frame goes unanswered too.
    const int frames = module->module().framesReceived();
    QTRY_VERIFY_WITH_TIMEOUT(module->module().framesReceived() > frames + 30, Patience);
    QCOMPARE(noAnswer.count(), 1);
    QCOMPARE(noAnswer.at(0).at(0).toString(), QStringLiteral("COM4"));

    // The module answers again: the bar says so, and the hint goes.
    module->module().setFaults(ModuleFaults());
    QTRY_COMPARE_WITH_TIMEOUT(statusLabel()->text(), QStringLiteral("Connected"), Patience);
    QVERIFY(statusLabel()->toolTip().isEmpty());
}

QTEST_MAIN(tst_PortList)
#include "tst_portlist.moc"
