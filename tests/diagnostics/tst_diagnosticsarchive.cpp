// The diagnostics archive: what the bundle collects within its bound, the
// archive read back file by file through libarchive, targets it refuses and
// the files it never leaves half-written, and the collectors of plain facts.
#include "archivecontents.h"
#include "diagnosticsarchive.h"
#include "diagnosticsbundle.h"
#include "portfolder.h"
#include "portinventory.h"
#include "settingscopy.h"
#include "systemreport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using Failure = DiagnosticsArchive::Failure;

// Tests the diagnostics export. DiagnosticsBundle collects named parts from producer callbacks,
// tells each producer how many bytes are still free, and cuts any part that would exceed the
// archive bound. DiagnosticsArchive writes the included parts as tar.gz or zip, chosen by suffix,
// under one folder. It refuses targets that are not regular files, and on failure it leaves any
// earlier file as it was and no temporary file behind. ArchiveContents reads an archive back
// through libarchive so each file is compared byte for byte. The last tests check the plain
// collectors: a system report, a bounded copy of the settings file and a CSV of published ports.
Q_DECLARE_METATYPE(Failure)

namespace {

const QDateTime when(QDate(2024, 5, 1), QTime(10, 32));
// Every entry read back must sit under this prefix, which the archive is expected to form from
// `when`; the trailing slash is part of each entry's path.
const QString folder = QStringLiteral("overlaydesk-diagnostics-2024-05-01-1032/");

// The fixed seed gives the same bytes every run, and random bytes barely compress, so an archive
// of them is about as large as its content.
QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// Three small parts whose producers ignore the free budget; their content is short enough never to
// be cut.
DiagnosticsBundle threeParts()
{
    DiagnosticsBundle bundle;
    bundle.add(QStringLiteral("Versions"), QStringLiteral("versions.txt"),
               [](qint64) { return QByteArray("program: overlaydesk 1.0.0\n"); });
    bundle.add(QStringLiteral("Ports"), QStringLiteral("ports.csv"),
               [](qint64) { return QByteArray("port,device\nCOM3,/dev/ttyUSB0\n"); });
    bundle.add(QStringLiteral("Settings"), QStringLiteral("sys.ini"),
               [](qint64) { return QByteArray("[System]\nlang=1\nPort=COM3\n"); });
    return bundle;
}

// Unlike the listing in the other tests, "." and ".." are left out, so an empty folder gives an
// empty list.
QStringList entriesOf(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestDiagnosticsArchive : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void bundle_refusesNamesThatAreNotPlain();
    void chosenName_getsArchiveSuffix_data();
    void chosenName_getsArchiveSuffix();
    void archive_readsBackEveryIncludedFile_data();
    void archive_readsBackEveryIncludedFile();
    void oversizedPart_cutWithNote_archiveWithinBound();
    void producer_isToldWhatIsFree();
    void target_refused_data();
    void target_refused();
    void failedWrite_leavesExistingFileAndNoTemporary();
    void existingFile_replacedWhenComplete();

    void systemReport_namesVersions();
    void settingsCopy_data();
    void settingsCopy();
    void portInventory_rowPerPort();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void TestDiagnosticsArchive::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestDiagnosticsArchive::bundle_refusesNamesThatAreNotPlain()
{
    DiagnosticsBundle bundle;
    const auto text = [](qint64) { return QByteArray("x"); };
    QVERIFY(bundle.add(QStringLiteral("Link"), QStringLiteral("link-record_1.csv"), text));
    // Each is refused: empty, a parent or sub path, a dot file, a space, the upper-case spelling
    // of the name already added, non-ASCII, an absolute path and a backslash.
    for (const char *name : {"", "../sys.ini", "a/b.txt", ".hidden", "spaced name.txt", "LINK-RECORD_1.CSV",
                             "端口.csv", "/etc/passwd", "a\\b"})
        QVERIFY2(!bundle.add(QStringLiteral("Bad"), QString::fromUtf8(name), text), name);
    // A 65-character name is too long.
    QVERIFY(!bundle.add(QStringLiteral("Long"), QString(65, QLatin1Char('a')), text));
    // A part without a producer is refused even though its name is plain.
    QVERIFY(!bundle.add(QStringLiteral("No producer"), QStringLiteral("empty.txt"), {}));
    // Only the first, valid add counted.
    QCOMPARE(bundle.partCount(), qsizetype(1));
}

void TestDiagnosticsArchive::chosenName_getsArchiveSuffix_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("zip");

    // No suffix gets ".tar.gz", ".tar" gains ".gz", ".TGZ" and ".Zip" are kept whatever their
    // case, and any other suffix gets ".tar.gz" after it.
    QTest::newRow("no suffix") << "/tmp/support" << "/tmp/support.tar.gz" << false;
    QTest::newRow("tar only") << "/tmp/support.tar" << "/tmp/support.tar.gz" << false;
    QTest::newRow("tgz") << "/tmp/support.TGZ" << "/tmp/support.TGZ" << false;
    QTest::newRow("zip") << "/tmp/support.Zip" << "/tmp/support.Zip" << true;
    QTest::newRow("other suffix") << "/tmp/support.txt" << "/tmp/support.txt.tar.gz" << false;
}

void TestDiagnosticsArchive::chosenName_getsArchiveSuffix()
{
    QFETCH(QString, chosen);
    QFETCH(QString, path);
    QFETCH(bool, zip);

    QCOMPARE(DiagnosticsArchive::withArchiveSuffix(chosen), path);
    QCOMPARE(DiagnosticsArchive::formatFor(path) == DiagnosticsArchive::Format::Zip, zip);
}

void TestDiagnosticsArchive::archive_readsBackEveryIncludedFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("tar.gz") << QStringLiteral("diagnostics.tar.gz");
    QTest::newRow("zip") << QStringLiteral("diagnostics.ZIP");
}

