#ifndef ONLINECHECK_H
#define ONLINECHECK_H

#include "updateconfig.h"

#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

// The online check for newer firmware: fetches the server's description into
// a temporary file of its own, bounded in size (UpdateServer::MaxConfigBytes),
// in silence (checkTimeoutMs()) and in all (checkDeadlineMs()), and tells what
// it found once. The Info page and the download dialog each hold one.
class OnlineCheck : public QObject
{
    Q_OBJECT

public:
    enum class Failure {
        Transfer,          ///< the whole description did not arrive (network, HTTP status, time-out, too large)
        NotADescription,   ///< not XML, or not this product's description
        NoUsableFirmware,  ///< newer firmware, but no file name with a size a firmware file can have
        MalformedDigest,   ///< the firmware entry's "sha256" is not 64 hexadecimal digits
        FilesDisagree,     ///< two "files" elements name different files, sizes or digests
    };
    Q_ENUM(Failure)

    // `manager` is not owned and must outlive the check.
    explicit OnlineCheck(QNetworkAccessManager *manager, QObject *parent = nullptr);
    ~OnlineCheck() override;  ///< drops a check in flight; its file goes with it

    // Starts a check against the module's firmware version (tenths). Only the
    // newest check counts: one still in flight is dropped without a word.
    // False, with nothing started, when no temporary file can be made.
    bool start(quint16 moduleVersion);
    // Drops the check in flight, if any, without a word.
    void abandon();
    // Why the last check failed, as a clause for the user ("the server did
    // not answer in time", "Connection refused"); empty after a check that did not.
    QString failureReason() const { return reason; }

signals:
    // The whole description arrived and is this product's. `newer`: it offers
    // firmware newer than the module's, and then names a usable file.
    void described(const UpdateConfig &config, bool newer);
    void failed(OnlineCheck::Failure failure);

private:
    void readReply();
    void finish();
    void fail(Failure failure, const QString &why);
    QString transferFailure() const;

    QNetworkAccessManager *manager = nullptr;  ///< not owned
    QPointer<QNetworkReply> reply;
    QTemporaryFile *configFile = nullptr;  ///< receives the description of the check in flight
    quint16 moduleVersion = 0;             ///< tenths
    bool tooLarge = false;                 ///< the check in flight was cut off at MaxConfigBytes
    QString reason;                        ///< of the last failure
};

#endif
