#ifndef DIAGNOSTICSARCHIVE_H
#define DIAGNOSTICSARCHIVE_H

#include "diagnosticspart.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <vector>

// Writes the included parts of a diagnostics bundle into one .tar.gz or .zip
// file (by libarchive) that opens anywhere, the files in one folder named by
// the time of writing.
//
// The archive goes to a temporary file beside the target and takes the
// target's name only once it is complete: a failure leaves no file and keeps
// an existing one as it was. A target that exists and is not a regular file
// is refused, and so is an archive that would pass DiagnosticsBundle::MaxArchiveBytes.
class DiagnosticsArchive
{
    Q_DECLARE_TR_FUNCTIONS(DiagnosticsArchive)

public:
    enum class Format { TarGz, Zip };

    enum class Failure {
        None,
        NoParts,         ///< nothing is included
        NotRegularFile,  ///< the target is a folder, device, FIFO or dangling link
        CannotWrite,     ///< the temporary file could not be made, written or renamed
        ArchiveLibrary,  ///< libarchive refused
        TooLarge,        ///< the archive would pass the bound
    };

    struct Result
    {
        Failure failure = Failure::None;
        QString message;   ///< why, for the user; empty on success
        qint64 bytes = 0;  ///< of the archive written
        bool ok() const { return failure == Failure::None; }
    };

    // ".zip" (any case) makes a zip file, anything else a .tar.gz.
    static Format formatFor(const QString &path);
    // The path with ".tar.gz" added unless it ends in .tar.gz, .tgz or .zip
    // (".gz" after ".tar").
    static QString withArchiveSuffix(const QString &path);
    // "overlaydesk-diagnostics-2024-05-01-1032.tar.gz"
    static QString defaultFileName(const QDateTime &when);

    static Result write(const QString &path, const std::vector<DiagnosticsPart> &parts,
                        const QDateTime &when = QDateTime::currentDateTime());
    // The same archive in memory, for handing over without a file on disk;
    // `archive` is left empty when the result is a failure.
    static Result writeToBytes(QByteArray *archive, Format format, const std::vector<DiagnosticsPart> &parts,
                               const QDateTime &when = QDateTime::currentDateTime());
};

#endif
