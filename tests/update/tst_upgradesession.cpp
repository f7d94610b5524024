// The upgrade session without a widget: which report becomes which signal, in
// what order; a port name it refuses; and a run on the simulated bootloader
// that is stopped, or whose session is destroyed, while it loads.
#include "upgradesession.h"

#include "portfolder.h"
#include "simulatedmodule.h"
#include "testfirmware.h"
#include "upgradeevent.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int SimPort = 7;
constexpr int Patience = 30000;  ///< ms; an upper bound for "it happened", never a speed check

using Reports = QList<QPair<int, int>>;  ///< code, percent

// What the session said, in order: "line:<plain text>", "progress:<n>" or "ended".
class SignalLog
{
public:
    explicit SignalLog(UpgradeSession *session)
    {
        QObject::connect(session, &UpgradeSession::lineReported, session, [this](const QString &html) {
            said << QStringLiteral("line:") + QString(html).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        });
        QObject::connect(session, &UpgradeSession::progressReported, session,
                         [this](int percent) { said << QStringLiteral("progress:%1").arg(percent); });
        QObject::connect(session, &UpgradeSession::ended, session, [this] { said << QStringLiteral("ended"); });
    }
    QStringList said;
};

} // namespace

class TestUpgradeSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void reports_becomeSignalsInOrder_data();
    void reports_becomeSignalsInOrder();
    void start_refusesNameWithoutCom_data();
    void start_refusesNameWithoutCom();
    void stop_duringLoad_endsOnceThenIdle();
    void destroy_duringLoad_waitsAndSaysNothing();

private:
    bool startPacedModule(SimulatedModule &module);

    PortFolder ports;
    QTemporaryDir work;
    QString firmwarePath;
};

void TestUpgradeSession::initTestCase()
{
    QVERIFY(ports.isValid());
    QVERIFY(work.isValid());
    firmwarePath = work.filePath(QStringLiteral("fw.osdf"));
    QVERIFY(TestFirmware::write(firmwarePath, TestFirmware::file(TestFirmware::body(64 * 1024))));
}

// Slow enough, like a real wire, that a run is still loading when the test acts.
bool TestUpgradeSession::startPacedModule(SimulatedModule &module)
{
    module.bootloader().setPaceBaud(115200);
    return module.start(SimPort);
}

void TestUpgradeSession::reports_becomeSignalsInOrder_data()
{
    QTest::addColumn<Reports>("reports");
    QTest::addColumn<QStringList>("said");

    QTest::newRow("clean run: progress as reported, the end after its line")
        << Reports{{3, 0}, {13, 0}, {21, 0}, {11, 51}, {11, 101}, {11, 100}, {22, 0}, {1, 0}}
        << QStringList{"line:COM3 open OK", "line:File open OK", "line:Upgrading now, please wait...",
                       "progress:51", "progress:101", "progress:100", "line:Upgraded OK", "line:Exit", "ended"};
    QTest::newRow("quiet and unknown codes say nothing")
        << Reports{{0, 0}, {2, 0}, {16, 0}, {30, 0}, {40, 0}} << QStringList{};
}

void TestUpgradeSession::reports_becomeSignalsInOrder()
{
    QFETCH(Reports, reports);
    QFETCH(QStringList, said);

    UpgradeSession session;
    SignalLog log(&session);
    for (const auto &[code, percent] : reports) {
        UpgradeReport report;
        report.code = code;
        report.portNumber = 3;
        report.percent = percent;
        QCoreApplication::postEvent(&session, new UpgradeEvent(report));
    }
    QCoreApplication::sendPostedEvents(&session);
    QCOMPARE(log.said, said);
}

void TestUpgradeSession::start_refusesNameWithoutCom_data()
{
    QTest::addColumn<QString>("portName");
    QTest::newRow("no link, no name") << "";
    QTest::newRow("lower case") << "com7";
    QTest::newRow("a device path") << "/dev/ttyUSB0";
}

void TestUpgradeSession::start_refusesNameWithoutCom()
{
    QFETCH(QString, portName);

    UpgradeSession session;
    SignalLog log(&session);
    QVERIFY(!session.start(portName, firmwarePath));
    QVERIFY(!session.isRunning());
    QTest::qWait(50);  // a run would have posted its first reports by now
    QCOMPARE(log.said, QStringList());
}

void TestUpgradeSession::stop_duringLoad_endsOnceThenIdle()
{
    SimulatedModule module(SimulatedModule::Bootloader);
    QVERIFY2(startPacedModule(module), qPrintable(module.errorString()));
    UpgradeSession session;
    SignalLog log(&session);

    QVERIFY(session.start(QStringLiteral("COM%1").arg(SimPort), firmwarePath));
    QVERIFY(session.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(log.said.filter(QStringLiteral("progress:")).size() > 1, Patience);
    session.stop();
    QTRY_VERIFY_WITH_TIMEOUT(log.said.contains(QStringLiteral("ended")), Patience);
    QCOMPARE(log.said.first(), QStringLiteral("line:COM%1 open OK").arg(SimPort));
    // The end is summed up after "Exit": stopped in the middle of the blocks.
    QCOMPARE(log.said.mid(log.said.size() - 3, 1), QStringList{"line:Exit"});
    QVERIFY2(QRegularExpression(QStringLiteral("^line:Upgrade stopped while writing block \\d+ of 512\\. The module is"
                                               " left in its bootloader with its firmware erased or incomplete: start"
                                               " the upgrade again\\.$"))
                 .match(log.said.at(log.said.size() - 2))
                 .hasMatch(),
             qPrintable(log.said.at(log.said.size() - 2)));
    QCOMPARE(log.said.last(), QStringLiteral("ended"));
    QCOMPARE(session.progress().step(), UpgradeProgress::Step::Stopped);
    QVERIFY(!log.said.contains(QStringLiteral("line:Upgraded OK")));
    // The worker lets go of the port a moment after its last report.
    QTRY_VERIFY_WITH_TIMEOUT(!session.isRunning(), Patience);
    QTest::qWait(50);
    QCOMPARE(log.said.count(QStringLiteral("ended")), 1);
}

void TestUpgradeSession::destroy_duringLoad_waitsAndSaysNothing()
{
    SimulatedModule module(SimulatedModule::Bootloader);
    QVERIFY2(startPacedModule(module), qPrintable(module.errorString()));
    auto session = std::make_unique<UpgradeSession>();
    SignalLog log(session.get());
    QVERIFY(session->start(QStringLiteral("COM%1").arg(SimPort), firmwarePath));
    QTRY_VERIFY_WITH_TIMEOUT(log.said.filter(QStringLiteral("progress:")).size() > 1, Patience);
    const QStringList before = log.said;

    session.reset();  // stops the run and waits for its worker
    QCoreApplication::sendPostedEvents();
    QCOMPARE(log.said, before);
    // The port is free again: a new session runs on it to the end.
    UpgradeSession next;
    SignalLog nextLog(&next);
    QVERIFY(next.start(QStringLiteral("COM%1").arg(SimPort), firmwarePath));
    QTRY_VERIFY_WITH_TIMEOUT(nextLog.said.contains(QStringLiteral("line:COM%1 open OK").arg(SimPort)), Patience);
    next.stop();
    QTRY_VERIFY_WITH_TIMEOUT(nextLog.said.contains(QStringLiteral("ended")), Patience);
}

QTEST_GUILESS_MAIN(TestUpgradeSession)
#include "tst_upgradesession.moc"
