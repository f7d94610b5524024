/*
 * Checks how overlaydesk's startup pieces behave: the sys.ini settings read and written through
 * AppSettings, the single-instance lock and the notice shown on a second start, and the stored
 * font choice. init and cleanup remove sys.ini around every test function, so each data row starts
 * with no file, or with exactly the file or link the row makes. Writes are verified in up to three
 * ways: by AppSettings' own reads, by a separate QSettings as another program would read it, and
 * by raw bytes and the files left in the folder. The process tests start the built overlaydesk
 * from QOR_BIN_DIR and wait until the lock file names its process id before acting. The one
 * process kept across a test's steps lives in `first`, which cleanup kills.
 */
#include "appsettings.h"
#include "basicsettingpage.h"
#include "contentwidget.h"
#include "fifoguard.h"
#include "filesizelimit.h"
#include "fontdialog.h"
#include "languagetexts.h"
#include "mcmfontfile.h"
#include "showntext.h"
#include "programfiles.h"
#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// sys.ini may be left as a folder or a link by a case below.
void removeSettingsFile()
{
    // QFileInfo::isDir follows links, so a link to a folder counts as a folder. The isSymLink
    // check makes sure only the link itself is removed and never the target in a test's other
    // temporary folder. A missing file just makes QFile::remove return false, which is ignored.
    const QFileInfo info(AppSettings::filePath());
    if (info.isDir() && !info.isSymLink())
        QDir(info.filePath()).removeRecursively();
    else
        QFile::remove(info.filePath());
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    // The marker keeps an unreadable file from comparing equal to an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// What the settings' folder holds of sys.ini and of anything made beside it.
QStringList settingsLeftovers()
{
    const QFileInfo ini(AppSettings::filePath());
    // The pattern catches sys.ini and anything named after it, such as the lock file QSettings
    // writes beside it or a "sys.ini.too-large-" copy. Hidden and System are included so dot
    // files, FIFOs and broken links are listed too.
    return ini.dir().entryList({QStringLiteral("*sys.ini*")},
                               QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void language_fromSettingsFile_data();
    void language_fromSettingsFile();
    void settings_writesOneSystemGroup();
    void settings_missingPortIsEmpty();
    void settings_everyWriteReadBackAtOnce();
    void settings_writeKeepsWhatElseTheFileHolds_data();
    void settings_writeKeepsWhatElseTheFileHolds();
    void settings_fullDiskKeepsEarlierFile_data();
    void settings_fullDiskKeepsEarlierFile();
    void settings_unwritableFileStoresNothing_data();
    void settings_unwritableFileStoresNothing();
    void settings_unusableFileNeverWaitedOnDefaultsUsed_data();
    void settings_unusableFileNeverWaitedOnDefaultsUsed();
    void fontChoice_restoredFromAndStoredInSettingsFile_data();
    void fontChoice_restoredFromAndStoredInSettingsFile();
    void fontNotRemembered_markupNameShownAsText();

    void singleInstance_inProcess();
    void secondStartNotice_inTheSettingsLanguage_data();
    void secondStartNotice_inTheSettingsLanguage();
    void singleInstance_secondProgramRefusedWithZero();
    void singleInstance_lockOfKilledProgramIsTakenOver();

private:
    QString programPath() const;
    QString lockPath() const;
    void waitForLockOwner(qint64 pid);

    // Owned here and killed by cleanup. It is needed because a test may fail while the program is
    // still running.
    QProcess *first = nullptr;
};

void tst_Startup::init()
{
    // Removes any sys.ini left by an earlier run that stopped midway.
    removeSettingsFile();
}

void tst_Startup::cleanup()
{
    removeSettingsFile();
    if (first) {
        first->kill();
        first->waitForFinished(5000);
        delete first;
        first = nullptr;
    }
}

void tst_Startup::language_fromSettingsFile_data()
{
    // A row with empty content writes no file, so init's removal leaves the no-file case.
    QTest::addColumn<QByteArray>("iniContent");  // empty: no file at all
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("translation");
    QTest::newRow("no file") << QByteArray() << 0 << "varora_en.qm";
    QTest::newRow("no lang key") << QByteArray("[System]\nPort=COM3\n") << 0 << "varora_en.qm";
    QTest::newRow("0 English") << QByteArray("[System]\nlang=0\n") << 0 << "varora_en.qm";
    QTest::newRow("1 Chinese") << QByteArray("[System]\nlang=1\n") << 1 << "varora_zh.qm";
    // Only 0 and 1 map to a translation. Language 2 is read back as 2, but translationFile gives
    // an empty path.
    QTest::newRow("2 loads nothing") << QByteArray("[System]\nlang=2\n") << 2 << "";
    // A value that is not a number converts to 0, which means English.
    QTest::newRow("text counts as 0") << QByteArray("[System]\nlang=abc\n") << 0 << "varora_en.qm";
    QTest::newRow("garbage file") << QByteArray("\x01\x02[[[=\n") << 0 << "varora_en.qm";
}

void tst_Startup::language_fromSettingsFile()
{
    QFETCH(QByteArray, iniContent);
    QFETCH(int, language);
    QFETCH(QString, translation);
    if (!iniContent.isEmpty()) {
        QFile f(AppSettings::filePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(iniContent);
        f.flush();
        // QSettings caches by name, size and time stamp; make every row's file look new.
        static int age = 0;
        // The static counter persists across rows, giving them times of now-999 s, now-998 s and
        // so on. Two rows whose files have the same size therefore still differ in time stamp.
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-1000 + ++age),
                              QFileDevice::FileModificationTime));
    }
    QCOMPARE(AppSettings::language(), language);
    const QString file = AppSettings::translationFile(AppSettings::language());
    if (translation.isEmpty()) {
        QVERIFY(file.isEmpty());
    } else {
        // The translation is looked for in the language folder next to the test executable.
        QCOMPARE(file, QCoreApplication::applicationDirPath() + "/language/" + translation);
    }
}

