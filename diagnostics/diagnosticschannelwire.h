#ifndef DIAGNOSTICSCHANNELWIRE_H
#define DIAGNOSTICSCHANNELWIRE_H

#include "diagnosticsbundle.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What crosses the local channel on which a program asks overlaydesk for its
// diagnostics archive, with no socket inside:
//
//     asker:  QORDIAG 1 GET\n
//     answer: QORDIAG 1 OK <bytes> <file name>\n<the archive's bytes>
//         or: QORDIAG 1 ERROR <why, one line>\n
//
// The answer is bounded before a byte of the archive is read: its header by
// MaxHeaderBytes, the archive by the bundle's own bound.
namespace DiagnosticsChannelWire {

constexpr char Request[] = "QORDIAG 1 GET\n";
constexpr qsizetype MaxHeaderBytes = 256;
constexpr qsizetype MaxMessageBytes = 160;  ///< of an ERROR's text, UTF-8
constexpr qint64 MaxArchiveBytes = DiagnosticsBundle::MaxArchiveBytes;

// This user's channel: a socket in XDG_RUNTIME_DIR (which only this user may
// enter) when there is one, else a name with the user's id in it.
QString serverName();

// An archive's name as it may cross: plain (letters, digits, '.', '-', '_',
// not starting with '.', at most 64) and ending in .tar.gz or .zip.
bool isArchiveFileName(const QString &fileName);

QByteArray archiveHeader(qint64 bytes, const QString &fileName);
// Control characters become spaces; cut to MaxMessageBytes.
QByteArray refusalHeader(const QString &message);

struct Header
{
    enum class Status {
        Incomplete,  ///< no line end yet, and still within MaxHeaderBytes
        Archive,     ///< `bytes` of the archive `fileName` follow the header
        Refused,     ///< the answer is `message`
        TooLarge,    ///< an archive over MaxArchiveBytes was announced
        Garbage,     ///< anything else
    };
    Status status = Status::Incomplete;
    qsizetype length = 0;  ///< of the header line with its line end
    qint64 bytes = 0;
    QString fileName;
    QString message;
};

// Reads the header at the start of what has come so far.
Header readHeader(QByteArrayView received);

} // namespace DiagnosticsChannelWire

#endif
