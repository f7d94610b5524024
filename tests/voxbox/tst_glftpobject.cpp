#include "ftptestserver.h"
#include "glftpobject.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

FeedbackServer serverAt(quint16 port, const QString &password = QString::fromLatin1(FtpTestServer::password()))
{
    FeedbackServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = port;
    server.user = QString::fromLatin1(FtpTestServer::user());
    server.password = password;
    return server;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString();
    return out;
}

UploadFailure failureAt(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(0).value<UploadFailure>();
}

QList<int> codes(const QSignalSpy &spy)
{
    QList<int> out;
    for (int i = 0; i < spy.size(); ++i)
        out << failureAt(spy, i).code();
    return out;
}

const QStringList progressTexts{"Connecting server...", "Logining...", "Make dir...", "Upload file...",
                                "Closeing connection..."};

QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

bool writeBytes(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

bool hasEventStarting(const QStringList &events, const QString &prefix)
{
    for (const QString &line : events)
        if (line.startsWith(prefix))
            return true;
    return false;
}

} // namespace

class TestGLFtpObject : public QObject
{
    Q_OBJECT

private slots:
    void remoteName_data();
    void remoteName();
    void serverUrl_data();
    void serverUrl();
    void emptyAttachments_storesUtf8AdviceAndCloses();
    void attachments_storedUnderNumberedNames_data();
    void attachments_storedUnderNumberedNames();
    void failures_reportStepCodeThenWatchdog_data();
    void failures_reportStepCodeThenWatchdog();
    void badAttachment_refusedBeforeAnythingIsSent_data();
    void badAttachment_refusedBeforeAnythingIsSent();
    void attachment_sentWithCountedBytesOnly_data();
    void attachment_sentWithCountedBytesOnly();
    void stuckUpload_watchdogEndsTransferAndConnection_data();
    void stuckUpload_watchdogEndsTransferAndConnection();
    void slowSteadyUpload_outlastsIdleLimit();
    void silentServer_reportsWatchdogOnce();
    void watchdog_errorOnFortyFirstIdleTick();
    void secondBegin_abandonsFirstSession();
    void secondBegin_removesWhatAbandonedSessionStored();

private:
    QTemporaryDir localDir;
};

void TestGLFtpObject::remoteName_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain extension") << 1 << "/tmp/a.txt" << "1.txt";
    QTest::newRow("last dot wins") << 2 << "/tmp/b.tar.gz" << "2.gz";
    QTest::newRow("no dot keeps whole name") << 3 << "/tmp/README" << "3README";
    QTest::newRow("leading only dot") << 3 << "/home/u/.config" << "3.config";
    QTest::newRow("dot in folder only") << 1 << "/tmp/v1.2/notes" << "1notes";
    QTest::newRow("two-digit position") << 12 << "x.png" << "12.png";
}

void TestGLFtpObject::remoteName()
{
    QFETCH(int, k);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(GLFtpObject::remoteName(k, path), expected);
}

void TestGLFtpObject::serverUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("full") << "ftp://user:pass@127.0.0.1:2121" << "127.0.0.1" << 2121 << "user" << "pass";
    QTest::newRow("default port") << "ftp://ab:cd@example.net" << "example.net" << 21 << "ab" << "cd";
    QTest::newRow("escaped password") << "ftp://u:p%40ss@h:1" << "h" << 1 << "u" << "p@ss";
    QTest::newRow("not ftp") << "http://u:p@h:1" << "" << 21 << "" << "";
    QTest::newRow("garbage") << "::::" << "" << 21 << "" << "";
}

void TestGLFtpObject::serverUrl()
{
    QFETCH(QString, url);
    const FeedbackServer server = FeedbackServer::fromUrl(url);
    QTEST(server.host, "host");
    QTEST(int(server.port), "port");
    QTEST(server.user, "user");
    QTEST(server.password, "password");
}