void tst_Startup::settings_writesOneSystemGroup()
{
    QVERIFY(AppSettings::setLanguage(AppSettings::Chinese));
    QVERIFY(AppSettings::setPort(QStringLiteral("COM3")));
    QFile f(AppSettings::filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Two setters in a row must merge into one [System] group, not append a second header.
    QCOMPARE(text.count(QStringLiteral("[System]")), 1);
    QVERIFY(text.contains(QStringLiteral("lang=1")));
    QVERIFY(text.contains(QStringLiteral("Port=COM3")));
    QCOMPARE(AppSettings::language(), 1);
    QCOMPARE(AppSettings::port(), QStringLiteral("COM3"));
}

void tst_Startup::settings_missingPortIsEmpty()
{
    QCOMPARE(AppSettings::port(), QString());
    // The setter's result is not checked: only the read back matters.
    AppSettings::setPort(QString());
    QCOMPARE(AppSettings::port(), QString());
}

void tst_Startup::settings_everyWriteReadBackAtOnce()
{
    // Values of one length: the file keeps its size from one write to the next,
    // often within the same millisecond.
    for (int round = 0; round < 40; ++round) {
        const int language = round % 2;
        const QString port = QStringLiteral("COM%1").arg(round % 3 + 1);
        QVERIFY(AppSettings::setLanguage(language));
        QCOMPARE(AppSettings::language(), language);
        QVERIFY(AppSettings::setPort(port));
        QCOMPARE(AppSettings::port(), port);
        // As voxbox reads it.
        const QSettings other(AppSettings::filePath(), QSettings::IniFormat);
        QCOMPARE(other.value(QStringLiteral("System/lang")).toString(), QString::number(language));
        QCOMPARE(other.value(QStringLiteral("System/Port")).toString(), port);
    }
    // No lock or temporary file may be left beside sys.ini after 40 rounds of writes.
    QCOMPARE(settingsLeftovers(), QStringList{QStringLiteral("sys.ini")});
}

void tst_Startup::settings_writeKeepsWhatElseTheFileHolds_data()
{
    QTest::addColumn<QByteArray>("iniContent");
    QTest::newRow("other groups, a list, a comment")
        << QByteArray("[System]\nlang=1\n; a note\n[Other]\nlist=a, b\nquoted=\"x,y\"\n");
    // Whatever QSettings makes of the garbage must survive the write unchanged.
    QTest::newRow("garbage") << QByteArray("\x01\x02[[[=\n");
    QTest::newRow("no final newline") << QByteArray("[System]\nlang=1\nFont=/f.mcm");
    QTest::newRow("the port written before") << QByteArray("[System]\nPort=COM1\n");
}

void tst_Startup::settings_writeKeepsWhatElseTheFileHolds()
{
    QFETCH(QByteArray, iniContent);
    QFile f(AppSettings::filePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(iniContent), iniContent.size());
    f.close();
    // Every key except System/Port is collected through an independent QSettings. The QMap
    // comparison then demands the same keys with equal values before and after the write.
    auto valuesBesidePort = [] {
        const QSettings settings(AppSettings::filePath(), QSettings::IniFormat);
        QMap<QString, QVariant> values;
        for (const QString &key : settings.allKeys())
            values.insert(key, settings.value(key));
        values.remove(QStringLiteral("System/Port"));
        return values;
    };
    const QMap<QString, QVariant> before = valuesBesidePort();

    QVERIFY(AppSettings::setPort(QStringLiteral("COM5")));
    QCOMPARE(AppSettings::port(), QStringLiteral("COM5"));
    QCOMPARE(valuesBesidePort(), before);
}

void tst_Startup::settings_fullDiskKeepsEarlierFile_data()
{
    QTest::addColumn<bool>("earlier");  ///< a sys.ini is there before
    // For example, -7 gives a limit of before.size()-7 bytes. Since the new file is as long as the
    // earlier one, even -1 stops the write one byte short.
    QTest::addColumn<int>("room");      ///< bytes a file may grow to; below 0: that many short of the new file
    QTest::newRow("nothing fits") << true << 0;
    QTest::newRow("a few bytes fit") << true << 8;
    QTest::newRow("all but the last line fits") << true << -7;
    QTest::newRow("all but the last byte fits") << true << -1;
    QTest::newRow("no earlier file: none made") << false << 8;
}

void tst_Startup::settings_fullDiskKeepsEarlierFile()
{
    QFETCH(bool, earlier);
    QFETCH(int, room);
    // A file longer than the lock file QSettings writes beside it, which a full
    // disk would stop first.
    const QString font = QStringLiteral("/home/pilot/fonts/") + QString(200, QLatin1Char('f')) + QStringLiteral(".mcm");
    // The long font path makes the earlier file larger than the lock file. The limit therefore
    // falls on sys.ini's own write.
    if (earlier) {
        QVERIFY(AppSettings::setLanguage(AppSettings::Chinese));
        QVERIFY(AppSettings::setPort(QStringLiteral("COM3")));
        QVERIFY(AppSettings::setFont(font));
    }
    const QByteArray before = earlier ? contentOf(AppSettings::filePath()) : QByteArray();
    const QStringList entriesBefore = settingsLeftovers();

    // COM7 for COM3: the new file is as long as the earlier one.
    FileSizeLimit fullDisk(room >= 0 ? room : before.size() + room);
    QVERIFY(fullDisk.isSet());
    const bool stored = AppSettings::setPort(QStringLiteral("COM7"));
    fullDisk.release();

    QVERIFY(!stored);
    // A failed write must leave no partial or temporary file behind. The earlier file must stay
    // byte for byte.
    QCOMPARE(settingsLeftovers(), entriesBefore);
    if (earlier)
        QCOMPARE(contentOf(AppSettings::filePath()), before);
    // Nor does this run read back what was not written.
    QCOMPARE(AppSettings::port(), earlier ? QStringLiteral("COM3") : QString());
    QCOMPARE(AppSettings::language(), earlier ? 1 : 0);

    // Room again: stored, and the rest kept.
    QVERIFY(AppSettings::setPort(QStringLiteral("COM7")));
    QCOMPARE(AppSettings::port(), QStringLiteral("COM7"));
    QCOMPARE(AppSettings::language(), earlier ? 1 : 0);
    QCOMPARE(AppSettings::font(), earlier ? font : QString());
}

void tst_Startup::settings_unwritableFileStoresNothing_data()
{
    // Tests run as root, whom a read-only folder does not stop: these make
    // sys.ini unwritable for anyone.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("storedLanguage");  // what the unwritable file holds
    // storedLanguage is what the unwritable sys.ini already reads as. It is 0 where nothing can be
    // read, 1 where the file holds lang=1.
    QTest::newRow("sys.ini is a folder") << "folder" << 0;
    QTest::newRow("sys.ini leads below a regular file") << "belowFile" << 0;
    // Readable and open for writing, but its replacement cannot be made:
    // the name of the temporary file beside it would be too long.
    QTest::newRow("sys.ini cannot be replaced") << "noReplacement" << 1;
}

void tst_Startup::settings_unwritableFileStoresNothing()
{
    QFETCH(QString, kind);
    QFETCH(int, storedLanguage);
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    QString target;
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(AppSettings::filePath()));
    } else if (kind == QLatin1String("belowFile")) {
        // sys.ini becomes a link to "plain/sys.ini". Since "plain" is a regular file, the path
        // below it can be neither opened nor created.
        target = elsewhere.filePath(QStringLiteral("plain"));
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(QFile::link(target + QStringLiteral("/sys.ini"), AppSettings::filePath()));
    } else {
        // The 250-character target name leaves no room for a longer temporary name beside it. The
        // read just below proves the link itself is readable.
        target = elsewhere.filePath(QString(250, QLatin1Char('s')));
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[System]\nlang=1\n");
        f.close();
        QVERIFY(QFile::link(target, AppSettings::filePath()));
        QCOMPARE(AppSettings::language(), 1);
    }
    // `target` is empty only for the folder kind, whose check is instead that the folder stays
    // empty.
    const QByteArray before = target.isEmpty() ? QByteArray() : [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // Each row asks for the language the file does not hold, so a write that got through would
    // show up in the read below.
    QVERIFY(!AppSettings::setLanguage(storedLanguage == 1 ? AppSettings::English : AppSettings::Chinese));
    QVERIFY(!AppSettings::setPort(QStringLiteral("COM3")));
    // Not even this run reads back what was not written.
    QCOMPARE(AppSettings::language(), storedLanguage);
    QCOMPARE(AppSettings::port(), QString());
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(AppSettings::filePath()).isEmpty());
    } else {
        QFile f(target);
        QCOMPARE(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), before);
    }

    // A font chosen now is lost at the next start: the pilot is told.
    {
        // A real content widget. Choosing a font while sys.ini cannot be written must open a
        // QMessageBox child naming the font, and must store nothing.
        contentWidget content(nullptr, nullptr, 0);
        QVERIFY(!content.findChild<QMessageBox *>());
        content.basicPage()->chooseFont(1);
        QMessageBox *box = content.findChild<QMessageBox *>();
        QVERIFY(box);
        QVERIFY2(box->text().startsWith(QLatin1String("The font qor_osd_large_bold.mcm will not be remembered")),
                 qPrintable(box->text()));
        QCOMPARE(AppSettings::font(), QString());
    }

    // Writable again: stored at once.
    removeSettingsFile();
    QVERIFY(AppSettings::setLanguage(AppSettings::Chinese));
    QCOMPARE(AppSettings::language(), 1);
}