void TestDiagnosticsArchive::archive_readsBackEveryIncludedFile()
{
    QFETCH(QString, fileName);
    std::vector<DiagnosticsPart> parts = threeParts().collect();
    QCOMPARE(parts.size(), size_t(3));
    // Unticking the second part means ports.csv must not appear in the archive.
    parts[1].included = false;

    const QString path = dir->filePath(fileName);
    const DiagnosticsArchive::Result result = DiagnosticsArchive::write(path, parts, when);
    QVERIFY2(result.ok(), qPrintable(result.message));
    // The size reported in the result must match the file on disk.
    QCOMPARE(result.bytes, QFileInfo(path).size());

    const ArchiveContents contents = ArchiveContents::read(path);
    QVERIFY2(contents.error.isEmpty(), qPrintable(contents.error));
    QCOMPARE(contents.files.keys(), QStringList({folder + "sys.ini", folder + "versions.txt"}));
    QCOMPARE(contents.files.value(folder + "versions.txt"), parts[0].content);
    QCOMPARE(contents.files.value(folder + "sys.ini"), parts[2].content);
    // The folder holds only the archive, so no temporary file is left.
    QCOMPARE(entriesOf(dir->path()), QStringList(fileName));

    // The format follows the name, whatever libarchive would guess.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first two bytes must be the zip signature for ".ZIP" and the gzip signature otherwise.
    QCOMPARE(file.read(2), fileName.endsWith(QLatin1String(".ZIP")) ? QByteArray("PK") : QByteArray("\x1F\x8B"));
}

void TestDiagnosticsArchive::oversizedPart_cutWithNote_archiveWithinBound()
{
    // Noise does not compress: the archive is as large as its content.
    const QByteArray huge = noise(6 * 1024 * 1024);
    DiagnosticsBundle bundle;
    // This producer ignores what it is told is free and returns all 6 MiB, so the bundle itself
    // must cut it.
    bundle.add(QStringLiteral("Huge"), QStringLiteral("huge.bin"), [&huge](qint64) { return huge; });
    bundle.add(QStringLiteral("After"), QStringLiteral("after.txt"), [](qint64) { return QByteArray("late\n"); });
    const std::vector<DiagnosticsPart> parts = bundle.collect();

    // The part is marked as cut, producedBytes keeps the full 6 MiB size, and the note at the end
    // of its content names the bound.
    QVERIFY(parts[0].cut);
    QCOMPARE(parts[0].producedBytes, huge.size());
    QVERIFY(parts[0].content.endsWith(QByteArray("bytes; a diagnostics archive holds at most ")
                                      + QByteArray::number(DiagnosticsBundle::MaxArchiveBytes) + " bytes]\n"));
    // The cut fell at a line end, and what that left is enough for the next part.
    QVERIFY(!parts[1].cut);
    QCOMPARE(parts[1].content, QByteArray("late\n"));

    for (const char *name : {"big.tar.gz", "big.zip"}) {
        const QString path = dir->filePath(QLatin1String(name));
        const DiagnosticsArchive::Result result = DiagnosticsArchive::write(path, parts, when);
        QVERIFY2(result.ok(), qPrintable(result.message));
        // Between 90% and 100% of the bound: the cut takes only what is needed to fit.
        QVERIFY(QFileInfo(path).size() <= DiagnosticsBundle::MaxArchiveBytes);
        QVERIFY(QFileInfo(path).size() > DiagnosticsBundle::MaxArchiveBytes * 9 / 10);
        const ArchiveContents contents = ArchiveContents::read(path);
        QVERIFY2(contents.error.isEmpty(), qPrintable(contents.error));
        const QByteArray kept = contents.files.value(folder + "huge.bin");
        QCOMPARE(kept, parts[0].content);
        // What comes before the cut marker must be an unchanged prefix of the original bytes.
        QVERIFY(huge.startsWith(kept.left(kept.indexOf("\n[cut here"))));
    }
}

