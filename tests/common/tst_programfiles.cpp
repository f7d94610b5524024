// Where a program finds its shipped data and keeps its state, for the layouts
// it runs from: a build tree or portable copy, and an installed prefix.
#include "fifoguard.h"
#include "programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

using ProgramFiles::ProgramFolderState;

// Lets ProgramFolderState travel through a QTest data column.
Q_DECLARE_METATYPE(ProgramFolderState)

class TestProgramFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void stateBeside_data();
    void stateBeside();
    void layout_data();
    void layout();
    void settingsInUserFolder_firstWriteMakesFolderAndFile();
    void settingsPlace_onlyRegularFileWithinBound_data();
    void settingsPlace_onlyRegularFileWithinBound();
    void userFolder_followsXdgRule_data();
    void userFolder_followsXdgRule();
    void settingsPlace_installedWithoutHome_keptNowhere();
    void shippedFile_besideProgramNeverInWorkingDir_data();
    void shippedFile_besideProgramNeverInWorkingDir();

private:
    QString makeLayout(const QString &layout);  ///< returns the program folder

    // A fresh temporary root for each test, made in init(); replacing the pointer deletes the
    // previous folder and everything in it.
    std::unique_ptr<QTemporaryDir> root;
};

// Runs before each test: makes a new temporary root and points the XDG config and data homes under
// it, so settings for an installed layout land in root/config.
void TestProgramFiles::init()
{
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root->filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root->filePath(QStringLiteral("data"))));
}

void TestProgramFiles::stateBeside_data()
{
    // What decides, row by row: a root user cannot make the folders of these rows read-only.
    QTest::addColumn<ProgramFolderState>("state");
    QTest::addColumn<bool>("beside");
    // Builds a state from its three flags; any other members keep their defaults.
    auto state = [](bool folderWritable, bool settingsWritable, bool installed) {
        ProgramFolderState s;
        s.folderWritable = folderWritable;
        s.settingsWritable = settingsWritable;
        s.installedLayout = installed;
        return s;
    };
    // No sys.ini and a read-only one look the same: made there by the first
    // write, or reported as unwritable there, never silently replaced elsewhere.
    QTest::newRow("writable folder, no sys.ini or a read-only one") << state(true, false, false) << true;
    QTest::newRow("writable folder with sys.ini") << state(true, true, false) << true;
    QTest::newRow("read-only folder, no sys.ini or a read-only one") << state(false, false, false) << false;
    // A writable sys.ini inside a read-only folder is still not enough to keep state beside the
    // program.
    QTest::newRow("read-only folder, writable sys.ini cannot be replaced whole") << state(false, true, false) << false;
    // An installed prefix with a writable folder and no writable sys.ini keeps no state beside the
    // program.
    QTest::newRow("installed prefix writable by root") << state(true, false, true) << false;
    // A writable sys.ini already placed in an installed prefix keeps state there.
    QTest::newRow("installed prefix with a writable sys.ini put there") << state(true, true, true) << true;
}

void TestProgramFiles::stateBeside()
{
    QFETCH(ProgramFolderState, state);
    QFETCH(bool, beside);
    QCOMPARE(ProgramFiles::keepsStateBesideProgram(state), beside);
}

// Names starting with "portable" give root/portable with a language subfolder. Names starting with
// "installed" make usr/bin and usr/share/overlaydesk/language and return usr/bin. Anything else
// gives an empty bare folder. The read-only part of a layout is applied by the caller.
QString TestProgramFiles::makeLayout(const QString &layout)
{
    QDir dir(root->path());
    if (layout.startsWith(QLatin1String("portable"))) {
        dir.mkpath(QStringLiteral("portable/language"));
        return dir.filePath(QStringLiteral("portable"));
    }
    if (layout.startsWith(QLatin1String("installed"))) {
        dir.mkpath(QStringLiteral("usr/bin"));
        dir.mkpath(QStringLiteral("usr/share/overlaydesk/language"));
        return dir.filePath(QStringLiteral("usr/bin"));
    }
    dir.mkpath(QStringLiteral("bare"));
    return dir.filePath(QStringLiteral("bare"));
}