void tst_Startup::settings_unusableFileNeverWaitedOnDefaultsUsed_data()
{
    QTest::addColumn<QString>("kind");      ///< what sys.ini is
    QTest::addColumn<int>("language");      ///< read at start
    QTest::addColumn<bool>("stored");       ///< a language chosen now is stored
    QTest::addColumn<QString>("notice");    ///< how the start notice begins; empty: none
    const QString notRegular = QStringLiteral("The settings file %1 is not a regular file");
    // Neither special file may be opened. The defaults are read, and a language chosen later is
    // not stored.
    QTest::newRow("FIFO") << "fifo" << 0 << false << notRegular;
    QTest::newRow("a link to a device") << "device" << 0 << false << notRegular;
    // Set aside with a notice: the defaults are used and a new file is made.
    QTest::newRow("past the bound") << "large" << 0 << true << QStringLiteral("The settings file %1 was larger than");
    // A value longer than any setting reads as missing; the others stay.
    QTest::newRow("a font value longer than any path") << "long value" << 1 << true << QString();
}

void tst_Startup::settings_unusableFileNeverWaitedOnDefaultsUsed()
{
    QFETCH(QString, kind);
    QFETCH(int, language);
    QFETCH(bool, stored);
    QFETCH(QString, notice);
    const QString ini = AppSettings::filePath();
    // FifoGuard is kept alive for the whole test. readerWasReleased reporting false is taken as
    // proof that sys.ini was never opened while it was a FIFO.
    std::unique_ptr<FifoGuard> fifo;
    if (kind == QLatin1String("fifo")) {
        fifo = std::make_unique<FifoGuard>(ini);
        QVERIFY(fifo->isValid());
    } else if (kind == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ini));
    } else {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[System]\nlang=1\nFont=");
        const bool large = kind == QLatin1String("large");
        // "large" writes MaxSettingsBytes of value, so the file exceeds the bound by its header
        // bytes. "long value" writes MaxValueChars+1 characters, one past what a value may hold.
        f.write(QByteArray(large ? int(ProgramFiles::MaxSettingsBytes) : AppSettings::MaxValueChars + 1, 'f'));
        f.write("\n");
    }

    // The notice is taken before any other read, as at program start.
    const QString startNotice = AppSettings::startNotice();
    QCOMPARE(AppSettings::language(), language);
    QCOMPARE(AppSettings::font(), QString());
    if (fifo)
        QVERIFY2(!fifo->readerWasReleased(), "sys.ini was opened while a FIFO");
    if (notice.isEmpty())
        QCOMPARE(startNotice, QString());
    else
        QVERIFY2(startNotice.startsWith(notice.arg(ini)), qPrintable(startNotice));

    QCOMPARE(AppSettings::setLanguage(AppSettings::Chinese), stored);
    QCOMPARE(AppSettings::language(), stored ? 1 : 0);
    if (fifo)
        QVERIFY2(!fifo->readerWasReleased(), "sys.ini was opened while a FIFO");
    // Exactly one set-aside copy must exist. It is removed here because cleanup removes only
    // sys.ini, and a leftover would stay in the folder.
    if (kind == QLatin1String("large")) {
        const QStringList aside = QFileInfo(ini).dir().entryList({QStringLiteral("sys.ini.too-large-*")});
        QCOMPARE(aside.size(), 1);
        QVERIFY(QFile::remove(QFileInfo(ini).dir().filePath(aside.first())));
    }
    // The device link must remain a link and not be replaced by a regular file.
    if (kind == QLatin1String("device"))
        QVERIFY(QFileInfo(ini).isSymLink());
}

