/*
 * Packs the included diagnostics parts into a tar.gz or zip archive through libarchive, either
 * into a file or into memory. writeArchive() drives libarchive, which hands each block of output
 * to writeToSink(). writeToSink() stops the archive once MaxArchiveBytes would be passed or the
 * device takes fewer bytes than it was given. The Sink then tells write() and writeToBytes()
 * whether the bound, the device or libarchive failed. write() refuses a target that exists as
 * something other than a regular file, and lets QSaveFile give the archive the target's name only
 * after everything was written.
 */
#include "diagnosticsarchive.h"

#include "diagnosticsbundle.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <memory>

namespace {

constexpr char baseName[] = "overlaydesk-diagnostics";

QString folderName(const QDateTime &when)
{
    // Used both for the folder inside the archive and for the default file name, so unpacking
    // gives one folder named like the file.
    return QLatin1String(baseName) + QLatin1Char('-') + when.toString(QStringLiteral("yyyy-MM-dd-HHmm"));
}

// Where libarchive's output goes: the temporary file (or memory), up to the bound.
struct Sink
{
    // A QSaveFile for write(), a QBuffer for writeToBytes().
    QIODevice *file = nullptr;
    qint64 written = 0;
    bool tooLarge = false;
    QString fileError;  ///< why the temporary file took no more
};

la_ssize_t writeToSink(struct archive *archive, void *client, const void *buffer, size_t length)
{
    auto *sink = static_cast<Sink *>(client);
    // Checked before writing, so written never exceeds the bound. A block that would pass it is
    // not written at all, and -1 makes libarchive fail the call in progress.
    if (sink->written + qint64(length) > DiagnosticsBundle::MaxArchiveBytes) {
        sink->tooLarge = true;
        archive_set_error(archive, EFBIG, "archive over its bound");
        return -1;
    }
    const qint64 written = sink->file->write(static_cast<const char *>(buffer), qint64(length));
    // A short write is an error. The device's own reason is kept for the user and also handed to
    // libarchive.
    if (written != qint64(length)) {
        sink->fileError = sink->file->errorString();
        archive_set_error(archive, EIO, "%s", sink->fileError.toLocal8Bit().constData());
        return -1;
    }
    sink->written += written;
    return la_ssize_t(written);
}

// Deleters that free the archive and each entry on every return path.
struct ArchiveFree
{
    void operator()(struct archive *archive) const { archive_write_free(archive); }
};
struct EntryFree
{
    void operator()(struct archive_entry *entry) const { archive_entry_free(entry); }
};

// Writes the included parts through libarchive into the sink; the reason for
// the user when that failed (the sink tells a bound or a file that failed).
QString writeArchive(Sink &sink, DiagnosticsArchive::Format format, const std::vector<DiagnosticsPart> &parts,
                     const QDateTime &when)
{
    std::unique_ptr<struct archive, ArchiveFree> archive(archive_write_new());
    // Each step runs only if the one before it succeeded, so the first failure's status and error
    // string are the ones that remain.
    int status = ARCHIVE_OK;
    if (format == DiagnosticsArchive::Format::Zip) {
        status = archive_write_set_format_zip(archive.get());
    } else {
        // Tar in restricted pax form, then gzip; formatFor() picks zip only for a ".zip" name.
        status = archive_write_set_format_pax_restricted(archive.get());
        if (status == ARCHIVE_OK)
            status = archive_write_add_filter_gzip(archive.get());
    }
    if (status == ARCHIVE_OK)
        status = archive_write_set_bytes_in_last_block(archive.get(), 1);
    if (status == ARCHIVE_OK)
        status = archive_write_open2(archive.get(), &sink, nullptr, writeToSink, nullptr, nullptr);

    const QByteArray folder = folderName(when).toUtf8();
    for (auto part = parts.cbegin(); status == ARCHIVE_OK && part != parts.cend(); ++part) {
        if (!part->included)
            continue;
        std::unique_ptr<struct archive_entry, EntryFree> entry(archive_entry_new());
        // Every entry sits in the one folder, as folder + '/' + the part's file name.
        archive_entry_set_pathname(entry.get(), (folder + '/' + part->fileName.toUtf8()).constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), part->content.size());
        // All entries get the archive's time, in whole seconds.
        archive_entry_set_mtime(entry.get(), when.toSecsSinceEpoch(), 0);
        status = archive_write_header(archive.get(), entry.get());
        // A data write shorter than the part counts as fatal, even with no error status from
        // libarchive.
        if (status == ARCHIVE_OK
            && archive_write_data(archive.get(), part->content.constData(), size_t(part->content.size()))
                   != la_ssize_t(part->content.size()))
            status = ARCHIVE_FATAL;
    }
    // Closing flushes the last compressed bytes through the sink, so a bound or device failure can
    // still show up here.
    if (status == ARCHIVE_OK)
        status = archive_write_close(archive.get());

