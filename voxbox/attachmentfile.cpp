#include "attachmentfile.h"

#include "regularfile.h"

#include <QFileInfo>

AttachmentFile::Status AttachmentFile::probe(const QString &path, qint64 *size)
{
    const QFileInfo info(path);   // stat() only, following links
    if (!info.exists())
        return Missing;
    if (!info.isFile())
        return NotRegular;
    if (size)
        *size = info.size();
    return Ok;
}

AttachmentFile::Status AttachmentFile::open(const QString &path, qint64 countedSize)
{
    close();
    // The probe keeps devices from being opened at all (opening some has
    // effects of its own).
    const Status found = probe(path);
    if (found != Ok)
        return found;

    switch (RegularFile::openForReading(file, path)) {
    case RegularFile::Opened::Ok:
        break;
    case RegularFile::Opened::Missing:
        return Missing;
    case RegularFile::Opened::NotRegular:
        return NotRegular;
    case RegularFile::Opened::Unreadable:
        return Unreadable;
    }
    const qint64 held = file.size();
    if (countedSize >= 0 && held < countedSize) {
        close();
        return Shrunk;
    }
    filePath = path;
    length = countedSize >= 0 ? countedSize : held;
    return Ok;
}

void AttachmentFile::openBytes(const QString &name, const QByteArray &bytes)
{
    close();
    memory.setData(bytes);
    memory.open(QIODevice::ReadOnly);
    filePath = name;
    length = bytes.size();
}

void AttachmentFile::close()
{
    file.close();
    memory.close();
    filePath.clear();
    length = 0;
}
