/*
 * Builds the server's addresses, issues bounded GET requests and ends description downloads. The
 * base address comes from an environment variable or the compiled-in default, and always ends in a
 * slash. Timeouts and deadlines live in file-level variables, which the setters change for every
 * later request. get() pairs Qt's transfer timeout with a single-shot abort. succeeded() and
 * finishDescription() then judge whether the whole body arrived.
 */
#include "updateserver.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <QtGlobal>

namespace {
const char DefaultBase[] = "http://update.vorlane.com/";
const char FirmwareFolder[] = "VORLANE/QOR_OSD/FirmwareUpdate/";
const char ConfigName[] = "QOR_OSD_updateConfig.xml";
int checkTimeout = 15000;     ///< ms
int downloadTimeout = 30000;  ///< ms
int checkDeadline = 30000;    ///< ms
// With a 16 MiB limit and 32 KiB/s, this is 16777216 × 1000 / 32768 = 512000 ms.
int downloadDeadline = int(UpdateServer::MaxFirmwareBytes * 1000 / UpdateServer::SlowestFirmwareRate);  ///< ms
} // namespace

namespace UpdateServer {

QUrl baseUrl()
{
    QString base = qEnvironmentVariable("QOR_UPDATE_URL");
    if (base.isEmpty())
        base = QLatin1String(DefaultBase);
    // Without the trailing slash, resolving a relative path would replace the base's last path
    // segment instead of going below it.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base);
}

QUrl configUrl()
{
    return baseUrl().resolved(QUrl(QLatin1String(FirmwareFolder) + QLatin1String(ConfigName)));
}

QUrl firmwareUrl(const QString &fileName)
{
    // Relative to the folder, so a name never escapes it through the URL's
    // scheme or host; '?' and '#' stay part of the path.
    QUrl relative;
    relative.setPath(QLatin1String(FirmwareFolder) + fileName);
    return baseUrl().resolved(relative);
}

int checkTimeoutMs()
{
    return checkTimeout;
}

int downloadTimeoutMs()
{
    return downloadTimeout;
}

void setTimeouts(int checkMs, int downloadMs)
{
    checkTimeout = checkMs;
    downloadTimeout = downloadMs;
}

int checkDeadlineMs()
{
    return checkDeadline;
}

int downloadDeadlineMs()
{
    return downloadDeadline;
}

void setDeadlines(int checkMs, int downloadMs)
{
    checkDeadline = checkMs;
    downloadDeadline = downloadMs;
}

QNetworkReply *get(QNetworkAccessManager *manager, const QUrl &url, int silenceMs, int deadlineMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(silenceMs);
    QNetworkReply *reply = manager->get(request);
    reply->setReadBufferSize(ReadBufferBytes);
    // The timer dies with the reply; aborting one already finished does nothing.
    QTimer::singleShot(deadlineMs, reply, &QNetworkReply::abort);
    return reply;
}

bool answeredOk(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return false;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply with no HTTP status, as from a non-HTTP scheme, counts as answered once there is no
    // error.
    return !status.isValid() || (status.toInt() >= 200 && status.toInt() <= 299);
}

bool succeeded(QNetworkReply *reply, qint64 bytesReceived)
{
    if (!answeredOk(reply))
        return false;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // Without a Content-Length header any size passes. For example, an announced 500 with 480
    // received fails.
    return !announced.isValid() || announced.toLongLong() == bytesReceived;
}

QTemporaryFile *createConfigTempFile(QObject *parent)
{
    const QFileInfo name(configUrl().path());
    // The "XXXXXX" is QTemporaryFile's placeholder for its random part.
    auto *file = new QTemporaryFile(QDir::tempPath() + QLatin1Char('/') + name.completeBaseName()
                                        + QStringLiteral(".XXXXXX.") + name.suffix(),
                                    parent);
    if (!file->open()) {
        delete file;
        return nullptr;
    }
    return file;
}

void abandon(QPointer<QNetworkReply> &reply, QObject *receiver)
{
    if (!reply)
        return;
    // Disconnecting first means the finished signal that abort() emits never reaches the
    // receiver's slots.
    reply->disconnect(receiver);
    reply->abort();
    // The reply is deleted later because this can run while the reply is still emitting a signal.
    reply->deleteLater();
    reply = nullptr;
}

QByteArray finishDescription(QPointer<QNetworkReply> &reply, QTemporaryFile *&file, bool *complete)
{
    if (reply->isOpen())  // not when aborted
        file->write(reply->readAll());
    // Buffered bytes are flushed before size() is read, so the count given to succeeded() includes
    // them.
    file->flush();
    *complete = succeeded(reply, file->size());
    // The read position is rewound to the start to read back everything that was written.
    file->seek(0);
    const QByteArray xml = file->readAll();
    reply->deleteLater();
    reply = nullptr;
    // Deleting the temporary file also removes it from disk.
    delete file;
    file = nullptr;
    return xml;
}

} // namespace UpdateServer