void tst_Startup::singleInstance_inProcess()
{
    // The process id in the key keeps concurrent runs of this test from meeting each other's lock.
    // Two objects with the same key in one process must still exclude each other.
    const QString key = QStringLiteral("tst_startup-%1").arg(QCoreApplication::applicationPid());
    SingleInstance one(key);
    SingleInstance two(key);
    QVERIFY(one.tryAcquire());
    QVERIFY(!two.tryAcquire());
}

QString tst_Startup::programPath() const
{
    return qEnvironmentVariable("QOR_BIN_DIR") + QStringLiteral("/overlaydesk");
}

QString tst_Startup::lockPath() const
{
    // waitForLockOwner only succeeds if this is the lock the program takes. The children inherit
    // this process's environment, so both compute the same path.
    return SingleInstance::lockFilePath(QStringLiteral("overlaydesk-QOR-OSD"));
}

void tst_Startup::secondStartNotice_inTheSettingsLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // Shown before any window has loaded a translation: it loads its own.
    QTest::newRow("0 English, proof-read") << 0 << "Notice" << "The program is already running.";
    QTest::newRow("1 Chinese") << 1 << QStringLiteral("提示") << QStringLiteral("程序已在运行。");
    // Language 2 has no translation, so the text built into the program is shown.
    QTest::newRow("2 the built-in text") << 2 << "Notice" << "You have open a program!";
}

