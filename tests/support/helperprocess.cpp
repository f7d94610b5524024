/*
 * Runs a helper program under QProcess, with its standard error going to a temporary file, and
 * counts it started only once it is ready: it has printed a standard-output line with the awaited
 * start, or an awaited file exists. start() waits for this within one deadline, stops the program
 * on failure and takes the port from the line or the file; stop() escalates from closing input to
 * SIGTERM to SIGKILL. fail() adds the command line and the end of standard error to every error
 * message. The await and input setters take effect only when called before start().
 */
#include "helperprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtGlobal>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int StopPatienceMs = 5000;       ///< per step: after SIGTERM, after SIGKILL
constexpr int PollMs = 10;                 ///< between looks for the ready file
constexpr qint64 MaxChatterBytes = 65536;  ///< standard output before the ready line
constexpr qint64 ErrorTailBytes = 4096;
constexpr qint64 MaxPortFileBytes = 32;

quint16 portIn(const QByteArray &text)
{
    // The \b after the digits keeps "port 123456" from matching five of its digits, and the option
    // makes "PORT 4242" match as well as "port 4242".
    static const QRegularExpression named(QStringLiteral("\\bport\\s+(\\d{1,5})\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = named.match(QString::fromLatin1(text));
    const uint number = match.hasMatch() ? match.captured(1).toUInt() : 0;
    // Five digits can still exceed a port number, so "port 70000" gives 0 rather than a truncated
    // 4464.
    return number <= 65535 ? quint16(number) : 0;
}

quint16 portInFile(const QString &path)
{
    // Only a regular file holds a port: a published serial port is a link to a terminal.
    if (!QFileInfo(path).isFile())
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // At most 32 bytes are read, and text that is not a plain number makes toUInt give 0; "4242\n"
    // gives 4242.
    const uint number = file.read(MaxPortFileBytes).trimmed().toUInt();
    return number <= 65535 ? quint16(number) : 0;
}

} // namespace

HelperProcess::HelperProcess(const QString &program, const QStringList &arguments)
    : program(program)
    , arguments(arguments)
    , errorFile(QDir::tempPath() + QStringLiteral("/helper-XXXXXX.stderr"))
{
    // Ends with the thread that starts it: a test that crashes or is killed
    // runs no destructor, and a server left behind would hold its port and files.
    const pid_t parent = ::getpid();
    // The modifier runs in the child after fork and before exec. The parent's id is taken before
    // the fork, because getpid() inside the child would return the child's own id.
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)  // the parent went before the line above took effect
            ::_exit(127);
    });
}

HelperProcess::~HelperProcess()
{
    stop();
}

void HelperProcess::awaitLine(const QByteArray &start)
{
    awaitedLine = start;
}

void HelperProcess::awaitFile(const QString &path)
{
    awaitedFile = path;
}

void HelperProcess::setStandardInputFile(const QString &path)
{
    inputFile = path;
}

QString HelperProcess::name() const
{
    return (QStringList{program} + arguments).join(QLatin1Char(' '));
}

bool HelperProcess::fail(const QString &why)
{
    // Always returns false, so callers can return fail(...) directly.
    error = QStringLiteral("%1: %2").arg(name(), why);
    const QString told = standardErrorTail();
    if (!told.isEmpty())
        error += QStringLiteral("; its standard error: ") + told;
    return false;
}

bool HelperProcess::start(int patienceMs)
{
    if (isRunning())
        return fail(QStringLiteral("started twice"));
    if (!errorFile.open())
        return fail(QStringLiteral("no file for its standard error in %1").arg(QDir::tempPath()));
    process.setStandardErrorFile(errorFile.fileName());
    // With no line awaited the output is discarded, so an unread pipe cannot fill up and stall the
    // program.
    if (awaitedLine.isEmpty())
        process.setStandardOutputFile(QProcess::nullDevice());
    if (!inputFile.isEmpty())
        process.setStandardInputFile(inputFile);

    // The deadline starts before the launch, so the time waitForStarted takes is subtracted from
    // the ready waits.
    const QDeadlineTimer deadline(patienceMs);
    process.start(program, arguments);
    if (!process.waitForStarted(patienceMs))
        return fail(QStringLiteral("did not start: %1").arg(process.errorString()));
    started = true;
    // When both a line and a file are awaited, the line comes first and the file wait gets what
    // remains of the same deadline.
    if ((!awaitedLine.isEmpty() && !waitForLine(deadline, patienceMs))
        || (!awaitedFile.isEmpty() && !waitForFile(deadline, patienceMs))) {
        started = false;  // errorString() tells why; nothing is left half-ready
        stop();
        return false;
    }
    // When both are awaited, the port comes from the line, never from the file.
    namedPort = !awaitedLine.isEmpty() ? portIn(line) : portInFile(awaitedFile);
    return true;
}

