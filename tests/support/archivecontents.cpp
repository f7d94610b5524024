/*
 * Reads an archive through libarchive with every filter and format enabled and collects each
 * regular file's bytes under its inner path. When the archive fails to open, or does not read to
 * its end, `error` holds libarchive's message and the files read so far are kept.
 */
#include "archivecontents.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

ArchiveContents ArchiveContents::read(const QString &path)
{
    ArchiveContents contents;
    struct archive *archive = archive_read_new();
    archive_read_support_filter_all(archive);
    archive_read_support_format_all(archive);
    if (archive_read_open_filename(archive, QFile::encodeName(path).constData(), 16384) != ARCHIVE_OK) {
        contents.error = QString::fromLocal8Bit(archive_error_string(archive));
        archive_read_free(archive);
        return contents;
    }
    struct archive_entry *entry = nullptr;
    int status;
    while ((status = archive_read_next_header(archive, &entry)) == ARCHIVE_OK) {
        // Directories, links and other entry types are skipped unread, and the next header call
        // passes over their data.
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        QByteArray data;
        char buffer[16384];
        la_ssize_t got;
        while ((got = archive_read_data(archive, buffer, sizeof buffer)) > 0)
            data.append(buffer, got);
        // A negative count is a read error inside the entry. Forcing ARCHIVE_FATAL makes the check
        // after the loop report it, since status would otherwise still say ARCHIVE_OK.
        if (got < 0) {
            status = ARCHIVE_FATAL;
            break;
        }
        // A later entry with the same path replaces the earlier one in the map.
        contents.files.insert(QString::fromUtf8(archive_entry_pathname(entry)), data);
    }
    // Only a clean end of the archive counts as success; a warning or a failed header also stops
    // the loop and lands here.
    if (status != ARCHIVE_EOF)
        contents.error = QString::fromLocal8Bit(archive_error_string(archive));
    archive_read_free(archive);
    return contents;
}
