// Where a program finds its shipped data and keeps its state, for the layouts
// it runs from: a build tree or portable copy, and an installed prefix.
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
    void shippedFile_besideProgramNeverInWorkingDir_data();
    void shippedFile_besideProgramNeverInWorkingDir();

private:
    QString makeLayout(const QString &layout);  ///< returns the program folder

    std::unique_ptr<QTemporaryDir> root;
};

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
    QTest::newRow("read-only folder, writable sys.ini cannot be replaced whole") << state(false, true, false) << false;
    QTest::newRow("installed prefix writable by root") << state(true, false, true) << false;
    QTest::newRow("installed prefix with a writable sys.ini put there") << state(true, true, true) << true;
}

void TestProgramFiles::stateBeside()
{
    QFETCH(ProgramFolderState, state);
    QFETCH(bool, beside);
    QCOMPARE(ProgramFiles::keepsStateBesideProgram(state), beside);
}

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
    if (readOnly && ::geteuid() == 0)
        QSKIP("a read-only folder does not stop root; the decision's table covers this row");

    const QString programDir = makeLayout(layout);
    if (sysIni != QLatin1String("none")) {
        QFile ini(QDir(programDir).filePath(QStringLiteral("sys.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[System]\nlang=1\n");
        ini.close();
        if (sysIni == QLatin1String("read-only"))
            QVERIFY(ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadUser));
    }
    if (readOnly)
        QVERIFY(QFile::setPermissions(programDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    const QString data = ProgramFiles::dataFolder(programDir);
    const QString settings = ProgramFiles::settingsFile(programDir);
    if (readOnly)
        QFile::setPermissions(programDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QCOMPARE(QDir::cleanPath(data), QDir::cleanPath(root->filePath(expectedData)));
    QCOMPARE(QDir::cleanPath(settings), QDir::cleanPath(root->filePath(expectedSettings)));
}

void TestProgramFiles::settingsInUserFolder_firstWriteMakesFolderAndFile()
{
    const QString settings = ProgramFiles::settingsFile(makeLayout(QStringLiteral("installed")));
    QCOMPARE(settings, root->filePath(QStringLiteral("config/overlaydesk/sys.ini")));
    QVERIFY(!QFileInfo::exists(QFileInfo(settings).path()));  // nothing made by asking
    {
        QSettings ini(settings, QSettings::IniFormat);
        QVERIFY(ini.isWritable());
        ini.setValue(QStringLiteral("System/lang"), QStringLiteral("1"));
        ini.sync();
        QCOMPARE(ini.status(), QSettings::NoError);
    }
    QFile written(settings);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("[System]\nlang=1\n"));
}

void TestProgramFiles::shippedFile_besideProgramNeverInWorkingDir_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("present");  ///< "working", "program", "both", "folder beside, file in working"
    QTest::addColumn<bool>("found");       ///< the copy beside the program is named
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
    if (present != QLatin1String("program"))
        QVERIFY(plant(QDir(working).filePath(name)));
    if (present == QLatin1String("program") || present == QLatin1String("both"))
        QVERIFY(plant(besideProgram));
    if (present.startsWith(QLatin1String("folder")))
        QVERIFY(programDir.mkdir(name));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working));
    const QString located = ProgramFiles::locateBesideProgram(name);
    QDir::setCurrent(previous);
    QCOMPARE(located, found ? besideProgram : QString());
}

QTEST_GUILESS_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"
