#ifndef SAFESAVEFILE_H
#define SAFESAVEFILE_H

#include <QFile>
#include <QIODevice>
#include <QString>

// Writes a file so that it is there whole or not at all. What is written goes
// to a new file beside the target; commit() gives it the target's name only
// after every write, the flush, the sync and the close succeeded, so a full
// disk or a size limit never leaves a cut-short file under the target's name
// and an earlier file of that name stays as it was.
//
// Unlike QSaveFile (Qt 6.4), a failure of the last flush is not ignored, and
// only a new or a regular file is written: a device, FIFO or folder of the
// target's name is refused instead of being replaced by a regular file, and so
// is the file being read (setSource()), the same file under any name.
class SafeSaveFile : public QIODevice
{
public:
    enum class Failure {
        None,
        NotRegular,    ///< the target exists and is not a regular file (a device, FIFO, folder, dangling link)
        SameAsSource,  ///< the target is the file being read
        // The system's reason is in errorString() for these:
        CannotCreate,  ///< no new file can be made beside the target
        WriteFailed,   ///< a write, the flush, the sync or the close failed
        CommitFailed,  ///< the finished file could not take the target's name
    };

    explicit SafeSaveFile(const QString &target, QObject *parent = nullptr);
    ~SafeSaveFile() override;  ///< an uncommitted file is removed; the target stays as it was

    // The file the content is read from; the target must not be that file.
    void setSource(const QString &path);

    // WriteOnly is the only mode. False with failure() when the target is
    // refused or no new file can be made beside it.
    bool open(OpenMode mode) override;
    // Flushes, syncs, closes and renames onto the target. False when any of it,
    // or any write before, failed: the new file is removed then.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();

    Failure failure() const { return failed; }
    QString target() const { return targetPath; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool fail(Failure failure, const QString &reason);
    void discard();

    QString targetPath;  ///< as given
    QString finalPath;   ///< the target with links resolved: a link stays a link to the new file
    QString sourcePath;
    QFile temporary;
    Failure failed = Failure::None;
};

#endif
