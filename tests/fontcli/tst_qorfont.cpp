// qorfont as a user runs it: each command's exit status and message, and the
// files it writes read back with the program's own reader.
#include "fontsheet.h"
#include "mcmfontfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Exit codes compared with run()'s result: 0 when the command did its work, 1 when it refused a
// file to read or write, 2 when the command line itself is wrong.
enum ExitStatus { Done = 0, Refused = 1, BadArguments = 2 };

// The macro is pasted by literal concatenation, so QOR_BUNDLED_FONTS must expand to a string
// literal naming the bundled fonts folder.
const QString defaultFont = QStringLiteral(QOR_BUNDLED_FONTS "/qor_osd.mcm");

} // namespace

// Every slot runs the built program through run(). initTestCase() must come first because it sets
// program and writes bad.mcm and odd.png, which the rows name relative to the work folder.
class TestQorfont : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void command_data();
    void command();
    void toPngThenFromPng_givesTheFontBack();
    void writeRefused_targetKept_data();
    void writeRefused_targetKept();

private:
    // fileSizeLimit > 0: the program may write files of at most that many bytes,
    // as on a nearly full disk (a longer write fails with EFBIG, not a signal).
    int run(const QStringList &arguments, QByteArray *out, QByteArray *err, rlim_t fileSizeLimit = 0,
            const QString &folder = QString());

    // The default working folder for every run, shared by all rows. Files written by earlier rows
    // stay there until the test object is destroyed.
    QTemporaryDir work;
    QString program;
};

