/*
 * Writes one firmware download into a SafeSaveFile and commits it only when the announced size,
 * the server's length when it gives one, the byte count and the SHA-256 digest all agree. Calls
 * run open, then optionally checkContentLength, then take for each chunk, then finish. The first
 * failure is recorded and every failure removes the unfinished file and any file at the path. The
 * destructor does the same unless finish committed.
 */
#include "firmwarereceiver.h"

#include "safesavefile.h"
#include "updateserver.h"

#include <QFile>
#include <QFileInfo>

FirmwareReceiver::FirmwareReceiver(const QString &path, qint64 announcedSize, const QByteArray &announcedSha256)
    : path(path)
    , announcedSize(announcedSize)
    , announcedSha256(announcedSha256)
{
}

FirmwareReceiver::~FirmwareReceiver()
{
    if (!kept)
        discard();
}

bool FirmwareReceiver::open()
{
    // Refused before any file is opened, though fail still removes a file already at the path.
    if (announcedSize < 1 || announcedSize > UpdateServer::MaxFirmwareBytes)
        return fail(Failure::SizeRefused);
    file = std::make_unique<SafeSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        // Kept apart from CannotWrite so the caller can tell the user to move the thing at the
        // path away.
        if (file->failure() == SafeSaveFile::Failure::NotRegular)
            return fail(Failure::NotRegular);
        fileErrorText = file->errorString();
        return fail(Failure::CannotWrite);
    }
    return true;
}

bool FirmwareReceiver::checkContentLength(qint64 length)
{
    if (failed != Failure::None)
        return false;
    serverLength = length;
    // serverLength is recorded even on a mismatch, so the report can name both lengths.
    return length == announcedSize || fail(Failure::LengthMismatch);
}

bool FirmwareReceiver::take(const QByteArray &bytes)
{
    if (failed != Failure::None || !file)
        return false;
    // Checked before writing, so the file never holds more than announced, e.g. announced 100,
    // received 90, and a 20-byte chunk is TooLong.
    if (bytes.size() > announcedSize - receivedBytes)
        return fail(Failure::TooLong);
    if (file->write(bytes) != bytes.size()) {
        fileErrorText = file->errorString();
        return fail(Failure::CannotWrite);
    }
    hash.addData(bytes);
    receivedBytes += bytes.size();
    return true;
}

bool FirmwareReceiver::finish(bool transferOk)
{
    if (failed != Failure::None || !file)
        return false;
    if (!transferOk)
        return fail(Failure::Transfer);
    if (receivedBytes != announcedSize)
        return fail(Failure::TooShort);
    receivedSha256 = hash.result();
    // An empty announced digest skips the comparison, but receivedSha256 is still set.
    if (!announcedSha256.isEmpty() && receivedSha256 != announcedSha256)
        return fail(Failure::DigestMismatch);
    if (!file->commit()) {
        fileErrorText = file->errorString();
        return fail(Failure::CannotWrite);
    }
    // Marked kept so the destructor does not discard the committed file.
    kept = true;
    file.reset();
    return true;
}

bool FirmwareReceiver::fail(Failure failure)
{
    // The first reason wins, so a later Transfer from finish cannot hide TooLong.
    if (failed == Failure::None)
        failed = failure;
    discard();
    return false;
}

// An earlier file of the same name goes too: after a failed download nothing
// under that name can be taken for the firmware the description announced.
void FirmwareReceiver::discard()
{
    file.reset();  // never committed: its hidden file is removed
    const QFileInfo target(path);
    // isSymLink also catches a dangling link, for which isFile is false.
    if (target.isFile() || target.isSymLink())
        QFile::remove(path);
}