void TestDiagnosticsArchive::producer_isToldWhatIsFree()
{
    qint64 told = -1;
    DiagnosticsBundle bundle;
    bundle.add(QStringLiteral("First"), QStringLiteral("first.txt"), [](qint64) { return QByteArray(1000, 'a'); });
    bundle.add(QStringLiteral("Record"), QStringLiteral("record.csv"), [&told](qint64 free) {
        told = free;
        // Sizes itself from `free`, so it should not be cut.
        return QByteArray(free, 'r');  // shortens itself to exactly what is free
    });
    const std::vector<DiagnosticsPart> parts = bundle.collect();
    // With two parts, the second is told the budget for two parts less the 1000 bytes the first
    // took.
    QCOMPARE(told, DiagnosticsBundle::contentBudget(2) - 1000);
    QVERIFY(!parts[1].cut);
    QCOMPARE(parts[1].content.size(), told);
}

void TestDiagnosticsArchive::target_refused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Failure>("failure");

    QTest::newRow("folder") << "folder" << Failure::NotRegularFile;
    QTest::newRow("FIFO") << "fifo" << Failure::NotRegularFile;
    QTest::newRow("dangling link") << "dangling" << Failure::NotRegularFile;
    QTest::newRow("missing folder") << "missing" << Failure::CannotWrite;
    // With every part unticked there is nothing to write.
    QTest::newRow("nothing ticked") << "none" << Failure::NoParts;
}

void TestDiagnosticsArchive::target_refused()
{
    QFETCH(QString, kind);
    QFETCH(Failure, failure);

    QString path = dir->filePath(QStringLiteral("target.tar.gz"));
    std::vector<DiagnosticsPart> parts = threeParts().collect();
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("target.tar.gz")));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(dir->filePath(QStringLiteral("gone")), path));
    else if (kind == QLatin1String("missing"))
        path = dir->filePath(QStringLiteral("no/such/folder/target.tar.gz"));
    else
        for (DiagnosticsPart &part : parts)
            part.included = false;
    const QStringList before = entriesOf(dir->path());

    // The FIFO is never opened (nobody reads it: an open would hang).
    QElapsedTimer timer;
    timer.start();
    const DiagnosticsArchive::Result result = DiagnosticsArchive::write(path, parts, when);
    // A write that blocked on opening the FIFO would take far longer than five seconds.
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(result.failure, failure);
    QVERIFY(!result.message.isEmpty());
    // Each failure except NoParts must name the target in its native spelling.
    if (failure != Failure::NoParts)
        QVERIFY2(result.message.contains(QDir::toNativeSeparators(path)), qPrintable(result.message));
    // A refusal creates and removes nothing.
    QCOMPARE(entriesOf(dir->path()), before);
}

