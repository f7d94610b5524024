#ifndef FIRMWARERECEIVER_H
#define FIRMWARERECEIVER_H

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <memory>

class SafeSaveFile;

// Takes a firmware file as it arrives and keeps it only when it is exactly the
// size its description announced and, when the description gave one, has its
// SHA-256 digest. The bytes go into a new file beside the final name as they
// arrive (SafeSaveFile), and take that name only when complete and on disk; a
// download that fails leaves nothing of that name behind. A device, FIFO or
// folder of that name is never replaced.
class FirmwareReceiver
{
public:
    enum class Failure {
        None,
        SizeRefused,     ///< the announced size is not between 1 byte and UpdateServer::MaxFirmwareBytes
        CannotWrite,     ///< the file could not be created or written (fileError())
        NotRegular,      ///< a device, FIFO or folder has the file's name
        LengthMismatch,  ///< the server's Content-Length is not the announced size
        TooLong,         ///< more bytes arrived than announced; none past the announced size are written
        TooShort,        ///< the transfer ended before the announced size
        Transfer,        ///< the transfer itself failed (network, HTTP status, time-out)
        DigestMismatch,  ///< all bytes arrived, but their SHA-256 digest is not the announced one
    };

    // `path` is where the file lands when complete. `announcedSha256`: the
    // 32-byte digest the file must have; empty when the description gave none.
    FirmwareReceiver(const QString &path, qint64 announcedSize, const QByteArray &announcedSha256 = QByteArray());
    ~FirmwareReceiver();  ///< unless finish() kept the file, nothing is left at `path`

    FirmwareReceiver(const FirmwareReceiver &) = delete;
    FirmwareReceiver &operator=(const FirmwareReceiver &) = delete;

    // Each returns false once the download has failed (see failure()); the
    // transfer should then be stopped.
    bool open();
    bool checkContentLength(qint64 length);
    bool take(const QByteArray &bytes);
    // Ends the download: true when the file is complete and in place.
    bool finish(bool transferOk);

    Failure failure() const { return failed; }
    qint64 received() const { return receivedBytes; }
    qint64 announced() const { return announcedSize; }
    qint64 contentLength() const { return serverLength; }  ///< -1 until the server gave one
    QString fileError() const { return fileErrorText; }
    QByteArray announcedDigest() const { return announcedSha256; }
    QByteArray receivedDigest() const { return receivedSha256; }  ///< set once all announced bytes arrived

private:
    bool fail(Failure failure);
    void discard();

    QString path;
    qint64 announcedSize = 0;  ///< bytes
    qint64 receivedBytes = 0;  ///< bytes written so far
    qint64 serverLength = -1;  ///< bytes
    QByteArray announcedSha256;
    QByteArray receivedSha256;
    QCryptographicHash hash{QCryptographicHash::Sha256};
    Failure failed = Failure::None;
    bool kept = false;
    QString fileErrorText;
    std::unique_ptr<SafeSaveFile> file;
};

#endif