void TestProgramFiles::layout_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("sysIni");  ///< "none", "writable", "read-only"
    QTest::addColumn<QString>("expectedData");      ///< relative to the temporary root
    QTest::addColumn<QString>("expectedSettings");  ///< relative to the temporary root
    QTest::newRow("portable copy without sys.ini")
        << "portable" << "none" << "portable" << "portable/sys.ini";
    QTest::newRow("portable copy with sys.ini")
        << "portable" << "writable" << "portable" << "portable/sys.ini";
    QTest::newRow("bare folder (a test's) keeps today's places")
        << "bare" << "none" << "bare" << "bare/sys.ini";
    QTest::newRow("installed prefix: the user's configuration folder")
        << "installed" << "none" << "usr/share/overlaydesk" << "config/overlaydesk/sys.ini";
    // A writable sys.ini beside an installed program wins over the user's folder.
    QTest::newRow("installed prefix with a writable sys.ini beside the program")
        << "installed" << "writable" << "usr/share/overlaydesk" << "usr/bin/sys.ini";
    QTest::newRow("read-only portable copy: the user's configuration folder")
        << "portable read-only" << "none" << "portable" << "config/overlaydesk/sys.ini";
    QTest::newRow("read-only portable copy with a read-only sys.ini")
        << "portable read-only" << "read-only" << "portable" << "config/overlaydesk/sys.ini";
}

