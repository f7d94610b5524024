// One feedback submission with the given files as attachments, to the server
// named by QOR_FEEDBACK_URL. Exits 0 when the upload finished, 1 on an error.
// Prints the wall time of the upload itself and its throughput.

#include "glftpobject.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    qint64 bytes = 0;
    for (const QString &file : files)
        bytes += QFileInfo(file).size();

    GLFtpObject engine;
    engine.setAdviceText(QStringLiteral("Email: bench@example.net\r\nthroughput run"));
    engine.setAttachments(files);
    int status = 1;
    QObject::connect(&engine, &GLFtpObject::uploadFinished, &app, [&] {
        status = 0;
        app.quit();
    });
    QObject::connect(&engine, &GLFtpObject::uploadError, &app, [&](const UploadFailure &failure) {
        QTextStream(stderr) << "upload error " << int(failure.code()) << ": " << failure.serverWords << "\n";
        app.quit();
    });
    // The user interface must never wait on the upload: the longest pause
    // of the event loop during the run tells.
    QElapsedTimer sinceTick;
    qint64 longestPauseNs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, &app, [&] {
        longestPauseNs = qMax(longestPauseNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start();
    engine.beginUpload();
    app.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    QTextStream(stdout) << "uploaded " << bytes << " bytes in " << seconds << " s, "
                        << (bytes / 1048576.0) / seconds << " MiB/s; longest event-loop pause "
                        << longestPauseNs / 1e6 << " ms\n";
    return status;
}