void TestGLFtpObject::emptyAttachments_storesUtf8AdviceAndCloses()
{
    FtpTestServer ftpServer;
    QVERIFY(ftpServer.isRunning());
    GLFtpObject engine;
    engine.setServer(serverAt(ftpServer.serverPort()));
    engine.setWatchdogInterval(100);
    QSignalSpy notices(&engine, &GLFtpObject::noticeStateDisplay);
    QSignalSpy errors(&engine, &GLFtpObject::uploadError);
    QSignalSpy finished(&engine, &GLFtpObject::uploadFinished);
    QVERIFY(notices.isValid() && errors.isValid() && finished.isValid());

    const QString advice = QStringLiteral("Email: zhang@example.cn 反馈：屏幕字符闪烁 — Größe ✓");
    engine.setAdviceText(advice);
    engine.beginUpload();
    QVERIFY(finished.wait(20000));

    QCOMPARE(texts(notices), progressTexts);
    QVERIFY(QRegularExpression(QStringLiteral("^UserFeedback/VARORA/\\d{14}_1\\d{3}$"))
                .match(engine.submissionDirectory())
                .hasMatch());
    const QDir stored(ftpServer.root() + QLatin1Char('/') + engine.submissionDirectory());
    QCOMPARE(stored.entryList(QDir::Files), QStringList{"user_advice.txt"});
    QCOMPARE(readAll(stored.filePath("user_advice.txt")), advice.toUtf8());

    // The close stopped the watchdog: no late code 100.
    QVERIFY(!engine.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly)->isActive());
    QCOMPARE(errors.count(), 0);
    QCOMPARE(finished.count(), 1);
}

void TestGLFtpObject::attachments_storedUnderNumberedNames_data()
{
    QTest::addColumn<QStringList>("localNames");
    QTest::addColumn<QString>("memoryName");  // of an attachment made in memory; empty for none
    QTest::addColumn<QStringList>("remoteNames");
    QTest::newRow("three files") << QStringList{"a.txt", "b.tar.gz", "README"} << QString()
                                 << QStringList{"1.txt", "2.gz", "3README"};
    QTest::newRow("name starting with its only dot") << QStringList{".config"} << QString()
                                                     << QStringList{"1.config"};
    // The diagnostics archive goes last, numbered on, from memory.
    QTest::newRow("two files and the diagnostics")
        << QStringList{"a.txt", "README"} << "overlaydesk-diagnostics-2024-05-01-1032.tar.gz"
        << QStringList{"1.txt", "2README", "3.gz"};
    QTest::newRow("the diagnostics alone") << QStringList{} << "overlaydesk-diagnostics-2024-05-01-1032.zip"
                                           << QStringList{"1.zip"};
}

void TestGLFtpObject::attachments_storedUnderNumberedNames()
{
    QFETCH(QStringList, localNames);
    QFETCH(QString, memoryName);
    QFETCH(QStringList, remoteNames);
    FtpTestServer ftpServer;
    QVERIFY(ftpServer.isRunning());

    // Binary content with CR LF pairs and NULs: any text-mode conversion shows.
    const auto randomBytes = [](qsizetype size) {
        QByteArray bytes(size, '\0');
        for (char &c : bytes)
            c = char(QRandomGenerator::global()->bounded(256));
        return bytes + "\r\n\r\n\n\r";
    };
    QStringList paths;
    QList<QByteArray> contents;
    for (int i = 0; i < localNames.size(); ++i) {
        const QByteArray bytes = randomBytes(100000 + 77777 * i);
        const QString path = localDir.filePath(QString::number(i) + QLatin1Char('/') + localNames.at(i));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        paths << path;
        contents << bytes;
    }
    const QByteArray memoryBytes = memoryName.isEmpty() ? QByteArray() : randomBytes(300000);
    if (!memoryName.isEmpty())
        contents << memoryBytes;

    GLFtpObject engine;
    engine.setServer(serverAt(ftpServer.serverPort()));
    QSignalSpy notices(&engine, &GLFtpObject::noticeStateDisplay);
    QSignalSpy progress(&engine, &GLFtpObject::dataTransferProgress);
    QSignalSpy errors(&engine, &GLFtpObject::uploadError);
    QSignalSpy finished(&engine, &GLFtpObject::uploadFinished);
    QVERIFY(notices.isValid() && progress.isValid() && errors.isValid() && finished.isValid());
    engine.setAdviceText(QStringLiteral("QQ: 1"));
    engine.setAttachments(paths);
    engine.setMemoryAttachment(memoryName, memoryBytes);
    engine.beginUpload();
    QVERIFY(finished.wait(30000));
    QCOMPARE(errors.count(), 0);
    QCOMPARE(engine.controlConnections(), 1);
    QStringList expectedTexts = progressTexts.mid(0, 4);
    for (int i = 0; i < remoteNames.size(); ++i)
        expectedTexts << "Upload file...";
    expectedTexts << "Closeing connection...";
    QCOMPARE(texts(notices), expectedTexts);

    const QDir stored(ftpServer.root() + QLatin1Char('/') + engine.submissionDirectory());
    QStringList expectedFiles = remoteNames;
    expectedFiles << "user_advice.txt";
    expectedFiles.sort();
    QCOMPARE(stored.entryList(QDir::Files, QDir::Name), expectedFiles);
    for (int i = 0; i < remoteNames.size(); ++i)
        QVERIFY2(readAll(stored.filePath(remoteNames.at(i))) == contents.at(i), qPrintable(remoteNames.at(i)));

    // Every put ends with its full size reported.
    const QList<QVariant> last = progress.last();
    QCOMPARE(last.at(0).toLongLong(), qint64(contents.last().size()));
    QCOMPARE(last.at(1).toLongLong(), qint64(contents.last().size()));
}

