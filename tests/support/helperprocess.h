#ifndef HELPERPROCESS_H
#define HELPERPROCESS_H

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

// A program the tests need beside them (the simulator, a local HTTP or FTP
// server), started the one way: counted as started only once it says it is
// ready, its standard error at hand when it fails, and gone when this object
// goes. It also goes when the thread that started it ends without clean-up
// (a crashed or killed test), so no run leaves one behind.
class HelperProcess
{
public:
    static constexpr int DefaultPatienceMs = 30000;  ///< an upper bound for "it is ready", never a speed check

    HelperProcess(const QString &program, const QStringList &arguments);
    ~HelperProcess();  ///< stop()

    HelperProcess(const HelperProcess &) = delete;
    HelperProcess &operator=(const HelperProcess &) = delete;

    // What says it is ready; with neither, having started is enough.
    void awaitLine(const QByteArray &start);  ///< a line on its standard output that starts so
    void awaitFile(const QString &path);      ///< a file that exists (a port file, a published port)
    void setStandardInputFile(const QString &path);  ///< instead of a pipe from this process

    // Starts it and waits at most patienceMs until it is ready. False with
    // errorString(), which carries the end of its standard error.
    bool start(int patienceMs = DefaultPatienceMs);
    // Closes its input, then asks it to end (SIGTERM), then kills it, each
    // step awaited a bounded time. Says so when it had ended by itself with a failure.
    void stop();

    bool isRunning() const { return process.state() != QProcess::NotRunning; }
    qint64 processId() const { return process.processId(); }
    QByteArray readyLine() const { return line; }  ///< the awaited line, without its end
    // The port it named when ready: the number after "port" in its ready line
    // ("PORT 4242", "Serving HTTP on 127.0.0.1 port 4242 ..."), or the number
    // its ready file holds. 0 when it named none.
    quint16 port() const { return namedPort; }
    // Its standard output after the ready line, as far as it has come
    // (needs the event loop or a wait to come further).
    QByteArray readAllStandardOutput();
    QString standardErrorTail() const;  ///< its last few KiB of standard error
    QString errorString() const { return error; }

private:
    // patienceMs: the whole wait, as the messages tell it.
    bool waitForLine(const QDeadlineTimer &deadline, int patienceMs);
    bool waitForFile(const QDeadlineTimer &deadline, int patienceMs);
    bool fail(const QString &why);
    QString name() const;

    QProcess process;
    QString program;
    QStringList arguments;
    QByteArray awaitedLine;
    QString awaitedFile;
    QString inputFile;
    QTemporaryFile errorFile;
    QByteArray line;
    QByteArray pendingOutput;
    quint16 namedPort = 0;
    bool started = false;
    QString error;
};

#endif
