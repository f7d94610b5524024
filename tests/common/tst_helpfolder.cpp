#include "helpfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class TestHelpFolder : public QObject
{
    Q_OBJECT

private slots:
    void locate_data();
    void locate();
};

void TestHelpFolder::locate_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("present");  ///< where the folders exist: "working", "program" or "none"
    QTest::addColumn<QString>("expectedBase");
    QTest::addColumn<QString>("expectedFolder");

    QTest::newRow("0 English in the working directory") << 0 << "working" << "working" << "doc/en_US";
    QTest::newRow("1 Chinese in the working directory") << 1 << "working" << "working" << "doc/zh_CN";
    QTest::newRow("2 falls back to English") << 2 << "working" << "working" << "doc/en_US";
    QTest::newRow("255 falls back to English") << 255 << "working" << "working" << "doc/en_US";
    QTest::newRow("beside the program when started elsewhere") << 1 << "program" << "program" << "doc/zh_CN";
    QTest::newRow("2 beside the program is English too") << 2 << "program" << "program" << "doc/en_US";
    QTest::newRow("nowhere names the working directory's") << 0 << "none" << "working" << "doc/en_US";
}

void TestHelpFolder::locate()
{
    QFETCH(int, language);
    QFETCH(QString, present);
    QFETCH(QString, expectedBase);
    QFETCH(QString, expectedFolder);

    QTemporaryDir workingDir;
    QVERIFY(workingDir.isValid());
    const QDir programDir(QCoreApplication::applicationDirPath());
    const auto removeProgramDocs = qScopeGuard([&] { QDir(programDir.filePath(QStringLiteral("doc"))).removeRecursively(); });
    for (const char *folder : {"doc/en_US", "doc/zh_CN"}) {
        if (present == QLatin1String("working"))
            QVERIFY(QDir(workingDir.path()).mkpath(QLatin1String(folder)));
        else if (present == QLatin1String("program"))
            QVERIFY(programDir.mkpath(QLatin1String(folder)));
    }

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workingDir.path()));
    const QString found = HelpFolder::locate(quint8(language));
    const QString workingPath = QDir::currentPath();  // as the system names it, links resolved
    QDir::setCurrent(previous);

    const QDir base(expectedBase == QLatin1String("working") ? workingPath : programDir.path());
    QCOMPARE(QDir::cleanPath(found), QDir::cleanPath(base.absoluteFilePath(expectedFolder)));
}

QTEST_GUILESS_MAIN(TestHelpFolder)
#include "tst_helpfolder.moc"