void TestProgramFiles::layout()
{
    QFETCH(QString, layout);
    QFETCH(QString, sysIni);
    QFETCH(QString, expectedData);
    QFETCH(QString, expectedSettings);
    const bool readOnly = layout.endsWith(QLatin1String("read-only"));
    // Read-only rows are skipped for root, who can write whatever the mode; stateBeside covers
    // those cases.
    if (readOnly && ::geteuid() == 0)
        QSKIP("a read-only folder does not stop root; the decision's table covers this row");

    const QString programDir = makeLayout(layout);
    if (sysIni != QLatin1String("none")) {
        QFile ini(QDir(programDir).filePath(QStringLiteral("sys.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[System]\nlang=1\n");
        ini.close();
        // Leaves the file readable but not writable, for the read-only row.
        if (sysIni == QLatin1String("read-only"))
            QVERIFY(ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadUser));
    }
    // The folder becomes read-only only after sys.ini is written, keeping execute so its files can
    // still be reached.
    if (readOnly)
        QVERIFY(QFile::setPermissions(programDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    const QString data = ProgramFiles::dataFolder(programDir);
    const QString settings = ProgramFiles::settingsFile(programDir);
    // Write permission is given back right after the two calls, before any comparison can fail, so
    // the temporary root can be removed.
    if (readOnly)
        QFile::setPermissions(programDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // cleanPath on both sides removes doubled or trailing separators, so only the places
    // themselves are compared.
    QCOMPARE(QDir::cleanPath(data), QDir::cleanPath(root->filePath(expectedData)));
    QCOMPARE(QDir::cleanPath(settings), QDir::cleanPath(root->filePath(expectedSettings)));
}

void TestProgramFiles::settingsInUserFolder_firstWriteMakesFolderAndFile()
{
    const QString settings = ProgramFiles::settingsFile(makeLayout(QStringLiteral("installed")));
    QCOMPARE(settings, root->filePath(QStringLiteral("config/overlaydesk/sys.ini")));
    // Asking for the settings file must not create config/overlaydesk.
    QVERIFY(!QFileInfo::exists(QFileInfo(settings).path()));  // nothing made by asking
    {
        QSettings ini(settings, QSettings::IniFormat);
        QVERIFY(ini.isWritable());
        ini.setValue(QStringLiteral("System/lang"), QStringLiteral("1"));
        ini.sync();
        // QSettings creates the missing folder and file on its first sync; NoError shows that the
        // write got through.
        QCOMPARE(ini.status(), QSettings::NoError);
    }
    QFile written(settings);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("[System]\nlang=1\n"));
}

using State = ProgramFiles::SettingsPlace::State;
Q_DECLARE_METATYPE(State)

void TestProgramFiles::settingsPlace_onlyRegularFileWithinBound_data()
{
    QTest::addColumn<QString>("kind");  ///< what sys.ini is
    QTest::addColumn<qint64>("size");   ///< bytes of a regular file
    QTest::addColumn<State>("state");
    QTest::addColumn<int>("language");  ///< what QSettings then reads from settingsFile()
    // A missing sys.ini is Usable, and reading gives the default 0 until a first write makes the
    // file.
    QTest::newRow("missing") << "none" << qint64(0) << State::Usable << 0;
    QTest::newRow("a small file") << "file" << qint64(0) << State::Usable << 1;
    // The bound is inclusive.
    QTest::newRow("exactly at the bound") << "file" << ProgramFiles::MaxSettingsBytes << State::Usable << 1;
    // Renamed aside, kept for the user; the defaults are used.
    QTest::newRow("one byte past the bound") << "file" << ProgramFiles::MaxSettingsBytes + 1 << State::SetAside << 0;
    QTest::newRow("30 MB") << "file" << qint64(30) * 1000 * 1000 << State::SetAside << 0;
    // Neither read nor written, never waited on, never replaced.
    QTest::newRow("FIFO") << "fifo" << qint64(0) << State::NotRegular << 0;
    QTest::newRow("a link to a device") << "device" << qint64(0) << State::NotRegular << 0;
    QTest::newRow("folder") << "folder" << qint64(0) << State::NotRegular << 0;
}

void TestProgramFiles::settingsPlace_onlyRegularFileWithinBound()
{
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(State, state);
    QFETCH(int, language);
    const QString programDir = makeLayout(QStringLiteral("portable"));
    const QString ini = QDir(programDir).filePath(QStringLiteral("sys.ini"));
    std::unique_ptr<FifoGuard> fifo;
    QByteArray content("[System]\nlang=1\n");
    if (kind == QLatin1String("file")) {
        // Pads with '#' so the file totals exactly size bytes. For example, size 0 gives no
        // padding, just the 16-byte header plus the newline, 17 bytes; size equal to the bound
        // gives bound − 17 '#', the newline and the header, which is exactly the bound.
        content += QByteArray(qMax<qint64>(0, size - content.size() - 1), '#') + '\n';
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    } else if (kind == QLatin1String("fifo")) {
        // readerWasReleased is checked below to show that sys.ini was never opened while it was a
        // FIFO.
        fifo = std::make_unique<FifoGuard>(ini);
        QVERIFY(fifo->isValid());
    } else if (kind == QLatin1String("device")) {
        // A link to a device: reading from it would never end.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ini));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(ini));
    }

    const ProgramFiles::SettingsPlace place = ProgramFiles::settingsPlace(programDir);
    QCOMPARE(place.file, ini);
    QCOMPARE(place.state, state);
    // What a program reading sys.ini with QSettings gets, without waiting.
    const QSettings settings(ProgramFiles::settingsFile(programDir), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("System/lang"), 0).toInt(), language);
    if (fifo)
        QVERIFY2(!fifo->readerWasReleased(), "sys.ini was opened while a FIFO");

    // A set-aside file is gone from its name and kept under a ".too-large-" suffix with all its
    // bytes. A second look then finds nothing there, which is Usable.
    if (state == State::SetAside) {
        QVERIFY(!QFileInfo::exists(ini));
        QVERIFY(place.setAsideAs.startsWith(ini + QStringLiteral(".too-large-")));
        QCOMPARE(QFileInfo(place.setAsideAs).size(), qint64(content.size()));
        // The next look finds no file: usable, made by the first write.
        QCOMPARE(ProgramFiles::settingsPlace(programDir).state, State::Usable);
    } else if (kind != QLatin1String("none")) {
        // Any other kind is left in place; isSymLink accepts the device link on its own.
        QVERIFY(QFileInfo(ini).exists() || QFileInfo(ini).isSymLink());
    }
}

void TestProgramFiles::userFolder_followsXdgRule_data()
{
    QTest::addColumn<QByteArray>("home");         ///< "-": unset
    QTest::addColumn<QByteArray>("configHome");   ///< XDG_CONFIG_HOME; "-": unset
    QTest::addColumn<QString>("expectedConfig");  ///< empty: nowhere
    QTest::addColumn<QString>("expectedData");
    QTest::newRow("home only") << QByteArray("/h") << QByteArray("-") << "/h/.config/overlaydesk"
                               << "/h/.local/share/overlaydesk";
    QTest::newRow("absolute XDG_CONFIG_HOME") << QByteArray("/h") << QByteArray("/x/conf") << "/x/conf/overlaydesk"
                                              << "/h/.local/share/overlaydesk";
    // A relative value is invalid by the XDG rule: ignored, never taken below the working directory.
    QTest::newRow("relative XDG_CONFIG_HOME ignored") << QByteArray("/h") << QByteArray("conf")
                                                     << "/h/.config/overlaydesk" << "/h/.local/share/overlaydesk";
    QTest::newRow("no home, absolute XDG_CONFIG_HOME") << QByteArray("-") << QByteArray("/x/conf")
                                                       << "/x/conf/overlaydesk" << QString();
    // Never at the root of the file system.
    QTest::newRow("no home") << QByteArray("-") << QByteArray("-") << QString() << QString();
    QTest::newRow("empty home") << QByteArray("") << QByteArray("-") << QString() << QString();
    // A relative HOME with a relative XDG_CONFIG_HOME gives no place at all.
    QTest::newRow("relative home") << QByteArray("h") << QByteArray("conf") << QString() << QString();
}

void TestProgramFiles::userFolder_followsXdgRule()
{
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, configHome);
    QFETCH(QString, expectedConfig);
    QFETCH(QString, expectedData);
    const QByteArray savedHome = qgetenv("HOME");
    // HOME is restored on every exit; XDG_CONFIG_HOME and XDG_DATA_HOME are set again by the next
    // init().
    const auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
    const auto set = [](const char *name, const QByteArray &value) {
        if (value == "-")
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("HOME", home);
    set("XDG_CONFIG_HOME", configHome);
    // Without the data home set by init(), the data folder must follow HOME.
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(ProgramFiles::userFolder(ProgramFiles::UserFolder::Config), expectedConfig);
    QCOMPARE(ProgramFiles::userFolder(ProgramFiles::UserFolder::Data), expectedData);
    // An installed program keeps sys.ini there, or nowhere.
    QCOMPARE(ProgramFiles::settingsFile(makeLayout(QStringLiteral("installed"))),
             expectedConfig.isEmpty() ? QString() : expectedConfig + QStringLiteral("/sys.ini"));
}

// With neither HOME nor XDG_CONFIG_HOME set, an installed layout has no place for settings: the
// state is NoPlace, the file is empty, and settingsFile is empty too.
void TestProgramFiles::settingsPlace_installedWithoutHome_keptNowhere()
{
    const QByteArray savedHome = qgetenv("HOME");
    const auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
    qunsetenv("HOME");
    qunsetenv("XDG_CONFIG_HOME");
    const QString programDir = makeLayout(QStringLiteral("installed"));
    const ProgramFiles::SettingsPlace place = ProgramFiles::settingsPlace(programDir);
    QCOMPARE(place.state, State::NoPlace);
    QCOMPARE(place.file, QString());
    QCOMPARE(ProgramFiles::settingsFile(programDir), QString());
}

void TestProgramFiles::shippedFile_besideProgramNeverInWorkingDir_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("present");  ///< "working", "program", "both", "folder beside, file in working"
    QTest::addColumn<bool>("found");       ///< the copy beside the program is named
    // Three names, each in three placements, plus one row with a folder of that name beside the
    // program.
    for (const char *name : {"voxbox", "Updater", "Packages.xml"}) {
        const QString n = QLatin1String(name);
        QTest::newRow(qPrintable(n + ": only in the working directory, not taken")) << n << "working" << false;
        QTest::newRow(qPrintable(n + ": beside the program")) << n << "program" << true;
        QTest::newRow(qPrintable(n + ": in both, the one beside the program")) << n << "both" << true;
    }
    QTest::newRow("a folder of that name beside the program is no file")
        << "voxbox" << "folder beside, file in working" << false;
}

void TestProgramFiles::shippedFile_besideProgramNeverInWorkingDir()
{
    QFETCH(QString, name);
    QFETCH(QString, present);
    QFETCH(bool, found);
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString besideProgram = programDir.filePath(name);
    // Files are planted in this test binary's own folder, so the guard removes them, whether a
    // file or a folder, on every exit.
    const auto removeBeside = qScopeGuard([&] {
        QFile::remove(besideProgram);
        QDir(besideProgram).removeRecursively();
    });
    const auto plant = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n") > 0;
    };
    const QString working = root->filePath(QStringLiteral("working"));
    QVERIFY(QDir().mkpath(working));
    // Every placement except "program" plants a copy in the working directory.
    if (present != QLatin1String("program"))
        QVERIFY(plant(QDir(working).filePath(name)));
    if (present == QLatin1String("program") || present == QLatin1String("both"))
        QVERIFY(plant(besideProgram));
    if (present.startsWith(QLatin1String("folder")))
        QVERIFY(programDir.mkdir(name));

    const QString previous = QDir::currentPath();
    // The working directory holding a planted copy is current only during the call, so the located
    // path cannot come from it.
    QVERIFY(QDir::setCurrent(working));
    const QString located = ProgramFiles::locateBesideProgram(name);
    QDir::setCurrent(previous);
    QCOMPARE(located, found ? besideProgram : QString());
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"
