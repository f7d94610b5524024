// The command-line flasher as a user runs it: against the simulated
// bootloader on a pseudo-terminal, with its output and exit status.
#include "loaderprotocol.h"
#include "portfolder.h"
#include "simulatedmodule.h"
#include "testfirmware.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The simulated module's port number; the flasher's reports name it COM6.
constexpr int SimPort = 6;
// A port number with no simulated module behind it, used to make opening fail.
constexpr int AbsentPort = 9;
constexpr int Patience = 30000;  ///< ms; an upper bound for "it ended", never a speed check
constexpr int SlowPatience = 120000;  ///< ms; the same for a module with a slow flash

// The flasher's exit codes as these tests expect them from QProcess::exitCode.
enum ExitStatus { Upgraded = 0, Failed = 1, BadArguments = 2, Stopped = 3, TimedOut = 4, PortFailed = 5 };

} // namespace

class TestQorflash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void outcome_setsExitStatus_data();
    void outcome_setsExitStatus();
    void notFirmware_refusedBeforeThePort_data();
    void notFirmware_refusedBeforeThePort();
    void signal_stopsTheRun_data();
    void signal_stopsTheRun();
    void slowModule_upgradeSucceeds_data();
    void slowModule_upgradeSucceeds();
    void commandLine_answersOrRefuses_data();
    void commandLine_answersOrRefuses();

private:
    bool startSimulator(const QStringList &bootFaults);
    void startFlasher(QProcess &flasher, const QStringList &arguments);

    PortFolder ports;
    QTemporaryDir work;
    QString firmware;
    std::unique_ptr<SimulatedModule> module;
};

// Runs once: writes a 1024-byte body behind a 4-byte head (1028 bytes), makes a FIFO to offer as
// firmware, and checks that QOR_BIN_DIR holds the flasher.
void TestQorflash::initTestCase()
{
    QVERIFY(ports.isValid());
    QVERIFY(work.isValid());
    firmware = work.filePath(QStringLiteral("fw.osdf"));
    QVERIFY(TestFirmware::write(firmware, TestFirmware::file(TestFirmware::body(1024))));
    QCOMPARE(QFileInfo(firmware).size(), qint64(1028));
    QVERIFY(::mkfifo(QFile::encodeName(work.filePath(QStringLiteral("fifo.osdf"))).constData(), 0600) == 0);
    QVERIFY2(QFileInfo(qEnvironmentVariable("QOR_BIN_DIR") + QStringLiteral("/qorflash")).isExecutable(),
             "QOR_BIN_DIR names the build's bin folder");
}

void TestQorflash::cleanup()
{
    // Runs after each test and drops the simulator, so the next test opens the port afresh.
    module.reset();
}

// Builds a bootloader module and applies each fault text. Any text that doesn't parse fails the
// start before the port is opened.
bool TestQorflash::startSimulator(const QStringList &bootFaults)
{
    module = std::make_unique<SimulatedModule>(SimulatedModule::Bootloader);
    for (const QString &fault : bootFaults) {
        if (!module->bootloader().addFaultFromText(fault))
            return false;
    }
    return module->start(SimPort);
}

void TestQorflash::startFlasher(QProcess &flasher, const QStringList &arguments)
{
    // Keeps standard error apart, so standard output holds only the report lines the tests parse.
    flasher.setProcessChannelMode(QProcess::SeparateChannels);
    flasher.start(qEnvironmentVariable("QOR_BIN_DIR") + QStringLiteral("/qorflash"), arguments);
    QVERIFY(flasher.waitForStarted(Patience));
}

