// The programs' command line as a user meets it: --help and --version answer
// without a display and beside a running copy; --connect reaches "Connected"
// against the simulated module, as the package's smoke test relies on.
#include "portfolder.h"
#include "simulatorprocess.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Serves as the timeout for starting and finishing processes and as the deadline of the output
// loop in connectOutput.
constexpr int Patience = 30000;  ///< ms; an upper bound for "it answered", never a speed check

QString program(const QString &name)
{
    // If QOR_BIN_DIR is unset this yields "/name". initTestCase then stops the run, because that
    // path is not an executable.
    return qEnvironmentVariable("QOR_BIN_DIR") + QLatin1Char('/') + name;
}

// No display of any kind: a program that needed one here would abort.
QProcessEnvironment withoutDisplay()
{
    // Starting from the system environment keeps PATH, HOME and the rest. With the three variables
    // removed, Qt falls back to its default platform, which needs a display that is no longer
    // named.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    return env;
}

} // namespace

// Each private slot is a Qt Test case. `running` holds at most one background overlaydesk at a
// time, owned by this object and ended after every test function by cleanup.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all the tests. The run stops early if the temporary folder could not be
    // made or if any of the three programs is missing or not executable.
    void initTestCase();
    void cleanup();
    void informationRequest_answersWithoutDisplay_data();
    void informationRequest_answersWithoutDisplay();
    void unknownOption_isRefusedWithOne_data();
    void unknownOption_isRefusedWithOne();
    void version_answeredWhileAnotherCopyRuns();
    void connectOption_showsConnectedThroughTheLink();
    void connectOption_namesAnUnlistedPort();

private:
    QProcessEnvironment isolated() const;
    bool startOverlaydesk(QProcess &process, const QStringList &arguments, const QProcessEnvironment &env);
    QByteArray connectOutput(const QString &port, const QByteArray &awaited);

    QTemporaryDir runtime;  ///< lock, settings and user folders of the programs started here
    // Owned here. It is set by version_answeredWhileAnotherCopyRuns and by connectOutput, and it
    // is left for cleanup to end and delete.
    QProcess *running = nullptr;
};

void TestCommandLine::initTestCase()
{
    QVERIFY(runtime.isValid());
    for (const char *name : {"overlaydesk", "voxbox", "osdsim"})
        QVERIFY2(QFileInfo(program(QLatin1String(name))).isExecutable(), "QOR_BIN_DIR names the build's bin folder");
}

void TestCommandLine::cleanup()
{
    // Kill, wait, then delete, so that no copy outlives its test and holds the shared lock in
    // `runtime`. Resetting to nullptr makes cleanup a no-op after tests that start nothing.
    if (running) {
        running->kill();
        running->waitForFinished(Patience);
        delete running;
        running = nullptr;
    }
}

