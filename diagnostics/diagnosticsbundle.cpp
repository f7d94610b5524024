/*
 * Collects the bundle's parts under one shared byte budget. add() accepts a producer only under a
 * plain file name that is not yet taken. collect() runs the producers in the order they were added
 * and tells each one the bytes still free. It then subtracts the final size of each part, so later
 * parts get less. A part over the free bytes is cut back and ends with a note.
 */
#include "diagnosticsbundle.h"

#include <algorithm>

namespace {

constexpr qint64 ArchiveFixedBytes = 16 * 1024;  ///< end of archive, a zip's directory end, a cut note
constexpr qint64 ArchiveBytesPerPart = 2048;     ///< headers of one file in tar or zip, with padding
constexpr qint64 MaxLineSearch = 64 * 1024;      ///< how far back a cut looks for a line end

QByteArray cutNote(qint64 producedBytes)
{
    return QStringLiteral("\n[cut here: this part came to %1 bytes; a diagnostics archive holds at most %2 bytes]\n")
        .arg(producedBytes)
        .arg(DiagnosticsBundle::MaxArchiveBytes)
        .toUtf8();
}

} // namespace

bool DiagnosticsBundle::isPlainFileName(const QString &fileName)
{
    if (fileName.isEmpty() || fileName.size() > 64 || fileName.startsWith(QLatin1Char('.')))
        return false;
    return std::all_of(fileName.begin(), fileName.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
               || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
               || c == QLatin1Char('-') || c == QLatin1Char('_');
    });
}

bool DiagnosticsBundle::add(const QString &title, const QString &fileName, Producer content)
{
    if (!isPlainFileName(fileName) || !content)
        return false;
    // Names are compared without case, so a name that differs from a taken one only in case is
    // refused.
    for (const Part &part : parts) {
        if (part.fileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return false;
    }
    parts.push_back(Part{title, fileName, std::move(content)});
    return true;
}

// With 3 parts: 4194304 - 16384 - 3 * 2048 - 16384 = 4155392 bytes for content.
qint64 DiagnosticsBundle::contentBudget(qsizetype partCount)
{
    // Deflate stores incompressible data with 5 bytes of framing per 16 KiB
    // block; 1/256 of the whole is far more than that.
    return MaxArchiveBytes - ArchiveFixedBytes - partCount * ArchiveBytesPerPart - MaxArchiveBytes / 256;
}

std::vector<DiagnosticsPart> DiagnosticsBundle::collect() const
{
    std::vector<DiagnosticsPart> collected;
    qint64 free = contentBudget(partCount());
    for (const Part &part : parts) {
        DiagnosticsPart out;
        out.title = part.title;
        out.fileName = part.fileName;
        out.content = part.content(std::max<qint64>(free, 0));
        out.producedBytes = out.content.size();
        if (out.content.size() > free) {
            const QByteArray note = cutNote(out.producedBytes);
            // When the free bytes are fewer than the note, keep is 0 and the part is the note
            // alone, which makes free negative, so later producers are told 0.
            qint64 keep = std::max<qint64>(free - note.size(), 0);
            // The search goes back from keep - 1, and a line end at index i keeps i + 1 bytes.
            // With 10 to keep and a line end at 4, 5 bytes are kept; a line end more than 64 KiB
            // back is ignored.
            const qsizetype lineEnd = keep > 0 ? out.content.lastIndexOf('\n', keep - 1) : -1;
            if (lineEnd >= 0 && keep - (lineEnd + 1) <= MaxLineSearch)
                keep = lineEnd + 1;
            out.content.truncate(keep);
            out.content += note;
            out.cut = true;
        }
        free -= out.content.size();
        collected.push_back(std::move(out));
    }
    return collected;
}