void TestQorflash::outcome_setsExitStatus_data()
{
    QTest::addColumn<QStringList>("bootFaults");
    QTest::addColumn<QStringList>("arguments");  // %fw and %fifo stand for the files
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("lastReport");  // pattern of the line before "1 Exit"

    const QString port = QString::number(SimPort);
    // Short reply time-outs: each unanswered command costs 50 of them.
    const QStringList quick{"--no-progress", "--check-timeout", "20", "--erase-timeout", "20",
                            "--load-timeout", "20", "--apphead-timeout", "20", "--gotoapp-timeout", "20"};
    // A full upgrade ends with 27 GoToAppOk just before 1 Exit.
    QTest::newRow("upgraded") << QStringList{} << quick + QStringList{port, "%fw"} << int(Upgraded)
                              << "27 GoToAppOk";
    QTest::newRow("module silent after Connect: time-out")
        << QStringList{"erase=noreply*all"} << quick + QStringList{port, "%fw"} << int(TimedOut)
        << "10 TimeoutError reason=EraseFlash: .+";
    QTest::newRow("GoToApp reply always damaged: time-out")
        << QStringList{"gotoapp=damaged*all"} << quick + QStringList{port, "%fw"} << int(TimedOut)
        << "10 TimeoutError reason=GoToApp: .+";
    // A fractional --connect-timeout is accepted. Without the option, Connect keeps retrying, as
    // signal_stopsTheRun relies on.
    QTest::newRow("Connect unanswered within --connect-timeout")
        << QStringList{"connect=noreply*all"} << QStringList{"--connect-timeout", "0.5", port, "%fw"}
        << int(TimedOut) << "10 TimeoutError reason=Connect: .+";
    QTest::newRow("port gone mid-load: port error")
        << QStringList{"load=vanish"} << quick + QStringList{port, "%fw"} << int(PortFailed)
        << QString("33 PortError port=COM%1 reason=.+").arg(SimPort);
    // The expected reason is the system's own text for ENOENT.
    QTest::newRow("port absent: port error with the system's reason")
        << QStringList{} << QStringList{QString::number(AbsentPort), "%fw"} << int(PortFailed)
        << QString("4 PortOpenError port=COM%1 reason=%2").arg(AbsentPort).arg(QString::fromLocal8Bit(strerror(ENOENT)));
    // The run must still end within Patience. A plain read-open of a FIFO would wait for a writer,
    // so the file kind has to be judged first.
    QTest::newRow("FIFO as firmware: refused")
        << QStringList{} << QStringList{port, "%fifo"} << int(Failed) << "12 FileError reason=not a regular file";
    QTest::newRow("module refuses: failed") << QStringList{"erase=17"} << quick + QStringList{port, "%fw"}
                                            << int(Failed) << "18 EraseError";
    // An empty pattern means only the exit status is checked, with no report lines.
    QTest::newRow("--connect-timeout not a number") << QStringList{} << QStringList{"--connect-timeout", "soon", port, "%fw"}
                                                    << int(BadArguments) << "";
    QTest::newRow("--connect-timeout 0") << QStringList{} << QStringList{"--connect-timeout", "0", port, "%fw"}
                                         << int(BadArguments) << "";
}

void TestQorflash::outcome_setsExitStatus()
{
    QFETCH(QStringList, bootFaults);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, lastReport);

    QVERIFY(startSimulator(bootFaults));
    // The placeholders become the real paths in the temporary folder.
    arguments.replaceInStrings(QStringLiteral("%fw"), firmware);
    arguments.replaceInStrings(QStringLiteral("%fifo"), work.filePath(QStringLiteral("fifo.osdf")));
    QProcess flasher;
    startFlasher(flasher, arguments);
    // A hung flasher is killed and reaped before the test fails, so it does not outlive the test.
    if (!flasher.waitForFinished(Patience)) {
        flasher.kill();
        flasher.waitForFinished(Patience);
        QFAIL("qorflash did not end");
    }
    const QStringList lines = QString::fromLocal8Bit(flasher.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(flasher.exitStatus(), QProcess::NormalExit);
    // On a wrong status, the message shows all output joined by bars.
    QVERIFY2(flasher.exitCode() == status, qPrintable(lines.join(QLatin1Char('|'))));
    if (lastReport.isEmpty())
        return;
    // The last line must be 1 Exit, and the line before it must match the row's pattern as a whole
    // (anchored).
    QVERIFY2(lines.size() >= 2 && lines.last() == QLatin1String("1 Exit"), qPrintable(lines.join(QLatin1Char('|'))));
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(lastReport));
    QVERIFY2(pattern.match(lines.at(lines.size() - 2)).hasMatch(), qPrintable(lines.join(QLatin1Char('|'))));
}

