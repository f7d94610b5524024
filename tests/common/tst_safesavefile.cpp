// Files written whole or not at all: what a full disk, a device, a FIFO or the
// file being read do to a write, and what is left on disk afterwards.
#include "filesizelimit.h"
#include "safesavefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests a save that touches the target only on commit. One case checks that a committed write
// replaced the target whole, kept its permission bits and wrote through a symbolic link rather
// than replacing it. The other cases check that a refused target, a write stopped by a file-size
// limit, an object dropped without commit, or a cancel leaves the earlier bytes and the folder
// listing exactly as they were. init gives each test function a fresh temporary folder, so
// listings compare against known entries. The helpers read and write files directly, and `earlier`
// is what every untouched target must still hold.
const QByteArray earlier("an earlier file that must stay\n");

// A file that cannot be opened yields a marker that matches no expected content, so the comparison
// fails and shows why.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// True only when the open succeeds and every byte was accepted; a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes as an encoder does: many small pieces, the return values unchecked.
void writeInPieces(QIODevice *device, const QByteArray &content)
{
    // For 100000 bytes this makes 100 calls; for 4097 it makes five, the last of 97 bytes. Because
    // the results are ignored, any write failure must surface at commit.
    for (qsizetype at = 0; at < content.size(); at += 1000)
        device->write(content.mid(at, 1000));
}

} // namespace

// Registers the enum so QTest can store it in a data column and QFETCH can read it back.
Q_DECLARE_METATYPE(SafeSaveFile::Failure)

class TestSafeSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void written_replacesWholeKeepingPermissions_data();
    void written_replacesWholeKeepingPermissions();
    void refused_targetUntouched_data();
    void refused_targetUntouched();
    void fileSizeLimit_failsAndKeepsEarlierFile_data();
    void fileSizeLimit_failsAndKeepsEarlierFile();
    void notCommitted_leavesNothing();

private:
    // Hidden and system entries are listed too, so a leftover temporary file shows up even if its
    // name starts with a dot; "." and ".." are included.
    QStringList entries() const
    {
        return QDir(folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    }

    // Replaced in init before every test function; the previous QTemporaryDir is destroyed then,
    // which removes its folder.
    std::unique_ptr<QTemporaryDir> folder;
};

void TestSafeSaveFile::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestSafeSaveFile::written_replacesWholeKeepingPermissions_data()
{
    QTest::addColumn<QString>("existing");  ///< "none", "file", "link"
    QTest::newRow("new file") << "none";
    QTest::newRow("regular file replaced") << "file";
    QTest::newRow("link: its file replaced, the link kept") << "link";
}

void TestSafeSaveFile::written_replacesWholeKeepingPermissions()
{
    QFETCH(QString, existing);
    const QString target = folder->filePath(QStringLiteral("out"));
    const QString linked = folder->filePath(QStringLiteral("linked"));
    // `file` is the file whose bytes and mode are checked: the link's target in the "link" row,
    // otherwise "out" itself.
    const QString file = existing == QLatin1String("link") ? linked : target;
    if (existing != QLatin1String("none")) {
        QVERIFY(writeFile(file, earlier));
        // Owner read and write plus group read give mode 0640, the value checked after the save.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    }
    // "out" becomes a symbolic link to "linked", so the save is asked to write through a link.
    if (existing == QLatin1String("link"))
        QVERIFY(QFile::link(linked, target));

    const QByteArray content(100000, 'x');
    SafeSaveFile save(target);
    QVERIFY(save.open(QIODevice::WriteOnly));
    writeInPieces(&save, content);
    QVERIFY2(save.commit(), qPrintable(save.errorString()));

    QCOMPARE(contentOf(target), content);
    // In the "link" row, "out" must still be a link afterwards, and its content (read through the
    // link) is the new bytes.
    QCOMPARE(QFileInfo(target).isSymLink(), existing == QLatin1String("link"));
    struct stat written = {};
    // ::stat follows links, so these are the mode bits of the real file even when "out" is a link.
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &written), 0);
    if (existing != QLatin1String("none"))
        QCOMPARE(written.st_mode & 0777, mode_t(0640));
    // entryList sorts by name, so "linked" goes at index 2, before "out".
    QStringList expected{QStringLiteral("."), QStringLiteral(".."), QStringLiteral("out")};
    if (existing == QLatin1String("link"))
        expected.insert(2, QStringLiteral("linked"));
    QCOMPARE(entries(), expected);
}

void TestSafeSaveFile::refused_targetUntouched_data()
{
    QTest::addColumn<QString>("target");  ///< what "out" is
    QTest::addColumn<SafeSaveFile::Failure>("failure");
    QTest::newRow("FIFO") << "fifo" << SafeSaveFile::Failure::NotRegular;
    QTest::newRow("device") << "device" << SafeSaveFile::Failure::NotRegular;
    QTest::newRow("folder") << "folder" << SafeSaveFile::Failure::NotRegular;
    QTest::newRow("link to nothing") << "dangling link" << SafeSaveFile::Failure::NotRegular;
    QTest::newRow("the file being read") << "source" << SafeSaveFile::Failure::SameAsSource;
    QTest::newRow("a link to the file being read") << "link to source" << SafeSaveFile::Failure::SameAsSource;
    QTest::newRow("a hard link to the file being read") << "hard link to source" << SafeSaveFile::Failure::SameAsSource;
    QTest::newRow("in a missing folder") << "missing folder" << SafeSaveFile::Failure::CannotCreate;
}

