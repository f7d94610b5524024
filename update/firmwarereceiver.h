#ifndef FIRMWARERECEIVER_H
#define FIRMWARERECEIVER_H

#include <QByteArray>
#include <QString>

#include <memory>

class QSaveFile;

// Takes a firmware file as it arrives and keeps it only when it is exactly the
// size its description announced. The bytes go into a temporary file beside
// the final name as they arrive, and take that name only when complete; a
// download that fails leaves nothing of that name behind.
class FirmwareReceiver
{
public:
    enum class Failure {
        None,
        SizeRefused,     ///< the announced size is not between 1 byte and UpdateServer::MaxFirmwareBytes
        CannotWrite,     ///< the file could not be created or written (fileError())
        LengthMismatch,  ///< the server's Content-Length is not the announced size
        TooLong,         ///< more bytes arrived than announced; none past the announced size are written
        TooShort,        ///< the transfer ended before the announced size
        Transfer,        ///< the transfer itself failed (network, HTTP status, time-out)
    };

    // `path` is where the file lands when complete.
    FirmwareReceiver(const QString &path, qint64 announcedSize);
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

private:
    bool fail(Failure failure);
    void discard();

    QString path;
    qint64 announcedSize = 0;  ///< bytes
    qint64 receivedBytes = 0;  ///< bytes written so far
    qint64 serverLength = -1;  ///< bytes
    Failure failed = Failure::None;
    bool kept = false;
    QString fileErrorText;
    std::unique_ptr<QSaveFile> file;
};

#endif