void tst_Startup::secondStartNotice_inTheSettingsLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // alreadyRunning reads the language back from sys.ini, so the notice follows what was stored.
    QVERIFY(AppSettings::setLanguage(language));
    const LanguageTexts::Notice notice = LanguageTexts::alreadyRunning();
    QCOMPARE(notice.title, title);
    QCOMPARE(notice.text, text);
}

void tst_Startup::waitForLockOwner(qint64 pid)
{
    // The lock file's first line is the owner's process id.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile f(lockPath());
            // A line that does not parse gives 0, which never equals a started child's process id.
            // The 20-second poll therefore waits for this owner specifically.
            return f.open(QIODevice::ReadOnly) && f.readLine().trimmed().toLongLong() == pid;
        }(),
        20000);
}

void tst_Startup::singleInstance_secondProgramRefusedWithZero()
{
    if (!QFile::exists(programPath()))
        QSKIP("overlaydesk is not built");
    first = new QProcess;
    // Started with the test's own environment, without QOR_UNATTENDED.
    first->start(programPath(), {});
    QVERIFY(first->waitForStarted());
    waitForLockOwner(first->processId());

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOR_UNATTENDED"), QStringLiteral("100"));
    second.setProcessEnvironment(env);
    second.start(programPath(), {});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // The refused second start ends normally with exit code 0 within 20 seconds.
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);  // the running instance is left alone
}

