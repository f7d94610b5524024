// qorfont as a user runs it: each command's exit status and message, and the
// files it writes read back with the program's own reader.
#include "fontsheet.h"
#include "mcmfontfile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

enum ExitStatus { Done = 0, Refused = 1, BadArguments = 2 };

const QString defaultFont = QStringLiteral(QOR_BUNDLED_FONTS "/qor_osd.mcm");

} // namespace

class TestQorfont : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void command_data();
    void command();
    void toPngThenFromPng_givesTheFontBack();

private:
    int run(const QStringList &arguments, QByteArray *out, QByteArray *err);

    QTemporaryDir work;
    QString program;
};

void TestQorfont::initTestCase()
{
    QVERIFY(work.isValid());
    program = qEnvironmentVariable("QOR_BIN_DIR") + QStringLiteral("/qorfont");
    QVERIFY2(QFileInfo(program).isExecutable(), "QOR_BIN_DIR names the build's bin folder");

    QFile bad(work.filePath(QStringLiteral("bad.mcm")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("MAX7456\r\n01010101\r\n0101010\r\n");
    bad.close();
    QImage odd(200, 300, QImage::Format_RGB32);
    odd.fill(Qt::white);
    QVERIFY(odd.save(work.filePath(QStringLiteral("odd.png"))));
}

int TestQorfont::run(const QStringList &arguments, QByteArray *out, QByteArray *err)
{
    QProcess process;
    process.setWorkingDirectory(work.path());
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
    QTest::addColumn<QString>("output");  ///< expected in stdout (status 0) or stderr
    QTest::addColumn<QString>("written");  ///< a file that must exist afterwards, or empty

    QTest::newRow("help") << QStringList{"--help"} << int(Done) << "qorfont check FILE.mcm" << QString();
    QTest::newRow("checkGood") << QStringList{"check", defaultFont} << int(Done) << "a font of 256 characters"
                               << QString();
    QTest::newRow("checkBadLine") << QStringList{"check", "bad.mcm"} << int(Refused)
                                  << "qorfont: bad.mcm, line 3: the line is not eight binary digits" << QString();
    QTest::newRow("checkMissing") << QStringList{"check", "none.mcm"} << int(Refused)
                                  << "qorfont: none.mcm: not a regular file" << QString();
    QTest::newRow("checkFolder") << QStringList{"check", "."} << int(Refused) << "not a regular file" << QString();
    QTest::newRow("toPngScaled") << QStringList{"to-png", defaultFont, "big.png", "--scale", "3"} << int(Done)
                                 << QString() << "big.png";
    QTest::newRow("toPngRefusedFont") << QStringList{"to-png", "bad.mcm", "never.png"} << int(Refused)
                                      << "bad.mcm, line 3" << QString();
    QTest::newRow("fromPngWrongSize") << QStringList{"from-png", "odd.png", "never.mcm"} << int(Refused)
                                      << "odd.png: the picture is 200 x 300 pixels; a font sheet is 192 x 288"
                                      << QString();
    QTest::newRow("toPngUnwritable") << QStringList{"to-png", defaultFont, "no/such/folder/x.png"} << int(Refused)
                                     << "x.png: cannot be written" << QString();
    QTest::newRow("noCommand") << QStringList() << int(BadArguments) << "usage: qorfont" << QString();
    QTest::newRow("unknownCommand") << QStringList{"show", defaultFont} << int(BadArguments) << "unknown command"
                                    << QString();
    QTest::newRow("checkTwoFiles") << QStringList{"check", defaultFont, defaultFont} << int(BadArguments)
                                   << "check takes one file" << QString();
    QTest::newRow("scaleZero") << QStringList{"to-png", defaultFont, "a.png", "--scale", "0"} << int(BadArguments)
                               << "--scale takes a whole number from 1 to 8" << QString();
    QTest::newRow("scaleNine") << QStringList{"to-png", defaultFont, "a.png", "--scale", "9"} << int(BadArguments)
                               << "--scale takes a whole number from 1 to 8" << QString();
    QTest::newRow("scaleMissingNumber") << QStringList{"to-png", defaultFont, "a.png", "--scale"}
                                        << int(BadArguments) << "--scale takes" << QString();
    QTest::newRow("scaleWithFromPng") << QStringList{"from-png", "a.png", "b.mcm", "--scale", "2"}
                                      << int(BadArguments) << "--scale goes with to-png only" << QString();
}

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
    if (status != Done)
        QVERIFY2(out.isEmpty(), out.constData());
    if (!written.isEmpty())
        QVERIFY(QFileInfo(work.filePath(written)).isFile());
    QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("never.png"))));
    QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("never.mcm"))));
}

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

QTEST_GUILESS_MAIN(TestQorfont)
#include "tst_qorfont.moc"