void TestQorflash::notFirmware_refusedBeforeThePort_data()
{
    QTest::addColumn<QByteArray>("content");  // the file's bytes
    QTest::addColumn<QString>("kind");        // "file", "folder", "unreadable" or "missing"
    QTest::addColumn<QString>("report");

    const QString wrongSize = QStringLiteral("12 FileError reason=%1 bytes: a firmware file is a 4-byte head and a body"
                                             " of whole 16-byte units");
    // The reason writes 1234 with a thousands separator.
    QTest::newRow("a text file of 1,234 bytes") << QByteArray(1234, 'x') << "file" << wrongSize.arg("1,234");
    QTest::newRow("3 bytes: shorter than the head") << QByteArray("abc") << "file" << wrongSize.arg(3);
    QTest::newRow("empty") << QByteArray() << "file" << wrongSize.arg(0);
    QTest::newRow("a folder") << QByteArray() << "folder" << "12 FileError reason=not a regular file";
    // Valid firmware content, so only the missing read permission makes it fail.
    QTest::newRow("unreadable") << TestFirmware::file(TestFirmware::body(32)) << "unreadable"
                                << "14 FileOpenError reason=cannot be read: " + QString::fromLocal8Bit(strerror(EACCES));
    QTest::newRow("missing") << QByteArray() << "missing"
                             << "14 FileOpenError reason=cannot be read: " + QString::fromLocal8Bit(strerror(ENOENT));
}