void tst_Startup::singleInstance_lockOfKilledProgramIsTakenOver()
{
    if (!QFile::exists(programPath()))
        QSKIP("overlaydesk is not built");
    {
        // Scoped so that the killed QProcess is gone before the next start.
        QProcess killed;
        killed.start(programPath(), {});
        QVERIFY(killed.waitForStarted());
        waitForLockOwner(killed.processId());
        killed.kill();  // SIGKILL: the lock file stays behind
        QVERIFY(killed.waitForFinished(5000));
    }
    // The stale lock still holds the dead process's id.
    QVERIFY(QFile::exists(lockPath()));

    first = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOR_UNATTENDED"), QStringLiteral("100"));  // would close a refusal at once
    first->setProcessEnvironment(env);
    first->start(programPath(), {});
    QVERIFY(first->waitForStarted());
    // Seeing the new process id in the lock file proves the stale lock was taken over and
    // rewritten.
    waitForLockOwner(first->processId());
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_Startup::fontChoice_restoredFromAndStoredInSettingsFile_data()
{
    QTest::addColumn<QString>("stored");  ///< "System/Font" before the start; empty: no key
    QTest::addColumn<int>("chosen");
    // notice: whether one noticeStatusChanged is expected while the widget restores the font.
    QTest::addColumn<bool>("notice");
    QTest::newRow("no key: the default") << QString() << 0 << false;
    QTest::newRow("bundled large bold") << ":/Chars/qor_osd_large_bold.mcm" << 1 << false;
    // A stored path whose file is missing falls back to choice 0 with one notice.
    QTest::newRow("missing file falls back") << "/nonexistent/qor/font.mcm" << 0 << true;
}

void tst_Startup::fontChoice_restoredFromAndStoredInSettingsFile()
{
    QFETCH(QString, stored);
    QFETCH(int, chosen);
    QFETCH(bool, notice);
    if (!stored.isEmpty())
        QVERIFY(AppSettings::setFont(stored));

    contentWidget content(nullptr, nullptr, 0);
    QSignalSpy notices(&content, &contentWidget::noticeStatusChanged);
    QVERIFY(notices.isValid());
    BasicSettingPage *page = content.basicPage();
    QCOMPARE(page->chosenFont(), chosen);
    // With no notice expected, the 20 ms wait gives a late signal time to arrive before counting
    // zero.
    if (notice)
        QTRY_COMPARE(notices.size(), 1);
    else
        QTest::qWait(20);
    QCOMPARE(notices.size(), notice ? 1 : 0);
    // Falling back changes nothing stored: the file may be back at the next start.
    QCOMPARE(AppSettings::font(), stored);

    // Both choices store paths into the built-in resources, and the last one must reach the file
    // on disk.
    page->chooseFont(1);
    QCOMPARE(AppSettings::font(), QStringLiteral(":/Chars/qor_osd_large_bold.mcm"));
    page->chooseFont(0);
    QCOMPARE(AppSettings::font(), QStringLiteral(":/Chars/qor_osd.mcm"));
    QFile f(AppSettings::filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("Font=:/Chars/qor_osd.mcm"));
}

void tst_Startup::fontNotRemembered_markupNameShownAsText()
{
    QTemporaryDir fonts;
    QVERIFY(fonts.isValid());
    // Markup characters are allowed in a file name. The message must show them as plain text
    // rather than render them.
    const QString name = QStringLiteral("<font size=7 color=red>big.mcm");  // no "/" in a file name
    {
        QFile font(fonts.filePath(name));
        QVERIFY(font.open(QIODevice::WriteOnly));
        // A valid font file, so that openFont succeeds and only the remembering fails.
        font.write(McmFontFile::format(OsdFont()));
    }
    QVERIFY(QDir().mkdir(AppSettings::filePath()));  // unwritable for anyone, root too

    contentWidget content(nullptr, nullptr, 0);
    QVERIFY(content.basicPage()->showFontDialog()->openFont(fonts.filePath(name)));
    QMessageBox *box = content.findChild<QMessageBox *>();
    QVERIFY(box);
    // ShownText::ofMessageBox gives the text the box displays. It must start with the literal
    // name, tags included.
    const QString shown = ShownText::ofMessageBox(box);
    QVERIFY2(shown.startsWith(QStringLiteral("The font %1 will not be remembered").arg(name)), qPrintable(shown));
}

// Creates the application object these widget tests need, for contentWidget and QMessageBox.
QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
