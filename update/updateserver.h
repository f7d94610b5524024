#ifndef UPDATESERVER_H
#define UPDATESERVER_H

#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;
class QTemporaryFile;

// Where the update description and the firmware files are fetched from. The
// base address is compiled in; the environment variable QOR_UPDATE_URL (e.g.
// "http://127.0.0.1:8765/") replaces it.
namespace UpdateServer {

QUrl baseUrl();
QUrl configUrl();
// A firmware file named by the description, relative to the firmware folder.
QUrl firmwareUrl(const QString &fileName);

// GET with a bound on silence and an overall deadline (ms): a server that
// stops answering, or answers too slowly, ends the request with
// OperationCanceledError instead of holding it open. The reply holds at most
// ReadBufferBytes unread, so the body is never gathered in memory.
QNetworkReply *get(QNetworkAccessManager *manager, const QUrl &url, int silenceMs, int deadlineMs);
// No transfer error and, once the headers are in, an HTTP 2xx status.
bool answeredOk(QNetworkReply *reply);
// A finished request delivered the whole resource: answeredOk(), and as many
// bytes as the server announced (when it announced any).
bool succeeded(QNetworkReply *reply, qint64 bytesReceived);

// A new, open, empty file in the temporary directory named after the
// description ("QOR_OSD_updateConfig.<random>.xml"), removed when deleted;
// null when none can be made. Unique, so checks running side by side never
// write into each other's file.
QTemporaryFile *createConfigTempFile(QObject *parent);

// Aborts a request in flight, quietly for `receiver` (none of its slots hear
// of it), schedules it for deletion and forgets it.
void abandon(QPointer<QNetworkReply> &reply, QObject *receiver);

// Ends a description download: the reply's last bytes go into the file, which
// is read back and removed; the reply is scheduled for deletion. Both
// pointers are null afterwards. `complete` tells whether the whole
// description arrived (see succeeded()).
QByteArray finishDescription(QPointer<QNetworkReply> &reply, QTemporaryFile *&file, bool *complete);

constexpr qint64 MaxConfigBytes = 1 << 20;  ///< a description is a few hundred bytes; more is not one
// The module's flash is far smaller: a firmware file is never larger, and a
// description announcing more is refused.
constexpr qint64 MaxFirmwareBytes = 16 << 20;
constexpr qint64 ReadBufferBytes = 64 << 10;
constexpr qint64 SlowestFirmwareRate = 32 << 10;  ///< bytes/s a firmware download is given at the least

// How long a server may stay silent (ms): 15 s for the description, 30 s for
// a firmware file. Tests shorten them; user-interface thread only.
int checkTimeoutMs();
int downloadTimeoutMs();
void setTimeouts(int checkMs, int downloadMs);
// How long a whole request may take (ms): 30 s for the description; for a
// firmware file, the largest one at the slowest rate (512 s). Tests shorten
// them; user-interface thread only.
int checkDeadlineMs();
int downloadDeadlineMs();
void setDeadlines(int checkMs, int downloadMs);

} // namespace UpdateServer

#endif
