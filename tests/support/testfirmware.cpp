/*
 * Produces and writes the tests' firmware files: a fixed-pattern body, a four-byte head word in
 * front, and a writer that makes missing folders.
 */
#include "testfirmware.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestFirmware {

QByteArray body(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + 7);
    return bytes;
}

QByteArray file(const QByteArray &body, quint32 headWord)
{
    QByteArray bytes(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(headWord >> (8 * i));
    return bytes + body;
}

bool write(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

} // namespace TestFirmware
