/*
 * Builds and reads the header lines of the diagnostics channel and names the channel for the
 * current user. readHeader sorts what a receiver holds so far, so a bad header or an oversized
 * announcement stops it before any archive byte is read. Both sides use the same bounds on names
 * and messages.
 */
#include "diagnosticschannelwire.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace DiagnosticsChannelWire {

namespace {

constexpr char Prefix[] = "QORDIAG 1 ";

bool isPlainCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-')
           || c == QLatin1Char('_');
}

} // namespace

QString serverName()
{
#ifdef Q_OS_UNIX
    // The runtime folder is used only when it is absolute, a directory and owned by this uid;
    // otherwise the name carries the uid, as overlaydesk-diagnostics-1000 for uid 1000.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo folder(runtime);
    if (!runtime.isEmpty() && folder.isAbsolute() && folder.isDir() && folder.ownerId() == ::getuid())
        return QDir(runtime).filePath(QStringLiteral("overlaydesk-diagnostics"));
    return QStringLiteral("overlaydesk-diagnostics-%1").arg(::getuid());
#else
    QString user = qEnvironmentVariable("USERNAME");
    user.removeIf([](QChar c) { return !isPlainCharacter(c); });
    return QStringLiteral("overlaydesk-diagnostics-") + user;
#endif
}

bool isArchiveFileName(const QString &fileName)
{
    if (fileName.isEmpty() || fileName.size() > 64 || fileName.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : fileName) {
        if (!isPlainCharacter(c))
            return false;
    }
    return fileName.endsWith(QLatin1String(".tar.gz")) || fileName.endsWith(QLatin1String(".zip"));
}

QByteArray archiveHeader(qint64 bytes, const QString &fileName)
{
    return Prefix + QByteArray("OK ") + QByteArray::number(bytes) + ' ' + fileName.toUtf8() + '\n';
}

QByteArray refusalHeader(const QString &message)
{
    QString line = message;
    for (QChar &c : line) {
        // Other_Control covers the C0 and C1 controls, '\n' and '\r' among them, so together with
        // the two Unicode separators the message stays on one line.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    QByteArray text = line.toUtf8();
    if (text.size() > MaxMessageBytes) {
        text.truncate(MaxMessageBytes);
        // Never half a character: drop continuation bytes left without their start.
        while (!text.isEmpty() && (quint8(text.back()) & 0xC0) == 0x80)
            text.chop(1);
        // A lead byte left at the end starts a character whose rest was cut. With a three-byte
        // character at bytes 158 to 160, truncating to 160 leaves 158 and 159; the loop drops 159
        // and this drops 158.
        if (!text.isEmpty() && quint8(text.back()) >= 0xC0)
            text.chop(1);
    }
    return Prefix + QByteArray("ERROR ") + text + '\n';
}

Header readHeader(QByteArrayView received)
{
    Header header;
    const qsizetype end = received.indexOf('\n');
    if (end < 0) {
        // Without a line end, 256 or more bytes can no longer become a valid header.
        header.status = received.size() < MaxHeaderBytes ? Header::Status::Incomplete : Header::Status::Garbage;
        return header;
    }
    header.length = end + 1;
    header.status = Header::Status::Garbage;
    if (header.length > MaxHeaderBytes || !received.startsWith(QByteArrayView(Prefix)))
        return header;
    const QByteArrayView rest = received.sliced(qsizetype(sizeof Prefix) - 1, end - (qsizetype(sizeof Prefix) - 1));

    if (rest.startsWith("ERROR ")) {
        const QByteArrayView text = rest.sliced(6);
        // A message longer than refusalHeader could make counts as garbage.
        if (text.size() > MaxMessageBytes)
            return header;
        header.message = QString::fromUtf8(text);
        header.status = Header::Status::Refused;
        return header;
    }
    if (!rest.startsWith("OK "))
        return header;
    const QByteArrayView fields = rest.sliced(3);
    const qsizetype space = fields.indexOf(' ');
    // At most 19 digits, the width of the largest qint64; 0 means there are no digits.
    if (space <= 0 || space > 19)
        return header;
    const QByteArrayView digits = fields.first(space);
    // Only digits pass, so a sign or spaces never reach toLongLong.
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return header;
    }
    bool ok = false;
    const qint64 bytes = digits.toLongLong(&ok);
    const QString fileName = QString::fromUtf8(fields.sliced(space + 1));
    if (!ok || bytes <= 0 || !isArchiveFileName(fileName))
        return header;
    header.bytes = bytes;
    header.fileName = fileName;
    // An oversized announcement still fills bytes and fileName, so the receiver can report what
    // was offered.
    header.status = bytes > MaxArchiveBytes ? Header::Status::TooLarge : Header::Status::Archive;
    return header;
}

} // namespace DiagnosticsChannelWire