// A file that is not firmware is refused with its reason, and the module's
// port is not even opened (no reset, nothing sent).
void TestQorflash::notFirmware_refusedBeforeThePort()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    QFETCH(QString, report);

    // A root user can read the file regardless of its permissions, so the row would prove nothing.
    if (kind == QLatin1String("unreadable") && ::geteuid() == 0)
        QSKIP("root reads a file without read permission");
    QVERIFY(startSimulator({}));
    // The data tag gives each row its own path.
    const QString path = work.filePath(QStringLiteral("refused-%1").arg(QTest::currentDataTag()));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind != QLatin1String("missing")) {
        QVERIFY(TestFirmware::write(path, content));
        // Leaves the owner only write permission.
        if (kind == QLatin1String("unreadable"))
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    }
    QProcess flasher;
    startFlasher(flasher, {QString::number(SimPort), path});
    QVERIFY(flasher.waitForFinished(Patience));
    const QStringList lines
        = QString::fromLocal8Bit(flasher.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(flasher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(flasher.exitCode(), int(Failed));
    // Exactly two lines: the refusal, then Exit.
    QCOMPARE(lines, QStringList({report, "1 Exit"}));
    module->stop();
    // Stopping the module first settles its counters; zero Connect frames shows the port was never
    // used.
    QCOMPARE(module->bootloader().framesReceived(LoaderProtocol::Connect), 0);
}

void TestQorflash::signal_stopsTheRun_data()
{
    QTest::addColumn<bool>("terminate");  // SIGTERM, else SIGINT
    QTest::newRow("SIGTERM") << true;
    QTest::newRow("Ctrl-C") << false;
}

// With no --connect-timeout Connect goes on while the module is powered up;
// a signal ends the run cleanly.
void TestQorflash::signal_stopsTheRun()
{
    QFETCH(bool, terminate);

    // Connect is never answered, so the flasher keeps waiting on it until signalled.
    QVERIFY(startSimulator({QStringLiteral("connect=noreply*all")}));
    QProcess flasher;
    startFlasher(flasher, {QString::number(SimPort), firmware});
    QByteArray output;
    // Output is accumulated across reads until 5 FileReady appears, so the signal arrives after
    // the file has been accepted.
    QTRY_VERIFY_WITH_TIMEOUT((output += flasher.readAllStandardOutput()).contains("5 FileReady"), Patience);
    // On Unix, QProcess::terminate sends SIGTERM; Ctrl-C is imitated by sending SIGINT directly.
    if (terminate)
        flasher.terminate();
    else
        ::kill(pid_t(flasher.processId()), SIGINT);
    if (!flasher.waitForFinished(Patience)) {
        flasher.kill();
        flasher.waitForFinished(Patience);
        QFAIL("qorflash did not end");
    }
    output += flasher.readAllStandardOutput();
    // A normal exit with status 3 means the signal was handled, not fatal. Nothing but 1 Exit may
    // follow FileReady.
    QCOMPARE(flasher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(flasher.exitCode(), int(Stopped));
    QVERIFY(output.endsWith("5 FileReady\n1 Exit\n"));
}

void TestQorflash::slowModule_upgradeSucceeds_data()
{
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<int>("eraseMsPerKiB");
    QTest::addColumn<int>("latency");
    QTest::addColumn<int>("paceBaud");

    // 64 KiB at 47 ms per KiB is 3008 ms of erase; the next row gives 128 × 150 = 19200 ms.
    QTest::newRow("erase of 3 s (64 KiB at 47 ms/KiB)") << 64 * 1024 << 47 << 0 << 0;
    QTest::newRow("erase of 20 s (128 KiB at 150 ms/KiB)") << 128 * 1024 << 150 << 0 << 0;
    // 64 × 15 = 960 ms of erase, with a 16 ms delay on every delivery.
    QTest::newRow("64 KiB behind an adapter's 16 ms latency, erase of 1 s") << 64 * 1024 << 15 << 16 << 0;
    // Each Check is answered after the reply time-out: its repeats' late answers reach the erase.
    QTest::newRow("bootloader slower than the wire (9600 baud)") << 4096 << 0 << 0 << 9600;
}

// Real flash with the default limits: the erase is sent once and awaited, and
// late answers are not taken for the next command's.
void TestQorflash::slowModule_upgradeSucceeds()
{
    QFETCH(int, bodySize);
    QFETCH(int, eraseMsPerKiB);
    QFETCH(int, latency);
    QFETCH(int, paceBaud);

    // Built here rather than by startSimulator, because erase speed, pacing and latency must be
    // set before start.
    module = std::make_unique<SimulatedModule>(SimulatedModule::Bootloader);
    module->bootloader().setEraseMsPerKiB(eraseMsPerKiB);
    module->bootloader().setPaceBaud(paceBaud);
    OsdSimulator::Options delivery;
    delivery.latency = latency;
    QVERIFY2(module->start(SimPort, delivery), qPrintable(module->errorString()));
    const QByteArray body = TestFirmware::body(bodySize);
    const QString path = work.filePath(QStringLiteral("slow.osdf"));
    QVERIFY(TestFirmware::write(path, TestFirmware::file(body)));

    QProcess flasher;
    // No time-out options, so the flasher's defaults must cope with the slow module.
    startFlasher(flasher, {QStringLiteral("--no-progress"), QString::number(SimPort), path});
    // SlowPatience allows for the 20 s erase plus the load.
    if (!flasher.waitForFinished(SlowPatience)) {
        flasher.kill();
        flasher.waitForFinished(Patience);
        QFAIL("qorflash did not end");
    }
    const QStringList lines = QString::fromLocal8Bit(flasher.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(flasher.exitCode() == Upgraded, qPrintable(lines.join(QLatin1Char('|'))));
    QCOMPARE(lines.mid(lines.size() - 2), QStringList({"27 GoToAppOk", "1 Exit"}));
    module->stop();
    // Exactly one EraseFlash: the slow erase was awaited, not re-sent.
    QCOMPARE(module->bootloader().framesReceived(LoaderProtocol::EraseFlash), 1);
    // The flashed image equals the body byte for byte.
    QCOMPARE(module->bootloader().image(), body);
}

void TestQorflash::commandLine_answersOrRefuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");  // pattern of standard output and error together

    // QOR_VERSION comes from the build, and the whole output must match exactly.
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringLiteral("qorflash " QOR_VERSION "\n");
    QTest::newRow("--help names the budgets")
        << QStringList{"--help"} << 0 << QStringLiteral("(?s).*budget.*EraseFlash.*per KiB.*Exit status.*");
    QTest::newRow("unknown option") << QStringList{"--bogus", "3", "fw.osdf"} << int(BadArguments)
                                    << QStringLiteral("(?s).*Unknown option 'bogus'.*");
    // The option comes last, with no value after it.
    QTest::newRow("option without its value") << QStringList{"3", "fw.osdf", "--load-timeout"} << int(BadArguments)
                                              << QStringLiteral("(?s).*Missing value.*");
    QTest::newRow("no port") << QStringList{} << int(BadArguments) << QStringLiteral("(?s).*usage: .*");
}

// --version answers as the two programs with windows do; bad arguments are 2, as documented.
void TestQorflash::commandLine_answersOrRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);

    QProcess flasher;
    // Standard output and standard error are merged, since help, version and errors may go to
    // either.
    flasher.setProcessChannelMode(QProcess::MergedChannels);
    flasher.start(qEnvironmentVariable("QOR_BIN_DIR") + QStringLiteral("/qorflash"), arguments);
    QVERIFY(flasher.waitForFinished(Patience));
    QCOMPARE(flasher.exitStatus(), QProcess::NormalExit);
    const QString said = QString::fromLocal8Bit(flasher.readAll());
    QVERIFY2(flasher.exitCode() == status, qPrintable(said));
    // Anchored, so the pattern must match the whole output.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(output)).match(said).hasMatch(), qPrintable(said));
}

QTEST_GUILESS_MAIN(TestQorflash)
#include "tst_qorflash.moc"