    // The sink's cause comes first because it is more precise than libarchive's text, which for
    // these cases is only what writeToSink set.
    if (sink.tooLarge)
        return DiagnosticsArchive::tr("The archive would be larger than %1 bytes. Leave out a part and save again.")
            .arg(DiagnosticsBundle::MaxArchiveBytes);
    if (!sink.fileError.isEmpty())
        return sink.fileError;
    if (status != ARCHIVE_OK) {
        const char *reason = archive_error_string(archive.get());
        return DiagnosticsArchive::tr("Cannot make the archive: %1")
            .arg(reason ? QString::fromLocal8Bit(reason) : DiagnosticsArchive::tr("unknown error"));
    }
    return QString();
}

} // namespace

DiagnosticsArchive::Format DiagnosticsArchive::formatFor(const QString &path)
{
    // Any name not ending in ".zip", in any case, gets tar.gz, the suffix withArchiveSuffix()
    // adds.
    return path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) ? Format::Zip : Format::TarGz;
}

QString DiagnosticsArchive::withArchiveSuffix(const QString &path)
{
    // A name already ending in a known suffix is kept. "x.tar" becomes "x.tar.gz", and "x.txt"
    // becomes "x.txt.tar.gz".
    for (const char *suffix : {".tar.gz", ".tgz", ".zip"}) {
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return path;
    }
    if (path.endsWith(QLatin1String(".tar"), Qt::CaseInsensitive))
        return path + QLatin1String(".gz");
    return path + QLatin1String(".tar.gz");
}

QString DiagnosticsArchive::defaultFileName(const QDateTime &when)
{
    return folderName(when) + QLatin1String(".tar.gz");
}

DiagnosticsArchive::Result DiagnosticsArchive::write(const QString &path, const std::vector<DiagnosticsPart> &parts,
                                                     const QDateTime &when)
{
    Result result;
    // Every failure sets bytes to 0 and returns a copy of result, so a count is never reported for
    // a file that was not saved.
    const auto fail = [&result](Failure failure, const QString &message) {
        result.failure = failure;
        result.message = message;
        result.bytes = 0;
        return result;
    };

    bool anyIncluded = false;
    for (const DiagnosticsPart &part : parts)
        anyIncluded = anyIncluded || part.included;
    if (!anyIncluded)
        return fail(Failure::NoParts, tr("Nothing to save: tick at least one part."));

    const QFileInfo target(path);
    // A folder, device or FIFO of that name, and a link that leads nowhere, are refused before
    // anything is written.
    if ((target.exists() && !target.isFile()) || (target.isSymLink() && !target.exists()))
        return fail(Failure::NotRegularFile,
                    tr("%1 exists and is not a regular file. Choose another name.").arg(QDir::toNativeSeparators(path)));

    // QSaveFile writes beside the target; returning without commit() leaves the target as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(Failure::CannotWrite,
                    tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));

    Sink sink;
    sink.file = &file;
    const QString failure = writeArchive(sink, formatFor(path), parts, when);
    // Order matters: the bound and the device failure are checked before libarchive's message,
    // which for them only repeats the sink's error.
    if (sink.tooLarge)
        return fail(Failure::TooLarge, failure);
    if (!sink.fileError.isEmpty())
        return fail(Failure::CannotWrite,
                    tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), sink.fileError));
    if (!failure.isEmpty())
        return fail(Failure::ArchiveLibrary, failure);
    // Only now does the archive take the target's name.
    if (!file.commit())
        return fail(Failure::CannotWrite,
                    tr("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    // bytes is what passed through the sink, the size of the archive as written.
    result.bytes = sink.written;
    return result;
}

DiagnosticsArchive::Result DiagnosticsArchive::writeToBytes(QByteArray *archive, Format format,
                                                            const std::vector<DiagnosticsPart> &parts,
                                                            const QDateTime &when)
{
    Result result;
    // Cleared first, so neither a failure nor a nothing-to-save return leaves old contents behind.
    archive->clear();
    bool anyIncluded = false;
    for (const DiagnosticsPart &part : parts)
        anyIncluded = anyIncluded || part.included;
    if (!anyIncluded) {
        result.failure = Failure::NoParts;
        result.message = tr("Nothing to save: tick at least one part.");
        return result;
    }
    QBuffer buffer(archive);
    buffer.open(QIODevice::WriteOnly);
    Sink sink;
    sink.file = &buffer;
    const QString failure = writeArchive(sink, format, parts, when);
    // On failure the partial bytes are dropped. The result is TooLarge when the bound ended the
    // archive and ArchiveLibrary for anything else.
    if (!failure.isEmpty()) {
        archive->clear();
        result.failure = sink.tooLarge ? Failure::TooLarge : Failure::ArchiveLibrary;
        result.message = failure;
        return result;
    }
    result.bytes = sink.written;
    return result;
}
