#ifndef DIAGNOSTICSPART_H
#define DIAGNOSTICSPART_H

#include <QByteArray>
#include <QString>

// One file of a diagnostics archive, as collected: what the user sees of it,
// its name inside the archive, and its text.
struct DiagnosticsPart
{
    QString title;        ///< shown to the user
    QString fileName;     ///< inside the archive's folder
    QByteArray content;   ///< text or CSV, UTF-8
    qint64 producedBytes = 0;  ///< what the part came to before any cut
    bool cut = false;     ///< the content ends in a note saying where it was cut
    bool included = true; ///< the user may leave any part out
};

#endif