bool HelperProcess::waitForLine(const QDeadlineTimer &deadline, int patienceMs)
{
    QByteArray said;
    for (;;) {
        // Complete lines are taken from the front one at a time; a partial line stays in `said`
        // until more output arrives.
        const qsizetype end = said.indexOf('\n');
        if (end >= 0) {
            const QByteArray candidate = said.left(end);
            said.remove(0, end + 1);
            if (candidate.startsWith(awaitedLine)) {
                // A line that ended in "\r\n" loses the carriage return too, so "PORT 4242\r"
                // becomes "PORT 4242".
                line = candidate.endsWith('\r') ? candidate.chopped(1) : candidate;
                // Bytes already read past the ready line are kept for readAllStandardOutput().
                pendingOutput = said;
                return true;
            }
            continue;
        }
        // Only the unfinished tail counts, because consumed lines are removed; a 70000-byte line
        // with no newline fails here.
        if (said.size() > MaxChatterBytes)
            return fail(QStringLiteral("wrote more than %1 bytes without a line starting \"%2\"")
                            .arg(MaxChatterBytes)
                            .arg(QString::fromLatin1(awaitedLine)));
        if (deadline.hasExpired())
            return fail(QStringLiteral("no line starting \"%1\" within %2 ms")
                            .arg(QString::fromLatin1(awaitedLine))
                            .arg(patienceMs));
        // qMax turns an expired deadline's 0 and a forever deadline's -1 into a 1 ms wait, so the
        // loop keeps checking the deadline itself. A timed-out wait while the program still runs
        // just goes round again.
        if (!process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))
            && process.state() == QProcess::NotRunning) {
            return fail(QStringLiteral("ended before it was ready (%1)")
                            .arg(process.exitStatus() == QProcess::CrashExit
                                     ? QStringLiteral("crashed")
                                     : QStringLiteral("exit code %1").arg(process.exitCode())));
        }
        said += process.readAllStandardOutput();
    }
}

bool HelperProcess::waitForFile(const QDeadlineTimer &deadline, int patienceMs)
{
    // Existence is checked first, so a file that is already there before the start ends the wait
    // at once.
    while (!QFileInfo::exists(awaitedFile)) {
        // Waiting for the end doubles as the pause between looks, and notices an early exit.
        process.waitForFinished(PollMs);
        if (process.state() == QProcess::NotRunning)
            return fail(QStringLiteral("ended before %1 appeared (%2)")
                            .arg(awaitedFile,
                                 process.exitStatus() == QProcess::CrashExit
                                     ? QStringLiteral("crashed")
                                     : QStringLiteral("exit code %1").arg(process.exitCode())));
        if (deadline.hasExpired())
            return fail(QStringLiteral("%1 did not appear within %2 ms").arg(awaitedFile).arg(patienceMs));
    }
    return true;
}

void HelperProcess::stop()
{
    // A program that has already ended is reported only while it counts as started, so a second
    // stop(), or a stop after a failed ready wait, stays silent.
    if (process.state() == QProcess::NotRunning) {
        if (started && (process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0))
            qWarning("%s ended by itself with a failure: %s", qPrintable(name()), qPrintable(standardErrorTail()));
        started = false;
        return;
    }
    // Cleared before stopping, so the exit that SIGTERM causes is never reported as a failure by a
    // later stop().
    started = false;
    // With an input file there is no pipe from this process to close.
    if (inputFile.isEmpty())
        process.closeWriteChannel();  // some leave on their own when their input closes
    process.terminate();
    if (!process.waitForFinished(StopPatienceMs)) {
        // SIGKILL follows only after the first wait runs out, and its wait is bounded too, so
        // stop() takes at most about ten seconds.
        process.kill();
        process.waitForFinished(StopPatienceMs);
    }
}

QByteArray HelperProcess::readAllStandardOutput()
{
    // Bytes held back from the ready wait come first, then whatever the pipe holds now.
    QByteArray output = pendingOutput + process.readAllStandardOutput();
    pendingOutput.clear();
    return output;
}

QString HelperProcess::standardErrorTail() const
{
    QFile file(errorFile.fileName());
    // The temporary file has no name until start() opens it, so before then there is nothing to
    // read.
    if (errorFile.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    // Only the last 4096 bytes are read; a 10000-byte log is read from offset 5904.
    if (file.size() > ErrorTailBytes)
        file.seek(file.size() - ErrorTailBytes);
    return QString::fromLocal8Bit(file.read(ErrorTailBytes)).trimmed();
}
