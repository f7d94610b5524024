/*
 * Reads a settings file for a diagnostics archive. It returns at most maxBytes of it, with a note
 * added when there was more, or one line explaining why the file could not be opened.
 */
#include "settingscopy.h"

#include "regularfile.h"

#include <QDir>
#include <QFile>

namespace SettingsCopy {

QByteArray read(const QString &path, qint64 maxBytes)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file;
    QString error;
    switch (RegularFile::openForReading(file, path, &error)) {
    case RegularFile::Opened::Ok:
        break;
    case RegularFile::Opened::Missing:
        return QStringLiteral("(there is no file %1)\n").arg(shown).toUtf8();
    case RegularFile::Opened::NotRegular:
        return QStringLiteral("(%1 is not a regular file)\n").arg(shown).toUtf8();
    case RegularFile::Opened::Unreadable:
        return QStringLiteral("(%1 cannot be read: %2)\n").arg(shown, error).toUtf8();
    }
    // Asking for one byte past the limit shows the file is longer without reading it all. With a
    // limit of 65536, a 65537-byte read is cut back to 65536 and gets the note.
    QByteArray content = file.read(qMax<qint64>(maxBytes, 0) + 1);
    if (content.size() > maxBytes) {
        content.truncate(maxBytes);
        content += QStringLiteral("\n[cut here: %1 holds more than %2 bytes]\n").arg(shown).arg(maxBytes).toUtf8();
    }
    return content;
}

} // namespace SettingsCopy