void TestSafeSaveFile::refused_targetUntouched()
{
    QFETCH(QString, target);
    QFETCH(SafeSaveFile::Failure, failure);
    const QString source = folder->filePath(QStringLiteral("source"));
    QVERIFY(writeFile(source, earlier));
    QString out = folder->filePath(QStringLiteral("out"));
    const QByteArray outName = QFile::encodeName(out);
    if (target == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(outName.constData(), 0600), 0);
    } else if (target == QLatin1String("device")) {
        // /dev/full itself: a refusal never reaches it.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), out));
    } else if (target == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(out));
    } else if (target == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(folder->filePath(QStringLiteral("nothing")), out));
    } else if (target == QLatin1String("source")) {
        // Here the target is the very path being read.
        out = source;
    } else if (target == QLatin1String("link to source")) {
        QVERIFY(QFile::link(source, out));
    } else if (target == QLatin1String("hard link to source")) {
        // A hard link has a different path but the same file; the test still expects SameAsSource.
        QCOMPARE(::link(QFile::encodeName(source).constData(), outName.constData()), 0);
    } else {
        // The parent folder does not exist, so nothing can be created there.
        out = folder->filePath(QStringLiteral("missing/out"));
    }
    // Taken after the target is set up, so any entry the save adds or removes shows up in the
    // comparison.
    const QStringList before = entries();

    SafeSaveFile save(out);
    // Given before open, so open can refuse a target that is the source.
    save.setSource(source);
    QVERIFY(!save.open(QIODevice::WriteOnly));
    QCOMPARE(save.failure(), failure);
    // After a refused open, a write must fail with -1 and commit must also fail.
    QCOMPARE(save.write("x"), qint64(-1));
    QVERIFY(!save.commit());

    QCOMPARE(entries(), before);
    QCOMPARE(contentOf(source), earlier);
    struct stat full = {};
    // /dev/full is checked directly: it must still be a character device after the refusal.
    QCOMPARE(::stat("/dev/full", &full), 0);
    QVERIFY(S_ISCHR(full.st_mode));
}

void TestSafeSaveFile::fileSizeLimit_failsAndKeepsEarlierFile_data()
{
    QTest::addColumn<int>("limit");  ///< bytes the process may write to a file
    QTest::addColumn<int>("size");   ///< bytes written
    // Past the limit a write fails with EFBIG, as on a full disk with ENOSPC.
    QTest::newRow("cut short in the middle") << 4096 << 20000;
    // 4097 bytes is one byte over a 4096-byte limit: writeInPieces makes five calls and only the
    // last crosses it.
    QTest::newRow("one byte past the limit") << 4096 << 4097;
}

void TestSafeSaveFile::fileSizeLimit_failsAndKeepsEarlierFile()
{
    QFETCH(int, limit);
    QFETCH(int, size);
    const QString target = folder->filePath(QStringLiteral("out"));
    QVERIFY(writeFile(target, earlier));
    const QStringList before = entries();

    FileSizeLimit fullDisk(limit);
    QVERIFY(fullDisk.isSet());

    SafeSaveFile save(target);
    QVERIFY(save.open(QIODevice::WriteOnly));
    writeInPieces(&save, QByteArray(size, 'x'));
    // Kept in a variable so the limit can be released before any check that could return early;
    // only the save and commit run under it.
    const bool committed = save.commit();
    fullDisk.release();

    QVERIFY(!committed);
    QCOMPARE(save.failure(), SafeSaveFile::Failure::WriteFailed);
    // With EFBIG the system message is typically "File too large", hence the word looked for.
    QVERIFY2(save.errorString().contains(QLatin1String("large")), qPrintable(save.errorString()));
    QCOMPARE(contentOf(target), earlier);
    QCOMPARE(entries(), before);
}

void TestSafeSaveFile::notCommitted_leavesNothing()
{
    const QString target = folder->filePath(QStringLiteral("out"));
    QVERIFY(writeFile(target, earlier));
    {
        // Destroyed at the end of this block without commit or cancel.
        SafeSaveFile dropped(target);
        QVERIFY(dropped.open(QIODevice::WriteOnly));
        dropped.write("new");
    }
    SafeSaveFile cancelled(target);
    QVERIFY(cancelled.open(QIODevice::WriteOnly));
    cancelled.write("new");
    cancelled.cancel();
    QCOMPARE(contentOf(target), earlier);
    // Only "out" remains: neither the dropped save nor the cancelled one left a temporary file
    // behind.
    QCOMPARE(entries(), (QStringList{QStringLiteral("."), QStringLiteral(".."), QStringLiteral("out")}));
}

QTEST_GUILESS_MAIN(TestSafeSaveFile)
#include "tst_safesavefile.moc"
