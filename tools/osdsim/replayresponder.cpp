/*
 * Replays a recorded link session: feed() parses the host's bytes into frames and returns, for
 * each one, the recorded answer that the replies object gives for it. readRecordFile() loads such
 * a record from disk with size and type checks.
 */
#include "replayresponder.h"

#include "regularfile.h"
#include "trafficrecordtext.h"

#include <QFile>
#include <QFileInfo>

ReplayResponder::ReplayResponder(const TrafficLog &log)
    : replies(log)
    , recorded(replies.recordedFrames())
    , remaining(replies.remaining())
{
}

QByteArray ReplayResponder::feed(const QByteArray &bytes)
{
    QByteArray out;
    // Has no lock of its own; only the atomic remaining count is meant for other threads.
    parser.feedBytes(bytes, [this, &out](const quint8 *frame) { out += replies.replyTo(frame, Frame::Size); });
    // Refreshed after each chunk so that remainingAnswers() can be read from another thread.
    remaining = replies.remaining();
    return out;
}

std::optional<TrafficLog> ReplayResponder::readRecordFile(const QString &path, QString *error)
{
    const auto fail = [&path, error](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return std::nullopt;
    };
    // Checked by name first, so a device is never opened; then by what opened.
    const QFileInfo info(path);
    // Both name checks fail before any open is attempted.
    if (!info.exists())
        return fail(QStringLiteral("no such file"));
    if (!info.isFile())
        return fail(QStringLiteral("not a regular file"));
    QFile file;
    QString systemError;
    switch (RegularFile::openForReading(file, path, &systemError)) {
    case RegularFile::Opened::Ok:
        break;
    case RegularFile::Opened::Missing:
        return fail(QStringLiteral("no such file"));
    case RegularFile::Opened::NotRegular:
        return fail(QStringLiteral("not a regular file"));
    case RegularFile::Opened::Unreadable:
        return fail(systemError);
    }
    // One byte past the bound tells a file that grew meanwhile from one that fits.
    const QByteArray text = file.read(TrafficRecordText::MaxReadBytes + 1);
    if (text.size() > TrafficRecordText::MaxReadBytes)
        return fail(QStringLiteral("larger than a record can be (%1 bytes)").arg(TrafficRecordText::MaxReadBytes));
    // A read error is reported even when the byte count fit.
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    TrafficRecordText::ReadResult read = TrafficRecordText::read(text);
    if (!read.ok())
        return fail(read.message());
    // The parsed log is moved out rather than copied.
    return std::move(read.log);
}