// Its own temporary folder (so its single-instance lock meets no other test's) and user folders.
QProcessEnvironment TestCommandLine::isolated() const
{
    // Sets TMPDIR, the two XDG folders and the offscreen platform on top of the system
    // environment. A program started this way runs headless and keeps its lock and settings inside
    // `runtime`. `runtime` is created once for the whole test run, so every test here shares one
    // such folder. That is why cleanup must end a copy before the next test starts.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), runtime.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), runtime.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

bool TestCommandLine::startOverlaydesk(QProcess &process, const QStringList &arguments,
                                       const QProcessEnvironment &env)
{
    process.setProcessEnvironment(env);
    process.start(program(QStringLiteral("overlaydesk")), arguments);
    // Reports only whether the process launched. Whether it got past its own startup is for the
    // caller to wait for.
    return process.waitForStarted(Patience);
}

void TestCommandLine::informationRequest_answersWithoutDisplay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments");
    // A whole line must match, leading spaces included, because the test compares against split
    // lines rather than searching for a substring.
    QTest::addColumn<QString>("expected");  ///< a line of the output
    // QStringLiteral needs a literal, so QOR_VERSION must expand to a string literal supplied by
    // the build.
    const QString version = QStringLiteral(QOR_VERSION);
    QTest::newRow("overlaydesk --version") << "overlaydesk" << QStringList{"--version"} << "overlaydesk " + version;
    QTest::newRow("overlaydesk -v") << "overlaydesk" << QStringList{"-v"} << "overlaydesk " + version;
    QTest::newRow("overlaydesk --help names --connect")
        << "overlaydesk" << QStringList{"--help"} << "  --connect <port>  Connects to <port> (e.g. COM3) at start.";
    // Checks that -h is still recognised after Qt's own -platform option and its value.
    QTest::newRow("overlaydesk -h after a Qt option")
        << "overlaydesk" << QStringList{"-platform", "offscreen", "-h"} << "  -v, --version     Displays version information.";
    QTest::newRow("voxbox --version") << "voxbox" << QStringList{"--version"} << "voxbox " + version;
    QTest::newRow("voxbox --help")
        << "voxbox" << QStringList{"--help"} << "Sends feedback on the QOR on-screen display, with pictures and files, to its maker.";
}

void TestCommandLine::informationRequest_answersWithoutDisplay()
{
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QProcess process;
    // With no platform and no display in the environment, creating a GUI application would abort.
    // The NormalExit and exit-code-0 checks therefore prove the answer comes before any such
    // object exists.
    process.setProcessEnvironment(withoutDisplay());
    process.start(program(name), arguments);
    QVERIFY(process.waitForFinished(Patience));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // The output is split on '\n' so `expected` is compared line by line. On failure the whole
    // output is printed.
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(expected), qPrintable(lines.join(QLatin1Char('\n'))));
}

void TestCommandLine::unknownOption_isRefusedWithOne_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");  ///< an (offscreen) display, or none at all
    QTest::addColumn<QString>("message");
    const QStringList bogus{QStringLiteral("--bogus")};
    const QString unknown = QStringLiteral("Unknown option 'bogus'.");
    // With display true the offscreen platform from isolated() is kept, so the refusal is tested
    // with a working platform too.
    QTest::newRow("overlaydesk") << "overlaydesk" << bogus << true << unknown;
    QTest::newRow("voxbox") << "voxbox" << bogus << true << unknown;
    // Refused before the application object, which aborts without a display.
    QTest::newRow("overlaydesk without a display") << "overlaydesk" << bogus << false << unknown;
    QTest::newRow("voxbox without a display") << "voxbox" << bogus << false << unknown;
    QTest::newRow("overlaydesk: a Qt option, then an unknown one")
        << "overlaydesk" << QStringList{"-platform", "offscreen", "-reverse", "--bogus"} << false << unknown;
    // A trailing option that needs a value is refused with its own message but the same exit code,
    // 1.
    QTest::newRow("overlaydesk: --connect without its value")
        << "overlaydesk" << QStringList{"--connect"} << false << "Missing value after '--connect'.";
}

void TestCommandLine::unknownOption_isRefusedWithOne()
{
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(QString, message);
    QProcess process;
    QProcessEnvironment env = isolated();
    // Only rows with display false lose QT_QPA_PLATFORM. DISPLAY and WAYLAND_DISPLAY are removed
    // for every row, so a "display" here means only the offscreen platform.
    if (!display)
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(variable));
    process.setProcessEnvironment(env);
    process.start(program(name), arguments);
    QVERIFY(process.waitForFinished(Patience));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString shown = QString::fromLocal8Bit(process.readAllStandardError());
    // The expected text is "name: message", for example "voxbox: Unknown option 'bogus'.",
    // searched for anywhere in standard error.
    QVERIFY2(shown.contains(name + QStringLiteral(": ") + message), qPrintable(shown));
}

