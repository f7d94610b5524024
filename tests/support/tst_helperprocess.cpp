// The launcher of the tests' helper programs: ready only when the helper says
// so, its standard error in the message when it fails, and no helper left
// running, whether it ignores SIGTERM or the test itself is killed.
#include "helperprocess.h"

#include <QFile>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int Patience = 30000;  ///< ms; an upper bound for "it happened", never a speed check
const char OrphanMode[] = "QOR_HELPERPROCESS_ORPHAN";  ///< set: this program starts a helper and waits to be killed

const QString python = QStringLiteral("/usr/bin/python3");

// Gone, or a zombie nobody has reaped yet (it runs no more).
bool hasEnded(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return errno == ESRCH;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName >= 0 && line.mid(afterName + 2, 1) == "Z";
}

// A Python helper that runs `before`, announces its port as "PORT 4242" and runs `after`.
QStringList announcing(const QString &before, const QString &after)
{
    return {QStringLiteral("-c"), QStringLiteral("import signal, sys, time\n") + before
                                      + QStringLiteral("\nprint('starting up', flush=True)\n"
                                                       "print('PORT 4242', flush=True)\n")
                                      + after};
}

} // namespace

class TestHelperProcess : public QObject
{
    Q_OBJECT

private slots:
    void readyLine_givesPortAndWhatFollows();
    void readyFile_givesPortItHolds();
    void endedBeforeReady_failsWithItsStandardError_data();
    void endedBeforeReady_failsWithItsStandardError();
    void neverReady_failsWithinPatienceAndLeavesNothing();
    void ignoresTerminate_isKilled();
    void testKilled_helperGoesToo();
};

void TestHelperProcess::readyLine_givesPortAndWhatFollows()
{
    HelperProcess helper(python, announcing(QString(), QStringLiteral("print('CONNECT', flush=True)\ntime.sleep(60)")));
    helper.awaitLine("PORT ");
    QVERIFY2(helper.start(Patience), qPrintable(helper.errorString()));
    QCOMPARE(helper.readyLine(), QByteArray("PORT 4242"));
    QCOMPARE(helper.port(), quint16(4242));
    QByteArray after;
    QTRY_VERIFY_WITH_TIMEOUT((after += helper.readAllStandardOutput()).contains("CONNECT\n"), Patience);
    QVERIFY(!after.contains("starting up"));
}

void TestHelperProcess::readyFile_givesPortItHolds()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString portFile = dir.filePath(QStringLiteral("server.port"));
    HelperProcess helper(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("sleep 0.2; echo 8123 > \"$0.part\"; mv \"$0.part\" \"$0\"; exec sleep 60"),
                          portFile});
    helper.awaitFile(portFile);
    QVERIFY2(helper.start(Patience), qPrintable(helper.errorString()));
    QCOMPARE(helper.port(), quint16(8123));
    QVERIFY(helper.isRunning());
}

void TestHelperProcess::endedBeforeReady_failsWithItsStandardError_data()
{
    QTest::addColumn<bool>("awaitsFile");
    QTest::newRow("awaiting a line") << false;
    QTest::newRow("awaiting a file") << true;
}

void TestHelperProcess::endedBeforeReady_failsWithItsStandardError()
{
    QFETCH(bool, awaitsFile);
    HelperProcess helper(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"), QStringLiteral("echo 'address already in use' >&2; exit 3")});
    if (awaitsFile)
        helper.awaitFile(QStringLiteral("/nonexistent/qor/server.port"));
    else
        helper.awaitLine("PORT ");
    QVERIFY(!helper.start(Patience));
    QVERIFY2(helper.errorString().contains(QStringLiteral("exit code 3")), qPrintable(helper.errorString()));
    QVERIFY2(helper.errorString().contains(QStringLiteral("address already in use")), qPrintable(helper.errorString()));
}

void TestHelperProcess::neverReady_failsWithinPatienceAndLeavesNothing()
{
    HelperProcess helper(python, {QStringLiteral("-c"), QStringLiteral("import time\nprint('busy', flush=True)\ntime.sleep(60)")});
    helper.awaitLine("PORT ");
    QVERIFY(!helper.start(300));
    QVERIFY2(helper.errorString().contains(QStringLiteral("within 300 ms")), qPrintable(helper.errorString()));
    QVERIFY(!helper.isRunning());
}

void TestHelperProcess::ignoresTerminate_isKilled()
{
    qint64 pid = 0;
    {
        HelperProcess helper(python, announcing(QStringLiteral("signal.signal(signal.SIGTERM, signal.SIG_IGN)"),
                                                QStringLiteral("sys.stdin.close()\ntime.sleep(60)")));
        helper.awaitLine("PORT ");
        QVERIFY2(helper.start(Patience), qPrintable(helper.errorString()));
        pid = helper.processId();
        QVERIFY(pid > 0);
    }
    QVERIFY(hasEnded(pid));
}

// A test killed outright runs no destructor: its helper ends all the same.
void TestHelperProcess::testKilled_helperGoesToo()
{
    QProcess test;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(OrphanMode), QStringLiteral("1"));
    test.setProcessEnvironment(env);
    test.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(test.waitForStarted(Patience));
    QByteArray said;
    while (!said.contains('\n') && test.waitForReadyRead(Patience))
        said += test.readAllStandardOutput();
    const qint64 helperPid = said.trimmed().toLongLong();
    QVERIFY2(helperPid > 0, said.constData());
    QVERIFY(!hasEnded(helperPid));

    ::kill(pid_t(test.processId()), SIGKILL);
    QVERIFY(test.waitForFinished(Patience));
    QTRY_VERIFY_WITH_TIMEOUT(hasEnded(helperPid), Patience);
}

// The killed test of testKilled_helperGoesToo: starts a helper, tells its
// process id and waits to be killed.
static int runOrphanMode()
{
    HelperProcess helper(QStringLiteral("sleep"), {QStringLiteral("60")});
    if (!helper.start(Patience)) {
        std::fprintf(stderr, "%s\n", qPrintable(helper.errorString()));
        return 1;
    }
    std::printf("%lld\n", qlonglong(helper.processId()));
    std::fflush(stdout);
    ::sleep(60);
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(OrphanMode))
        return runOrphanMode();
    TestHelperProcess test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helperprocess.moc"