void TestDiagnosticsArchive::failedWrite_leavesExistingFileAndNoTemporary()
{
    // Parts that were never bounded by a bundle: the archive itself stops at
    // the bound, and the file already there stays as it was.
    const QString path = dir->filePath(QStringLiteral("kept.zip"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older archive");
    old.close();

    // Built by hand, so nothing has cut it: 1024 bytes of noise over the bound must make the
    // archive itself fail with TooLarge.
    std::vector<DiagnosticsPart> parts(1);
    parts[0].fileName = QStringLiteral("noise.bin");
    parts[0].content = noise(DiagnosticsBundle::MaxArchiveBytes + 1024);
    const DiagnosticsArchive::Result result = DiagnosticsArchive::write(path, parts, when);
    QCOMPARE(result.failure, Failure::TooLarge);
    QVERIFY(!result.message.isEmpty());
    // Only the old archive remains, and its content is unchanged.
    QCOMPARE(entriesOf(dir->path()), QStringList(QStringLiteral("kept.zip")));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("an older archive"));
}

void TestDiagnosticsArchive::existingFile_replacedWhenComplete()
{
    const QString path = dir->filePath(QStringLiteral("again.tar.gz"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older archive");
    old.close();
    const DiagnosticsArchive::Result result = DiagnosticsArchive::write(path, threeParts().collect(), when);
    QVERIFY2(result.ok(), qPrintable(result.message));
    // All three parts from the bundle are included, so three files are read back.
    QCOMPARE(ArchiveContents::read(path).files.size(), 3);
    QCOMPARE(entriesOf(dir->path()), QStringList(QStringLiteral("again.tar.gz")));
}

void TestDiagnosticsArchive::systemReport_namesVersions()
{
    const QByteArray text = SystemReport::text(QStringLiteral("overlaydesk"));
    // QOR_VERSION is a string macro, joined to the literals around it at compile time.
    QVERIFY(text.contains("program: overlaydesk " QOR_VERSION "\n"));
    QVERIFY(text.contains("Qt running: " + QByteArray(qVersion()) + "\n"));
    QVERIFY(text.contains("system: " + QSysInfo::prettyProductName().toUtf8() + "\n"));
    QVERIFY(text.contains("kernel: " + QSysInfo::kernelType().toUtf8()));
    QCOMPARE(SystemReport::suiteVersion(), QStringLiteral(QOR_VERSION));
}

void TestDiagnosticsArchive::settingsCopy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("expectedStart");

    // The copy keeps the file's CRLF line ends exactly as on disk.
    QTest::newRow("as on disk") << "file" << QByteArray("[System]\r\nlang=1\r\n");
    QTest::newRow("missing") << "missing" << QByteArray("(there is no file ");
    QTest::newRow("FIFO, not waited on") << "fifo" << QByteArray("(");
    QTest::newRow("folder") << "folder" << QByteArray("(");
    // A file three times the bound must yield its first MaxBytes bytes unchanged.
    QTest::newRow("larger than the bound") << "large" << QByteArray(SettingsCopy::MaxBytes, 'x');
}

void TestDiagnosticsArchive::settingsCopy()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, expectedStart);

    const QString path = dir->filePath(QStringLiteral("sys.ini"));
    if (kind == QLatin1String("file") || kind == QLatin1String("large")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kind == QLatin1String("file") ? expectedStart : QByteArray(3 * SettingsCopy::MaxBytes, 'x'));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("sys.ini")));
    }
    const QByteArray copy = SettingsCopy::read(path);
    QVERIFY2(copy.startsWith(expectedStart), copy.left(200).constData());
    if (kind == QLatin1String("file"))
        QCOMPARE(copy, expectedStart);
    else if (kind == QLatin1String("large"))
        QCOMPARE(copy.mid(SettingsCopy::MaxBytes, 12), QByteArray("\n[cut here: "));
    else
        QVERIFY(copy.contains(QDir::toNativeSeparators(path).toUtf8()));
}

void TestDiagnosticsArchive::portInventory_rowPerPort()
{
    PortFolder ports;
    QVERIFY(ports.isValid());
    int master = -1;
    int slave = -1;
    char name[128] = {};
    struct termios raw = {};
    cfmakeraw(&raw);
    QCOMPARE(::openpty(&master, &slave, name, &raw, nullptr), 0);
    QVERIFY(ports.publish(QStringLiteral("COM7"), QString::fromLocal8Bit(name)));
    // COM7 points to a live pseudo-terminal slave, and COM12 to a path that does not exist.
    QVERIFY(ports.publish(QStringLiteral("COM12"), dir->filePath(QStringLiteral("unplugged"))));

    // Read before the pseudo-terminal is closed, so COM7's device still exists.
    const QByteArray csv = PortInventory::csv();
    ::close(slave);
    ::close(master);
    const QList<QByteArray> rows = csv.split('\n');
    QCOMPARE(rows.value(0), QByteArray("port,device,manufacturer,product,serial number,vendor id,product id,access"));
    // A pseudo-terminal has none of the device details, so those five fields are empty, and its
    // access is read/write.
    QVERIFY2(rows.value(1).startsWith("COM7," + QByteArray(name) + ",,,,,,read/write"), csv.constData());
    // Header, COM7 and the empty piece after the final newline: COM12, whose device is missing,
    // gets no row.
    QCOMPARE(rows.size(), 3);  // a link to nothing is no port
    QCOMPARE(rows.value(2), QByteArray());
}

QTEST_GUILESS_MAIN(TestDiagnosticsArchive)
#include "tst_diagnosticsarchive.moc"