void TestQorfont::initTestCase()
{
    QVERIFY(work.isValid());
    program = qEnvironmentVariable("QOR_BIN_DIR") + QStringLiteral("/qorfont");
    // Stops the whole test early when QOR_BIN_DIR is unset or does not lead to an executable
    // qorfont.
    QVERIFY2(QFileInfo(program).isExecutable(), "QOR_BIN_DIR names the build's bin folder");

    QFile bad(work.filePath(QStringLiteral("bad.mcm")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("MAX7456\r\n01010101\r\n0101010\r\n");
    bad.close();
    // 200 x 300 differs from the 192 x 288 sheet size, so from-png must refuse it.
    QImage odd(200, 300, QImage::Format_RGB32);
    odd.fill(Qt::white);
    QVERIFY(odd.save(work.filePath(QStringLiteral("odd.png"))));
}

// Returns the exit code, or -1 when the program runs past 60 s or ends abnormally, for example by
// a signal. out and err are filled only when it finished in time.
int TestQorfont::run(const QStringList &arguments, QByteArray *out, QByteArray *err, rlim_t fileSizeLimit,
                     const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder.isEmpty() ? work.path() : folder);
    if (fileSizeLimit > 0) {
        // Runs in the child before the program starts. With SIGXFSZ ignored, a write past the
        // limit fails with EFBIG instead of killing the process, so the program can report it and
        // exit with Refused.
        process.setChildProcessModifier([fileSizeLimit] {
            std::signal(SIGXFSZ, SIG_IGN);
            // The soft and hard limits are equal, so the child cannot raise its own limit.
            const struct rlimit limit = {fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return -1;
    *out = process.readAllStandardOutput();
    *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TestQorfont::command_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Matched as a substring, so a row may give only the distinctive part of the message.
    QTest::addColumn<QString>("output");  ///< expected in stdout (status 0) or stderr
    // Checked relative to the work folder.
    QTest::addColumn<QString>("written");  ///< a file that must exist afterwards, or empty

    QTest::newRow("help") << QStringList{"--help"} << int(Done) << "qorfont check FILE.mcm" << QString();
    QTest::newRow("help after a command") << QStringList{"check", "--help"} << int(Done) << "qorfont check FILE.mcm"
                                          << QString();
    // Includes the newline, so the version must end the line it is printed on.
    QTest::newRow("version") << QStringList{"--version"} << int(Done) << "qorfont " QOR_VERSION "\n" << QString();
    // After "--" a name that looks like an option is a file name.
    QTest::newRow("checkAfterDoubleDash") << QStringList{"check", "--", "--help"} << int(Refused)
                                          << "qorfont: --help: not a regular file" << QString();
    QTest::newRow("unknownOption") << QStringList{"check", "--bogus", defaultFont} << int(BadArguments)
                                   << "qorfont: unknown option --bogus" << QString();
    // The bundled font must parse to 256 characters.
    QTest::newRow("checkGood") << QStringList{"check", defaultFont} << int(Done) << "a font of 256 characters"
                               << QString();
    QTest::newRow("checkBadLine") << QStringList{"check", "bad.mcm"} << int(Refused)
                                  << "qorfont: bad.mcm, line 3: the line is not eight binary digits" << QString();
    QTest::newRow("checkMissing") << QStringList{"check", "none.mcm"} << int(Refused)
                                  << "qorfont: none.mcm: not a regular file" << QString();
    // A folder is refused like a missing file; only the shared wording is checked.
    QTest::newRow("checkFolder") << QStringList{"check", "."} << int(Refused) << "not a regular file" << QString();
    // Only checks that big.png exists; the round-trip test checks a sheet's size.
    QTest::newRow("toPngScaled") << QStringList{"to-png", defaultFont, "big.png", "--scale", "3"} << int(Done)
                                 << QString() << "big.png";
    QTest::newRow("toPngRefusedFont") << QStringList{"to-png", "bad.mcm", "never.png"} << int(Refused)
                                      << "bad.mcm, line 3" << QString();
    QTest::newRow("fromPngWrongSize") << QStringList{"from-png", "odd.png", "never.mcm"} << int(Refused)
                                      << "odd.png: the picture is 200 x 300 pixels; a font sheet is 192 x 288"
                                      << QString();
    // The missing folder makes the write fail; the substring fits whether the message gives the
    // full path or the name alone.
    QTest::newRow("toPngUnwritable") << QStringList{"to-png", defaultFont, "no/such/folder/x.png"} << int(Refused)
                                     << "x.png: cannot be written" << QString();
    QTest::newRow("noCommand") << QStringList() << int(BadArguments) << "usage: qorfont" << QString();
    QTest::newRow("unknownCommand") << QStringList{"show", defaultFont} << int(BadArguments) << "unknown command"
                                    << QString();
    QTest::newRow("checkTwoFiles") << QStringList{"check", defaultFont, defaultFont} << int(BadArguments)
                                   << "check takes one file" << QString();
    // 0 and 9 sit just outside the accepted range 1..8, on each side.
    QTest::newRow("scaleZero") << QStringList{"to-png", defaultFont, "a.png", "--scale", "0"} << int(BadArguments)
                               << "--scale takes a whole number from 1 to 8" << QString();
    QTest::newRow("scaleNine") << QStringList{"to-png", defaultFont, "a.png", "--scale", "9"} << int(BadArguments)
                               << "--scale takes a whole number from 1 to 8" << QString();
    QTest::newRow("scaleMissingNumber") << QStringList{"to-png", defaultFont, "a.png", "--scale"}
                                        << int(BadArguments) << "--scale takes" << QString();
    QTest::newRow("scaleWithFromPng") << QStringList{"from-png", "a.png", "b.mcm", "--scale", "2"}
                                      << int(BadArguments) << "--scale goes with to-png only" << QString();
}

// The expected text is searched in stdout for a Done row and in stderr otherwise.
void TestQorfont::command()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, written);

    QByteArray out, err;
    QCOMPARE(run(arguments, &out, &err), status);
    const QByteArray &shown = status == Done ? out : err;
    QVERIFY2(shown.contains(output.toUtf8()), shown.constData());
    // A failing command must print nothing to stdout.
    if (status != Done)
        QVERIFY2(out.isEmpty(), out.constData());
    if (!written.isEmpty())
        QVERIFY(QFileInfo(work.filePath(written)).isFile());
    // Checked after every row: a refused command must leave no file, not even a partial one, at
    // the never.* targets.
    QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("never.png"))));
    QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("never.mcm"))));
}

// Scale 2 doubles the 192 x 288 sheet to 384 x 576. The byte comparison means from-png must
// rebuild the bundled file exactly, line endings included.
void TestQorfont::toPngThenFromPng_givesTheFontBack()
{
    QByteArray out, err;
    QCOMPARE(run({"to-png", defaultFont, "sheet.png", "--scale", "2"}, &out, &err), int(Done));
    QCOMPARE(QImage(work.filePath(QStringLiteral("sheet.png"))).size(), QSize(384, 576));
    QCOMPARE(run({"from-png", "sheet.png", "back.mcm"}, &out, &err), int(Done));
    QFile original(defaultFont);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QFile back(work.filePath(QStringLiteral("back.mcm")));
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), original.readAll());
}