void TestGLFtpObject::failures_reportStepCodeThenWatchdog_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("wrongPassword");
    QTest::addColumn<bool>("refusedPort");
    // Local names of attachments made for the row.
    QTest::addColumn<QStringList>("attachments");
    QTest::addColumn<QList<int>>("expectedCodes");
    // Progress texts shown before the failure; the failure itself is told
    // by uploadError() only.
    QTest::addColumn<int>("stepsStarted");
    // The start of the server's reply, or libcurl's reason.
    QTest::addColumn<QString>("wordsStart");
    // What became of the part already stored, and why it stays (start).
    QTest::addColumn<int>("leftover");
    QTest::addColumn<QString>("leftoverWordsStart");
    const int none = int(UploadFailure::Leftover::None);
    const int removed = int(UploadFailure::Leftover::Removed);
    const int kept = int(UploadFailure::Leftover::Kept);
    QTest::newRow("connection refused") << int(FtpTestServer::Normal) << false << true << QStringList()
                                        << QList<int>{1, 100} << 1 << "Failed to connect" << none << "";
    QTest::newRow("wrong password") << int(FtpTestServer::Normal) << true << false << QStringList()
                                    << QList<int>{2, 100} << 2 << "530 " << none << "";
    QTest::newRow("missing base folder") << int(FtpTestServer::NoBaseDir) << false << false << QStringList()
                                         << QList<int>{4, 100} << 3 << "550 " << none << "";
    // The folder was made: it goes again.
    QTest::newRow("store refused") << int(FtpTestServer::NoStore) << false << false << QStringList()
                                   << QList<int>{3, 100} << 4 << "550 " << removed << "";
    // libcurl waits for this answer without returning to the event loop;
    // the wait is cut short, well before libcurl's own minute.
    QTest::newRow("store never confirmed")
        << int(FtpTestServer::NoFinalReply) << false << false << QStringList() << QList<int>{3, 100} << 4
        << "No answer from the server after the data was sent" << removed << "";
    QTest::newRow("login refused with a long line of markup")
        << int(FtpTestServer::HostileLogin) << false << false << QStringList() << QList<int>{2, 100} << 2
        << "530 <b>Login</b> <a href='x'>refused</a> xxx" << none << "";
    QTest::newRow("attachment refused after the text went up")
        << int(FtpTestServer::RefusesAttachments) << false << false << QStringList{"a.txt", "b.png"}
        << QList<int>{3, 100} << 5 << "550 Attachments are not taken here." << removed << "";
    QTest::newRow("attachment refused, removal refused")
        << int(FtpTestServer::RefusesAttachmentsKeepsFiles) << false << false << QStringList{"a.txt"}
        << QList<int>{3, 100} << 5 << "550 Attachments" << kept << "550 ";
    QTest::newRow("attachment refused, then the server stops answering")
        << int(FtpTestServer::RefusesAttachmentsThenMute) << false << false << QStringList{"a.txt"}
        << QList<int>{3, 100} << 5 << "550 Attachments" << kept << "No answer from the server in time";
}