void TestCommandLine::version_answeredWhileAnotherCopyRuns()
{
    running = new QProcess;
    // Uses the isolated environment so that this copy's lock lands in runtime.path(), where the
    // second start will meet it.
    QVERIFY(startOverlaydesk(*running, {}, isolated()));
    // The running copy's lock file appears in its temporary folder.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(runtime.path()).entryList({QStringLiteral("*.lock")}, QDir::Files).isEmpty(),
                             Patience);

    QProcess asking;
    // The same TMPDIR makes the asking copy see the running copy's lock.
    QProcessEnvironment env = isolated();
    env.insert(QStringLiteral("QOR_UNATTENDED"), QStringLiteral("100"));  // a refusal would close at once
    asking.setProcessEnvironment(env);
    asking.start(program(QStringLiteral("overlaydesk")), {QStringLiteral("--version")});
    QVERIFY(asking.waitForFinished(Patience));
    QCOMPARE(asking.exitCode(), 0);
    // Adjacent literals join into one literal, so standard output must be exactly "overlaydesk
    // <version>" once trimmed.
    QCOMPARE(QString::fromLocal8Bit(asking.readAllStandardOutput()).trimmed(),
             QStringLiteral("overlaydesk " QOR_VERSION));
    // The running copy must survive the version request untouched.
    QCOMPARE(running->state(), QProcess::Running);
}

// Starts overlaydesk --connect `port` against the simulated module on COM3
// and collects its standard error until `awaited` appears or it ends.
QByteArray TestCommandLine::connectOutput(const QString &port, const QByteArray &awaited)
{
    PortFolder ports;
    SimulatorProcess module(program(QStringLiteral("osdsim")));
    // The error text returned here never contains the awaited line. A failing caller's QVERIFY2
    // therefore prints why the module did not start.
    if (!ports.isValid() || !module.start(3, ports.path()))
        return "the simulated module did not start: " + module.errorString().toLocal8Bit();

    QProcessEnvironment env = isolated();
    env.insert(QStringLiteral("QOR_COM_DIR"), ports.path());
    // Turns on info messages of the qor.status category. Qt's default message handler writes them
    // to standard error prefixed with "qor.status: ", which the callers look for.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qor.status.info=true"));
    running = new QProcess;
    if (!startOverlaydesk(*running, {QStringLiteral("--connect"), port}, env))
        return "overlaydesk did not start";
    QByteArray output;
    QDeadlineTimer patience(Patience);
    // Output is accumulated across reads because the awaited text may arrive in pieces. The loop
    // stops on a match, when the program ends, or when Patience expires. qWait keeps the event
    // loop turning so QProcess can take in more output.
    while (!(output += running->readAllStandardError()).contains(awaited) && running->state() == QProcess::Running
           && !patience.hasExpired())
        QTest::qWait(50);
    return output;
}

void TestCommandLine::connectOption_showsConnectedThroughTheLink()
{
    // The result is the diagnostic text if the module or overlaydesk failed to start, so the
    // failure message shows it.
    const QByteArray output = connectOutput(QStringLiteral("COM3"), "qor.status: Connected");
    QVERIFY2(output.contains("qor.status: Connected"), output.constData());
}

void TestCommandLine::connectOption_namesAnUnlistedPort()
{
    const QByteArray told = "overlaydesk: COM9 is not among the ports (COM3); not connected";
    // The window says so too, in its status bar.
    const QByteArray shown
        = "qor.status: COM9 was not found (the ports here: COM3): choose the module's port and press Connect";
    // The loop stops once `shown` appears, so `told` must have been written by then.
    const QByteArray output = connectOutput(QStringLiteral("COM9"), shown);
    QVERIFY2(output.contains(told), output.constData());
    QVERIFY2(output.contains(shown), output.constData());
    QVERIFY(!output.contains("qor.status: Connected"));
    // A port that is not listed leaves the program running rather than ending it.
    QCOMPARE(running->state(), QProcess::Running);
}

// The test process itself needs no display, since every program under test runs as a separate
// process.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
