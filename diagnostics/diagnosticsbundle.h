#ifndef DIAGNOSTICSBUNDLE_H
#define DIAGNOSTICSBUNDLE_H

#include "diagnosticspart.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

// The parts a diagnostics archive may hold, each made only when collected:
// versions, ports, settings, traffic records, logs.
//
// Whatever the parts come to, the archive stays within MaxArchiveBytes: the
// parts share what is left of it in the order they were added. Each part is
// told the bytes still free, so one that can shorten itself well (a record
// that leaves out its oldest entries) does; a part still over the rest is cut
// there, at a line end where one is near, and ends with a note that says so.
class DiagnosticsBundle
{
public:
    // Small enough to attach to a feedback message beside a picture or two.
    static constexpr qint64 MaxArchiveBytes = 4 * 1024 * 1024;

    // Returns the part's text, given the bytes still free for it.
    using Producer = std::function<QByteArray(qint64 maxBytes)>;

    // False, and nothing added, when fileName is not plain (letters, digits,
    // '.', '-', '_', not starting with '.', at most 64) or already taken.
    bool add(const QString &title, const QString &fileName, Producer content);

    qsizetype partCount() const { return qsizetype(parts.size()); }

    // Runs every producer once, in order; every part included.
    std::vector<DiagnosticsPart> collect() const;

    // What the parts' content may come to in all, for this many parts: the
    // archive's own headers and the compressor's worst case fit in the rest.
    static qint64 contentBudget(qsizetype partCount);

    static bool isPlainFileName(const QString &fileName);

private:
    struct Part
    {
        QString title;
        QString fileName;
        Producer content;
    };
    std::vector<Part> parts;
};

#endif