void TestGLFtpObject::failures_reportStepCodeThenWatchdog()
{
    QFETCH(int, mode);
    QFETCH(bool, wrongPassword);
    QFETCH(bool, refusedPort);
    QFETCH(QStringList, attachments);
    QFETCH(QList<int>, expectedCodes);
    QFETCH(int, stepsStarted);
    QFETCH(QString, wordsStart);
    QFETCH(int, leftover);
    QFETCH(QString, leftoverWordsStart);

    FtpTestServer ftpServer{FtpTestServer::Mode(mode)};
    QVERIFY(ftpServer.isRunning());
    QTemporaryDir files;
    QStringList paths;
    for (const QString &name : attachments) {
        paths << files.filePath(name);
        QVERIFY(writeBytes(paths.last(), patternBytes(5000)));
    }
    GLFtpObject engine;
    // Port 1 on the loopback: nobody listens there.
    engine.setServer(serverAt(refusedPort ? 1 : ftpServer.serverPort(),
                              wrongPassword ? QStringLiteral("wrong") : QString::fromLatin1(FtpTestServer::password())));
    engine.setWatchdogInterval(50);
    engine.setCleanupLimit(1500);
    QSignalSpy notices(&engine, &GLFtpObject::noticeStateDisplay);
    QSignalSpy errors(&engine, &GLFtpObject::uploadError);
    QSignalSpy finished(&engine, &GLFtpObject::uploadFinished);
    QVERIFY(notices.isValid() && errors.isValid() && finished.isValid());
    engine.setAttachments(paths);
    QCOMPARE(engine.beginUpload(), AttachmentFile::Ok);

    QTRY_VERIFY_WITH_TIMEOUT(errors.count() >= expectedCodes.size(), 30000);
    QTest::qWait(300);
    QCOMPARE(codes(errors), expectedCodes);
    QCOMPARE(finished.count(), 0);
    // Steps past the text's store are the attachments' stores.
    QStringList stepTexts = progressTexts.mid(0, qMin(stepsStarted, 4));
    while (stepTexts.size() < stepsStarted)
        stepTexts << "Upload file...";
    QCOMPARE(texts(notices), stepTexts);

    // The server's words on one bounded line; the watchdog has none.
    const UploadFailure failure = failureAt(errors, 0);
    QVERIFY2(failure.serverWords.startsWith(wordsStart), qPrintable(failure.serverWords));
    QVERIFY2(failure.serverWords.size() <= 160 && !failure.serverWords.contains(QLatin1Char('\n'))
                 && !failure.serverWords.contains(QLatin1Char('\t')),
             qPrintable(failure.serverWords));
    QCOMPARE(failureAt(errors, 1).serverWords, QString());

    // No partial submission stays where it could be removed.
    QCOMPARE(int(failure.leftover), leftover);
    QVERIFY2(leftoverWordsStart.isEmpty() ? failure.leftoverWords.isEmpty()
                                          : failure.leftoverWords.startsWith(leftoverWordsStart),
             qPrintable(failure.leftoverWords));
    if (leftover == int(UploadFailure::Leftover::Kept))
        QVERIFY(!ftpServer.storedEntries().isEmpty());
    else
        QCOMPARE(ftpServer.storedEntries(), QStringList());
    // The failed step's connection is not kept open until the watchdog.
    if (!refusedPort)
        QVERIFY(ftpServer.events().contains(QStringLiteral("DISCONNECT")));
}

void TestGLFtpObject::badAttachment_refusedBeforeAnythingIsSent_data()
{
    // How the bad file is made (beside a good one sent first), the size it
    // was counted at (-1: none), and the refusal.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("countedSize");
    QTest::addColumn<int>("status");
    QTest::newRow("FIFO") << "fifo" << qint64(-1) << int(AttachmentFile::NotRegular);
    QTest::newRow("FIFO where a counted file was") << "fifo" << qint64(10) << int(AttachmentFile::NotRegular);
    QTest::newRow("device /dev/zero") << "/dev/zero" << qint64(-1) << int(AttachmentFile::NotRegular);
    QTest::newRow("directory") << "directory" << qint64(-1) << int(AttachmentFile::NotRegular);
    QTest::newRow("missing file") << "missing" << qint64(-1) << int(AttachmentFile::Missing);
    QTest::newRow("fewer bytes than counted") << "short" << qint64(11) << int(AttachmentFile::Shrunk);
}

