#include "onlinecheck.h"

#include "updateserver.h"

#include <QLocale>
#include <QNetworkReply>
#include <QTemporaryFile>

OnlineCheck::OnlineCheck(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , manager(manager)
{
}

OnlineCheck::~OnlineCheck()
{
    abandon();
}

bool OnlineCheck::start(quint16 version)
{
    abandon();
    configFile = UpdateServer::createConfigTempFile(this);
    if (!configFile)
        return false;
    moduleVersion = version;
    tooLarge = false;
    reason.clear();
    reply = UpdateServer::get(manager, UpdateServer::configUrl(), UpdateServer::checkTimeoutMs(),
                              UpdateServer::checkDeadlineMs());
    connect(reply, &QNetworkReply::finished, this, &OnlineCheck::finish);
    connect(reply, &QNetworkReply::readyRead, this, &OnlineCheck::readReply);
    return true;
}

void OnlineCheck::abandon()
{
    UpdateServer::abandon(reply, this);
    delete configFile;  // removes the file
    configFile = nullptr;
}

void OnlineCheck::readReply()
{
    if (!configFile || !reply || !reply->isOpen())
        return;  // none, or aborted
    configFile->write(reply->readAll());
    if (configFile->size() > UpdateServer::MaxConfigBytes) {
        tooLarge = true;
        reply->abort();
    }
}

void OnlineCheck::finish()
{
    if (!reply || !configFile) {
        abandon();
        return;
    }
    const QString transferError = transferFailure();
    bool complete = false;
    const QByteArray xml = UpdateServer::finishDescription(reply, configFile, &complete);
    // A failed or cut-off download says nothing about the server's firmware.
    if (!complete) {
        fail(Failure::Transfer, transferError.isEmpty() ? tr("the description arrived cut short") : transferError);
        return;
    }
    const UpdateConfig config = UpdateConfigReader::parse(xml);
    // An error page, random bytes, or another product's description.
    if (!config.forThisProduct) {
        fail(Failure::NotADescription, tr("the server's answer is not this module's update description"));
        return;
    }
    // A digest that cannot be checked vouches for nothing, whatever the version.
    if (config.fileSha256Malformed) {
        fail(Failure::MalformedDigest, tr("the description's sha256 is not 64 hexadecimal digits"));
        return;
    }
    // Which file to fetch, and what to check it against, must not depend on which element is read.
    if (config.filesDisagree) {
        fail(Failure::FilesDisagree, tr("the description names more than one firmware file, size or sha256"));
        return;
    }
    const bool newer = UpdateConfigReader::isNewer(config.version, moduleVersion);
    if (newer && !UpdateConfigReader::offersFirmware(config)) {
        fail(Failure::NoUsableFirmware, tr("the description does not name a firmware file of 1 to %1 bytes")
                                            .arg(UpdateServer::MaxFirmwareBytes));
        return;
    }
    emit described(config, newer);
}

void OnlineCheck::fail(Failure failure, const QString &why)
{
    reason = why;
    emit failed(failure);
}

// Why the request in flight, now finished, brought no description; empty when
// it reports no failure of its own.
QString OnlineCheck::transferFailure() const
{
    if (tooLarge) {
        return tr("the answer is larger than %1 bytes")
            .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(UpdateServer::MaxConfigBytes));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        // The server's own words, bounded: a label is no place for a page of them.
        const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().left(40);
        return tr("the server answered %1 %2").arg(status.toInt()).arg(phrase).trimmed();
    }
    // The silence bound or the deadline (our own abort of an oversize answer is told above).
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return tr("the server did not answer in time");
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    return QString();
}
