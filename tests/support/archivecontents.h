#ifndef ARCHIVECONTENTS_H
#define ARCHIVECONTENTS_H

#include <QByteArray>
#include <QMap>
#include <QString>

// Every regular file of an archive (.tar.gz, .zip: whatever libarchive
// reads), by its path inside, read back through libarchive. `error` says why
// when the archive does not read to its end.
struct ArchiveContents
{
    QMap<QString, QByteArray> files;
    QString error;

    static ArchiveContents read(const QString &path);
};

#endif