void TestGLFtpObject::badAttachment_refusedBeforeAnythingIsSent()
{
    QFETCH(QString, kind);
    QFETCH(qint64, countedSize);
    QFETCH(int, status);
    FtpTestServer ftpServer;
    QVERIFY(ftpServer.isRunning());
    QTemporaryDir files;
    const QString good = files.filePath("good.txt");
    QVERIFY(writeBytes(good, "good"));
    QString bad = files.filePath("bad");
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
    else if (kind == "directory")
        QVERIFY(QDir().mkpath(bad));
    else if (kind == "short")
        QVERIFY(writeBytes(bad, "ten bytes!"));
    else if (kind != "missing")
        bad = kind;

    GLFtpObject engine;
    engine.setServer(serverAt(ftpServer.serverPort()));
    engine.setWatchdogInterval(20);
    QSignalSpy notices(&engine, &GLFtpObject::noticeStateDisplay);
    QSignalSpy errors(&engine, &GLFtpObject::uploadError);
    QSignalSpy finished(&engine, &GLFtpObject::uploadFinished);
    QVERIFY(notices.isValid() && errors.isValid() && finished.isValid());
    engine.setAdviceText(QStringLiteral("QQ: 1\r\nhangs"));
    engine.setAttachments({good, bad}, {4, countedSize});
    QCOMPARE(int(engine.beginUpload()), status);
    QCOMPARE(engine.refusedAttachment(), bad);

    // Not a byte, not a connection, not a signal, and no watchdog to follow.
    QTest::qWait(500);
    QCOMPARE(ftpServer.events(), QStringList());
    QCOMPARE(notices.count() + errors.count() + finished.count(), 0);
    QVERIFY(!engine.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly)->isActive());
}

void TestGLFtpObject::attachment_sentWithCountedBytesOnly_data()
{
    QTest::addColumn<qint64>("countedSize");    // -1: as found when the upload begins
    QTest::addColumn<qint64>("sizeAtBegin");
    QTest::addColumn<qint64>("growthAfterBegin");
    QTest::addColumn<qint64>("expectedStored");
    QTest::newRow("grows after the upload began") << qint64(-1) << qint64(6) << qint64(20000000) << qint64(6);
    QTest::newRow("grew between count and begin") << qint64(1000) << qint64(300000) << qint64(0) << qint64(1000);
    QTest::newRow("counted size, no growth") << qint64(300000) << qint64(300000) << qint64(0) << qint64(300000);
}

void TestGLFtpObject::attachment_sentWithCountedBytesOnly()
{
    QFETCH(qint64, countedSize);
    QFETCH(qint64, sizeAtBegin);
    QFETCH(qint64, growthAfterBegin);
    QFETCH(qint64, expectedStored);
    FtpTestServer ftpServer;
    QVERIFY(ftpServer.isRunning());
    QTemporaryDir files;
    const QString path = files.filePath("growing.log");
    const QByteArray bytes = patternBytes(sizeAtBegin + growthAfterBegin);
    QVERIFY(writeBytes(path, bytes.left(sizeAtBegin)));

    GLFtpObject engine;
    engine.setServer(serverAt(ftpServer.serverPort()));
    QSignalSpy errors(&engine, &GLFtpObject::uploadError);
    QSignalSpy finished(&engine, &GLFtpObject::uploadFinished);
    QVERIFY(errors.isValid() && finished.isValid());
    engine.setAttachments({path}, countedSize < 0 ? QList<qint64>() : QList<qint64>{countedSize});
    QCOMPARE(engine.beginUpload(), AttachmentFile::Ok);
    // The file grows before its put starts (the connection is not even made yet).
    QVERIFY(writeBytes(path, bytes.mid(sizeAtBegin), QIODevice::Append));

    QVERIFY(finished.wait(30000));
    QCOMPARE(errors.count(), 0);
    const QDir stored(ftpServer.root() + QLatin1Char('/') + engine.submissionDirectory());
    QCOMPARE(readAll(stored.filePath("1.log")), bytes.left(expectedStored));
}

void TestGLFtpObject::stuckUpload_watchdogEndsTransferAndConnection_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("server stops reading") << int(FtpTestServer::Stalling);
    QTest::newRow("server takes a trickle") << int(FtpTestServer::Trickling);
}

