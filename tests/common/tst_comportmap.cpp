/*
 * Tests how ComPortMap turns COM-style names into devices: reading the number from a name, the
 * Windows device name, the automatic rule between COM numbers and Linux tty names, and listing and
 * mapping ports through a folder of COM entries. The folder tests create a PortFolder and fill it
 * with symbolic links to one plain file. They then compare what availablePortNames, availablePorts
 * and deviceForPortName report.
 */
#include "comportmap.h"
#include "portfolder.h"

#include <QFile>
#include <QTest>

class TestComPortMap : public QObject
{
    Q_OBJECT

private slots:
    void windowsName_data();
    void windowsName();
    void automaticRule_data();
    void automaticRule();
    void folder_listsOnlyLiveComEntries();
    void folder_listsOnlyNamesThatMapBack_data();
    void folder_listsOnlyNamesThatMapBack();
    void folder_mapsBothDirections();
};

void TestComPortMap::windowsName_data()
{
    QTest::addColumn<QString>("portName");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("device");

    QTest::newRow("COM9 plain") << "COM9" << 9 << "COM9";
    QTest::newRow("COM12 namespace") << "COM12" << 12 << "\\\\.\\COM12";
    QTest::newRow("COM10 namespace") << "COM10" << 10 << "\\\\.\\COM10";
    QTest::newRow("COM1 plain") << "COM1" << 1 << "COM1";
    // Without a decimal number after COM, the number is 0 and the name passes through unchanged.
    QTest::newRow("no number counts as 0") << "COM" << 0 << "COM";
    QTest::newRow("letters count as 0") << "COMx12" << 0 << "COMx12";
    QTest::newRow("leading zero is decimal") << "COM012" << 12 << "\\\\.\\COM012";
}

void TestComPortMap::windowsName()
{
    QFETCH(QString, portName);
    QFETCH(int, number);
    QFETCH(QString, device);
    QCOMPARE(ComPortMap::portNumber(portName), number);
    QCOMPARE(ComPortMap::windowsDeviceName(portName), device);
}

void TestComPortMap::automaticRule_data()
{
    QTest::addColumn<QString>("tty");
    QTest::addColumn<int>("number");

    // Each family has its own hundred: ttyS n is n + 1, ttyUSB n is 101 + n, ttyACM n is 201 + n
    // and ttyAMA n is 301 + n, so ttyUSB17 gives 118.
    QTest::newRow("ttyS0") << "ttyS0" << 1;
    QTest::newRow("ttyS31") << "ttyS31" << 32;
    QTest::newRow("ttyUSB0") << "ttyUSB0" << 101;
    QTest::newRow("ttyUSB17") << "ttyUSB17" << 118;
    QTest::newRow("ttyACM0") << "ttyACM0" << 201;
    QTest::newRow("ttyAMA3") << "ttyAMA3" << 304;
    // More than two digits, another prefix, a bare prefix or a sign all give 0.
    QTest::newRow("three digits are not a family") << "ttyS100" << 0;
    QTest::newRow("other driver") << "ttySAC0" << 0;
    QTest::newRow("bare prefix") << "ttyUSB" << 0;
    QTest::newRow("sign") << "ttyS+1" << 0;
}

void TestComPortMap::automaticRule()
{
    QFETCH(QString, tty);
    QFETCH(int, number);
    QCOMPARE(ComPortMap::automaticPortNumber(tty), number);
    // For valid names the rule must invert, so automaticTtyName(118) returns ttyUSB17.
    if (number > 0)
        QCOMPARE(ComPortMap::automaticTtyName(number), tty);
}

void TestComPortMap::folder_listsOnlyLiveComEntries()
{
    PortFolder dir;
    QVERIFY(dir.isValid());
    QFile target(dir.filePath("device"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.close();
    QVERIFY(QFile::link(target.fileName(), dir.filePath("COM12")));
    QVERIFY(QFile::link(target.fileName(), dir.filePath("COM3")));
    // COM4 points at a missing file, COMX has no number and ttyUSB0 is not a COM name, so none of
    // them is listed.
    QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("COM4")));    // dangling
    QVERIFY(QFile::link(target.fileName(), dir.filePath("COMX")));       // not a port
    QVERIFY(QFile::link(target.fileName(), dir.filePath("ttyUSB0")));

    // COM3 comes before COM12, so names are ordered by number, not as text.
    QCOMPARE(ComPortMap::availablePortNames(), QStringList({"COM3", "COM12"}));
}

void TestComPortMap::folder_listsOnlyNamesThatMapBack_data()
{
    QTest::addColumn<QStringList>("entries");  ///< links in the folder, all to one live device
    QTest::addColumn<QStringList>("listed");
    // Each listed name opens its own entry: COM<n> with n written as COM%1 writes it.
    QTest::newRow("leading zeros") << QStringList{"COM007"} << QStringList();
    QTest::newRow("leading zeros beside the plain name") << QStringList{"COM7", "COM007"} << QStringList{"COM7"};
    QTest::newRow("past the int range") << QStringList{"COM99999999999"} << QStringList();
    QTest::newRow("zero") << QStringList{"COM0"} << QStringList();
    // 2147483647 is the largest int and is listed; one more, a longer run of digits, COM0 and a
    // non-ASCII digit are all refused.
    QTest::newRow("largest int") << QStringList{"COM2147483647"} << QStringList{"COM2147483647"};
    QTest::newRow("one past the largest int") << QStringList{"COM2147483648"} << QStringList();
    QTest::newRow("non-ASCII digits") << QStringList{QStringLiteral("COM\u0663")} << QStringList();
}

void TestComPortMap::folder_listsOnlyNamesThatMapBack()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, listed);
    PortFolder dir;
    QVERIFY(dir.isValid());
    QFile target(dir.filePath("device"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.close();
    for (const QString &entry : entries)
        QVERIFY(QFile::link(target.fileName(), dir.filePath(entry)));

    QCOMPARE(ComPortMap::availablePortNames(), listed);
    QStringList named;
    // availablePorts must name the same ports in the same order.
    for (const ComPortMap::PortDetails &port : ComPortMap::availablePorts())
        named << port.name;
    QCOMPARE(named, listed);
    for (const QString &name : listed)
        QCOMPARE(ComPortMap::deviceForPortName(name), dir.filePath(name));
}

void TestComPortMap::folder_mapsBothDirections()
{
    PortFolder dir;
    QVERIFY(dir.isValid());

    // Inside the folder, both a name and a number map to the entry path even though the folder is
    // empty here; a tty name maps to an empty string.
    QCOMPARE(ComPortMap::deviceForPortName("COM12"), dir.filePath("COM12"));
    QCOMPARE(ComPortMap::deviceForPortNumber(12), dir.filePath("COM12"));
    QCOMPARE(ComPortMap::deviceForPortName("COM9"), dir.filePath("COM9"));
    QCOMPARE(ComPortMap::deviceForPortName("ttyUSB0"), QString());

    // With QOR_COM_DIR unset, the expected devices follow the automatic rule: COM102 is ttyUSB1
    // (102 - 101) and COM1 is ttyS0.
    qunsetenv("QOR_COM_DIR");
#ifdef Q_OS_LINUX
    QCOMPARE(ComPortMap::deviceForPortName("COM102"), QString("/dev/ttyUSB1"));
    QCOMPARE(ComPortMap::deviceForPortNumber(1), QString("/dev/ttyS0"));
#endif
}

QTEST_GUILESS_MAIN(TestComPortMap)
#include "tst_comportmap.moc"
