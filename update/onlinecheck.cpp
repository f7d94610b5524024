#include "onlinecheck.h"

#include "updateserver.h"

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
    if (configFile->size() > UpdateServer::MaxConfigBytes)
        reply->abort();
}

void OnlineCheck::finish()
{
    if (!reply || !configFile) {
        abandon();
        return;
    }
    bool complete = false;
    const QByteArray xml = UpdateServer::finishDescription(reply, configFile, &complete);
    // A failed or cut-off download says nothing about the server's firmware.
    if (!complete) {
        emit failed(Failure::Transfer);
        return;
    }
    const UpdateConfig config = UpdateConfigReader::parse(xml);
    // An error page, random bytes, or another product's description.
    if (!config.forThisProduct) {
        emit failed(Failure::NotADescription);
        return;
    }
    // A digest that cannot be checked vouches for nothing, whatever the version.
    if (config.fileSha256Malformed) {
        emit failed(Failure::MalformedDigest);
        return;
    }
    // Which file to fetch, and what to check it against, must not depend on which element is read.
    if (config.filesDisagree) {
        emit failed(Failure::FilesDisagree);
        return;
    }
    const bool newer = UpdateConfigReader::isNewer(config.version, moduleVersion);
    if (newer && !UpdateConfigReader::offersFirmware(config)) {
        emit failed(Failure::NoUsableFirmware);
        return;
    }
    emit described(config, newer);
}