void TestGLFtpObject::stuckUpload_watchdogEndsTransferAndConnection()
{
    QFETCH(int, mode);
    FtpTestServer ftpServer{FtpTestServer::Mode(mode)};
    QVERIFY(ftpServer.isRunning());
    QTemporaryDir files;
    const QString path = files.filePath("big.bin");
    const qint64 size = 8 * 1024 * 1024;
    QVERIFY(writeBytes(path, patternBytes(size)));

    GLFtpObject engine;
    engine.setServer(serverAt(ftpServer.serverPort()));
    engine.setWatchdogInterval(20);
    QSignalSpy errors(&engine, &GLFtpObject::uploadError);
    QSignalSpy finished(&engine, &GLFtpObject::uploadFinished);
    QVERIFY(errors.isValid() && finished.isValid());
    engine.setAttachments({path});
    QCOMPARE(engine.beginUpload(), AttachmentFile::Ok);

    QTRY_COMPARE_WITH_TIMEOUT(codes(errors), QList<int>{100}, 60000);
    QCOMPARE(failureAt(errors, 0).serverWords, QString());

    // The server sees the upload end and the client go, long before the
    // file could have gone up at its pace.
    const QString remote = QDir(ftpServer.root()).filePath(engine.submissionDirectory() + "/1.bin");
    QTRY_VERIFY_WITH_TIMEOUT(ftpServer.events().contains(QStringLiteral("DISCONNECT")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(hasEventStarting(ftpServer.events(), "INCOMPLETE " + remote)
                                 || hasEventStarting(ftpServer.events(), "RECEIVED " + remote),
                             20000);
    qint64 storedThen = -1;
    for (const QString &line : ftpServer.events())
        if (line.contains(" " + remote + " "))
            storedThen = line.section(QLatin1Char(' '), -1).toLongLong();
    QVERIFY2(storedThen < size, qPrintable(QString::number(storedThen)));
    // What had gone up, the text and the cut file, is gone again.
    QCOMPARE(int(failureAt(errors, 0).leftover), int(UploadFailure::Leftover::Removed));
    QCOMPARE(ftpServer.storedEntries(), QStringList());
    QCOMPARE(engine.controlConnections(), 0);
    QCOMPARE(finished.count(), 0);
    QTest::qWait(500);
    QCOMPARE(codes(errors), QList<int>{100});
}

void TestGLFtpObject::slowSteadyUpload_outlastsIdleLimit()
{
    // About 8 s at the server's pace, twice the watchdog's idle limit: a
    // transfer that keeps moving is not cut off.
    FtpTestServer ftpServer(FtpTestServer::Slow);
    QVERIFY(ftpServer.isRunning());
    QTemporaryDir files;
    const QString path = files.filePath("slow.bin");
    const QByteArray bytes = patternBytes(4 * 1024 * 1024);
    QVERIFY(writeBytes(path, bytes));

    GLFtpObject engine;
    engine.setServer(serverAt(ftpServer.serverPort()));
    engine.setWatchdogInterval(100);
    QSignalSpy errors(&engine, &GLFtpObject::uploadError);
    QSignalSpy finished(&engine, &GLFtpObject::uploadFinished);
    QVERIFY(errors.isValid() && finished.isValid());
    engine.setAttachments({path});
    QCOMPARE(engine.beginUpload(), AttachmentFile::Ok);
    QVERIFY(finished.wait(120000));
    QCOMPARE(codes(errors), QList<int>());
    const QDir stored(ftpServer.root() + QLatin1Char('/') + engine.submissionDirectory());
    QVERIFY(readAll(stored.filePath("1.bin")) == bytes);
}

void TestGLFtpObject::silentServer_reportsWatchdogOnce()
{
    FtpTestServer ftpServer(FtpTestServer::Silent);
    QVERIFY(ftpServer.isRunning());
    GLFtpObject engine;
    engine.setServer(serverAt(ftpServer.serverPort()));
    engine.setWatchdogInterval(20);
    QSignalSpy notices(&engine, &GLFtpObject::noticeStateDisplay);
    QSignalSpy errors(&engine, &GLFtpObject::uploadError);
    QVERIFY(notices.isValid() && errors.isValid());
    engine.beginUpload();
    QVERIFY(errors.wait(20000));
    QTest::qWait(500);
    QCOMPARE(codes(errors), QList<int>{100});
    QCOMPARE(texts(notices), QStringList{"Connecting server..."});
}

void TestGLFtpObject::watchdog_errorOnFortyFirstIdleTick()
{
    FtpTestServer silent(FtpTestServer::Silent);
    QVERIFY(silent.isRunning());
    GLFtpObject engine;
    engine.setServer(serverAt(silent.serverPort()));
    engine.setWatchdogInterval(3600 * 1000);   // ticks are given by hand below
    QSignalSpy notices(&engine, &GLFtpObject::noticeStateDisplay);
    QSignalSpy errors(&engine, &GLFtpObject::uploadError);
    QVERIFY(notices.isValid() && errors.isValid());
    auto *watchdog = engine.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(watchdog);
    QVERIFY(!watchdog->isActive());

    engine.beginUpload();
    QVERIFY(watchdog->isActive());
    QVERIFY(notices.wait(10000));   // the connect has started: the count begins afresh
    for (int tick = 1; tick <= 40; ++tick)
        engine.timeoutControl();
    QCOMPARE(errors.count(), 0);
    QVERIFY(watchdog->isActive());
    engine.timeoutControl();
    QCOMPARE(codes(errors), QList<int>{100});
    QVERIFY(!watchdog->isActive());
}

void TestGLFtpObject::secondBegin_abandonsFirstSession()
{
    FtpTestServer silent(FtpTestServer::Silent);
    FtpTestServer ftpServer;
    QVERIFY(silent.isRunning() && ftpServer.isRunning());
    GLFtpObject engine;
    engine.setWatchdogInterval(100);
    QSignalSpy notices(&engine, &GLFtpObject::noticeStateDisplay);
    QSignalSpy errors(&engine, &GLFtpObject::uploadError);
    QSignalSpy finished(&engine, &GLFtpObject::uploadFinished);
    QVERIFY(notices.isValid() && errors.isValid() && finished.isValid());

    engine.setServer(serverAt(silent.serverPort()));
    engine.beginUpload();
    QVERIFY(notices.wait(10000));

    engine.setServer(serverAt(ftpServer.serverPort()));
    engine.setAdviceText(QStringLiteral("second"));
    engine.beginUpload();
    QVERIFY(finished.wait(20000));
    QVERIFY(!engine.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly)->isActive());
    QTest::qWait(1000);   // nothing late from the abandoned session either
    QCOMPARE(errors.count(), 0);
    QCOMPARE(finished.count(), 1);
    const QDir stored(ftpServer.root() + QLatin1Char('/') + engine.submissionDirectory());
    QCOMPARE(readAll(stored.filePath("user_advice.txt")), QByteArray("second"));
}

void TestGLFtpObject::secondBegin_removesWhatAbandonedSessionStored()
{
    FtpTestServer stalling(FtpTestServer::Stalling);
    FtpTestServer ftpServer;
    QVERIFY(stalling.isRunning() && ftpServer.isRunning());
    QTemporaryDir files;
    const QString path = files.filePath("big.bin");
    QVERIFY(writeBytes(path, patternBytes(8 * 1024 * 1024)));
    GLFtpObject engine;
    QSignalSpy progress(&engine, &GLFtpObject::dataTransferProgress);
    QSignalSpy errors(&engine, &GLFtpObject::uploadError);
    QSignalSpy finished(&engine, &GLFtpObject::uploadFinished);
    QVERIFY(progress.isValid() && errors.isValid() && finished.isValid());

    engine.setServer(serverAt(stalling.serverPort()));
    engine.setAttachments({path});
    QCOMPARE(engine.beginUpload(), AttachmentFile::Ok);
    // The text is stored and part of the attachment has gone up.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last().at(0).toLongLong() > 0
                                 && progress.last().at(1).toLongLong() > 1000000,
                             20000);
    QCOMPARE(stalling.storedEntries().size(), 3);   // the folder, the text, the part

    engine.setServer(serverAt(ftpServer.serverPort()));
    engine.setAttachments({});
    engine.setAdviceText(QStringLiteral("second"));
    QCOMPARE(engine.beginUpload(), AttachmentFile::Ok);
    QVERIFY(finished.wait(20000));
    QTRY_COMPARE_WITH_TIMEOUT(stalling.storedEntries(), QStringList(), 15000);
    QCOMPARE(errors.count(), 0);
    const QDir stored(ftpServer.root() + QLatin1Char('/') + engine.submissionDirectory());
    QCOMPARE(stored.entryList(QDir::Files), QStringList{"user_advice.txt"});
}

QTEST_GUILESS_MAIN(TestGLFtpObject)
#include "tst_glftpobject.moc"