// Every row makes a write fail and then requires the target at "out" to be left exactly as it was.
void TestQorfont::writeRefused_targetKept_data()
{
    QTest::addColumn<QString>("command");  ///< to-png from the bundled font, or from-png from sheet.png
    // What "out" is: "earlier file", "fifo", "device", "input", "link to input", "hard link to input".
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("fileSizeLimit");  ///< bytes; 0: none
    QTest::addColumn<QString>("message");

    // The sheet at scale 4 is about 13 KB, the MCM text 160 KB.
    QTest::newRow("picture on a nearly full disk") << "to-png" << "earlier file" << 4096 << "out: cannot be written";
    // from-png reads the scale-1 sheet.png made in the row's own folder, and the MCM text it would
    // write is larger than the 4096-byte limit.
    QTest::newRow("font on a nearly full disk") << "from-png" << "earlier file" << 4096 << "out: cannot be written";
    const QString notRegular = QStringLiteral("out: not a regular file; only a new or a regular file is written");
    QTest::newRow("picture to a FIFO") << "to-png" << "fifo" << 0 << notRegular;
    QTest::newRow("font to a FIFO") << "from-png" << "fifo" << 0 << notRegular;
    QTest::newRow("picture to a device") << "to-png" << "device" << 0 << notRegular;
    // The program must know the input whether it is named directly, through a symbolic link or
    // through a hard link.
    const QString isInput = QStringLiteral("out: the file being read; write to another file");
    QTest::newRow("font over its own picture") << "from-png" << "input" << 0 << isInput;
    QTest::newRow("font over a link to its picture") << "from-png" << "link to input" << 0 << isInput;
    QTest::newRow("font over a hard link to its picture") << "from-png" << "hard link to input" << 0 << isInput;
}

void TestQorfont::writeRefused_targetKept()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(int, fileSizeLimit);
    QFETCH(QString, message);

    // A folder per row under work, so the entry lists below hold only this row's files.
    QTemporaryDir folder(work.filePath(QStringLiteral("refused-XXXXXX")));
    QVERIFY(folder.isValid());
    const QString sheet = folder.filePath(QStringLiteral("sheet.png"));
    OsdFont font;
    FontFileError error;
    // The input sheet is made with the program's own reader and writer at scale 1, not through the
    // command line.
    QVERIFY(McmFontFile::read(defaultFont, &font, &error));
    QVERIFY(FontSheet::write(sheet, font, 1, &error));
    const QString out = folder.filePath(QStringLiteral("out"));
    const QByteArray outName = QFile::encodeName(out);
    if (target == QLatin1String("earlier file")) {
        QFile earlier(out);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier file that must stay");
    } else if (target == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(outName.constData(), 0600), 0);
    } else if (target == QLatin1String("device")) {
        // A node of /dev/null's kind, in the test's own folder.
        if (::mknod(outName.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("making a device node needs root");
    } else if (target == QLatin1String("input")) {
        // The sheet itself becomes the target, so input below is out too.
        QVERIFY(QFile::rename(sheet, out));
    } else if (target == QLatin1String("link to input")) {
        QVERIFY(QFile::link(sheet, out));
    } else {
        // A hard link shares the sheet's inode; the st_ino check later confirms it was not
        // replaced.
        QCOMPARE(::link(QFile::encodeName(sheet).constData(), outName.constData()), 0);
    }
    // to-png always reads the bundled font; from-png reads out itself in the "input" row and
    // sheet.png in every other row.
    const QString input = command == QLatin1String("to-png") ? defaultFont
                          : target == QLatin1String("input") ? out
                                                              : sheet;
    // lstat() describes a symbolic link itself, so replacing the link with a regular file would
    // change st_mode.
    struct stat before = {};
    QCOMPARE(::lstat(outName.constData(), &before), 0);
    QFile outFile(out);
    // Content is read only from regular files; the FIFO and device targets are compared by kind
    // and inode alone.
    const QByteArray contentBefore =
        S_ISREG(before.st_mode) && outFile.open(QIODevice::ReadOnly) ? outFile.readAll() : QByteArray();
    outFile.close();
    // Hidden and system entries count too, so a leftover temporary file beside out makes the lists
    // differ.
    const QStringList filesBefore = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);

    QByteArray stdOut, stdErr;
    // Scale 4 makes the roughly 13 KB sheet, larger than the 4096-byte limit in the full-disk row.
    const QStringList scale = command == QLatin1String("to-png") ? QStringList{"--scale", "4"} : QStringList();
    QCOMPARE(run(QStringList{command, input, out} + scale, &stdOut, &stdErr, rlim_t(fileSizeLimit), folder.path()),
             int(Refused));
    QVERIFY2(stdErr.contains(message.toUtf8()), stdErr.constData());

    // The target is what it was: the same kind of file with the same content, and nothing left beside it.
    struct stat after = {};
    QCOMPARE(::lstat(outName.constData(), &after), 0);
    // Same mode and inode: the target was neither changed to another kind nor swapped for a new
    // file, for example by a rename over it.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    if (S_ISREG(after.st_mode)) {
        QVERIFY(outFile.open(QIODevice::ReadOnly));
        QCOMPARE(outFile.readAll(), contentBefore);
    }
    // Nothing new is left in the folder, such as a half-written temporary file.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), filesBefore);
}

QTEST_GUILESS_MAIN(TestQorfont)
#include "tst_qorfont.moc"
