/*
 * Checks that HelpFolder::locate picks the help folder by language and returns one beside the
 * program. Each row creates doc/en_US and doc/zh_CN under a temporary working directory, under the
 * program's directory, under both or under neither. It then makes the temporary directory current,
 * calls locate and compares cleaned paths.
 */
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
    QTest::addColumn<QString>("present");  ///< where the folders exist: "working", "program", "both" or "none"
    QTest::addColumn<QString>("expectedFolder");

    QTest::newRow("0 English beside the program") << 0 << "program" << "doc/en_US";
    QTest::newRow("1 Chinese beside the program") << 1 << "program" << "doc/zh_CN";
    // Only 1 selects zh_CN, and any other language number gives en_US.
    QTest::newRow("2 falls back to English") << 2 << "program" << "doc/en_US";
    QTest::newRow("255 falls back to English") << 255 << "program" << "doc/en_US";
    QTest::newRow("in both: beside the program") << 1 << "both" << "doc/zh_CN";
    // Pages under the working directory are never shown: any folder the program is started in could hold them.
    QTest::newRow("only in the working directory: not taken") << 0 << "working" << "doc/en_US";
    // Even with no folders at all, the program's English path is returned rather than an empty
    // string.
    QTest::newRow("nowhere names the program's") << 0 << "none" << "doc/en_US";
}

void TestHelpFolder::locate()
{
    QFETCH(int, language);
    QFETCH(QString, present);
    QFETCH(QString, expectedFolder);

    QTemporaryDir workingDir;
    QVERIFY(workingDir.isValid());
    const QDir programDir(QCoreApplication::applicationDirPath());
    // The guard removes the program's doc folder when the row ends, even when a QVERIFY returns
    // early, so one row's folders never reach the next.
    const auto removeProgramDocs = qScopeGuard([&] { QDir(programDir.filePath(QStringLiteral("doc"))).removeRecursively(); });
    for (const char *folder : {"doc/en_US", "doc/zh_CN"}) {
        if (present == QLatin1String("working") || present == QLatin1String("both"))
            QVERIFY(QDir(workingDir.path()).mkpath(QLatin1String(folder)));
        if (present == QLatin1String("program") || present == QLatin1String("both"))
            QVERIFY(programDir.mkpath(QLatin1String(folder)));
    }

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workingDir.path()));
    const QString found = HelpFolder::locate(quint8(language));
    // The previous current directory is restored before the comparison, so a failing compare
    // leaves it as it was.
    QDir::setCurrent(previous);

    QCOMPARE(QDir::cleanPath(found), QDir::cleanPath(programDir.absoluteFilePath(expectedFolder)));
}

QTEST_GUILESS_MAIN(TestHelpFolder)
#include "tst_helpfolder.moc"
