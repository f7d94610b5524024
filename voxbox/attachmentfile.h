#ifndef ATTACHMENTFILE_H
#define ATTACHMENTFILE_H

#include <QBuffer>
#include <QFile>
#include <QString>

// A local file to be sent with a report. Only a regular file is ever opened:
// a FIFO would block the opening thread until some writer appears, and a
// device such as /dev/zero never ends. Once open, at most `size()` bytes are
// meant to be read, whatever the file grows to meanwhile. It may also be
// bytes made in memory (the diagnostics archive), sent under a name of
// their own and never written to disk.
class AttachmentFile
{
public:
    enum Status {
        Ok,
        Missing,       // no such file (or a dangling link)
        NotRegular,    // a folder, FIFO, socket or device
        Unreadable,    // the system refuses to open it
        Shrunk         // it holds fewer bytes than were counted for it
    };

    // What the path names now, from its status alone; it is not opened.
    static Status probe(const QString &path, qint64 *size = nullptr);

    // Opens the file for reading if it is (still) a regular file. With a
    // `countedSize` of 0 or more the file must hold at least that many bytes
    // and size() is that count; with -1 size() is what the file holds now.
    Status open(const QString &path, qint64 countedSize = -1);
    // The bytes themselves, with the name they go by (path() gives it back).
    void openBytes(const QString &name, const QByteArray &bytes);
    void close();

    bool isOpen() const { return file.isOpen() || memory.isOpen(); }
    QString path() const { return filePath; }
    qint64 size() const { return length; }   ///< bytes to send
    QIODevice *device() { return memory.isOpen() ? static_cast<QIODevice *>(&memory) : &file; }

private:
    QFile file;
    QBuffer memory;
    QString filePath;
    qint64 length = 0;
};

#endif
