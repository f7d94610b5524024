// The one serial set-up of the link and the loader: the settings, a refused
// open with its reason, and low latency, which a pseudo-terminal refuses
// without harm. Set QOR_TEST_SERIAL_PORT to a real adapter (a device path such
// as /dev/ttyUSB0) to check that low latency is taken and given back.
#include "serialportsetup.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTest>

#include <fcntl.h>
#include <linux/serial.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A raw pseudo-terminal: the slave is the "serial device", the test talks
// through the master.
class PseudoTerminal
{
public:
    // Tests SerialPortSetup, which opens a QSerialPort with fixed settings and reports whether it
    // turned on the driver's low-latency flag. A refused open must leave the port closed and name
    // the reason in errorString. A pseudo-terminal must open with the expected settings and carry
    // a frame both ways, though it keeps no latency flag. A real adapter named in the environment
    // must have the flag set while open and back at its earlier value after close. PseudoTerminal
    // owns both descriptors of a raw pair, and lowLatencyFlag reads the flag straight from the
    // driver to check what the setup reports.
    PseudoTerminal()
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[256] = {};
        // cfmakeraw leaves the slave with no echo or line editing, so bytes pass unchanged; the
        // path is set only on success, which is what isValid tests.
        if (openpty(&master, &slave, name, &raw, nullptr) == 0)
            path = QString::fromLocal8Bit(name);
    }
    ~PseudoTerminal()
    {
        // Only descriptors openpty filled are closed; they stay -1 otherwise.
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    // Copying is deleted so no two objects close the same descriptors.
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool isValid() const { return !path.isEmpty(); }
    QString slavePath() const { return path; }
    int masterFd() const { return master; }

private:
    int master = -1;
    int slave = -1;
    QString path;
};

// The driver's low-latency flag of an open device; -1 when it keeps none.
int lowLatencyFlag(const QSerialPort &port)
{
    serial_struct settings{};
    // A driver without serial settings, such as a pseudo-terminal, fails this ioctl, which gives
    // -1.
    if (::ioctl(int(port.handle()), TIOCGSERIAL, &settings) != 0)
        return -1;
    return (settings.flags & ASYNC_LOW_LATENCY) ? 1 : 0;
}

} // namespace

class TestSerialPortSetup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void refusedOpen_data();
    void refusedOpen();
    void pseudoTerminal_refusesLowLatencyAndStillCarriesBytes();
    void realPort_lowLatencyWhileOpenThenGivenBack();
};

void TestSerialPortSetup::cleanup()
{
    // Clears the rule that turns on serial info messages, so it does not carry over into the next
    // test.
    QLoggingCategory::setFilterRules(QString());
}

void TestSerialPortSetup::refusedOpen_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("reason");
    // An empty device name is expected to be refused with "no such port" in the reason.
    QTest::newRow("not a port of this system") << QString() << "no such port";
    QTest::newRow("device missing") << "/nonexistent/ttyUSB9" << "No such file or directory";
}

void TestSerialPortSetup::refusedOpen()
{
    QFETCH(QString, device);
    QFETCH(QString, reason);
    QSerialPort port;
    SerialPortSetup setup;
    QVERIFY(!setup.open(port, device));
    QVERIFY2(setup.errorString().contains(reason), qPrintable(setup.errorString()));
    QVERIFY(!port.isOpen());
    QVERIFY(!setup.hasTurnedOnLowLatency());
    // Closing a port that never opened is called here to show it is harmless.
    setup.close(port);  // harmless on a port that never opened
}

void TestSerialPortSetup::pseudoTerminal_refusesLowLatencyAndStillCarriesBytes()
{
    PseudoTerminal pty;
    QVERIFY(pty.isValid());
    // Off unless asked for: a user sees nothing of it.
    QVERIFY(!serialLog().isInfoEnabled());
    // ignoreMessage makes the test fail if the expected info line is never logged, so this checks
    // the refusal is reported once the category is on.
    QLoggingCategory::setFilterRules(QStringLiteral("qor.serial.info=true"));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("no low latency, the driver does not offer it")));

    QSerialPort port;
    SerialPortSetup setup;
    QVERIFY2(setup.open(port, pty.slavePath()), qPrintable(setup.errorString()));
    QVERIFY(!setup.hasTurnedOnLowLatency());
    QCOMPARE(port.baudRate(), qint32(QSerialPort::Baud115200));
    QCOMPARE(port.dataBits(), QSerialPort::Data8);
    QCOMPARE(port.parity(), QSerialPort::NoParity);
    QCOMPARE(port.stopBits(), QSerialPort::OneStop);
    QCOMPARE(port.flowControl(), QSerialPort::NoFlowControl);
    QCOMPARE(port.openMode(), QIODevice::ReadWrite);

    // Both ways, as before.
    const QByteArray frame = QByteArray::fromHex("abcd00000021") + QByteArray(56, '\0') + QByteArray::fromHex("41eb");
    QCOMPARE(port.write(frame), qint64(frame.size()));
    // Passes whether the wait saw the bytes go out or nothing was left pending by then.
    QVERIFY(port.waitForBytesWritten(1000) || port.bytesToWrite() == 0);
    QByteArray seen(frame.size(), '\0');
    qsizetype got = 0;
    // Reads through the master until the whole frame arrives, adding any partial read at offset
    // `got`; 100 tries of 10 ms bound the wait to about one second.
    for (int tries = 0; got < frame.size() && tries < 100; ++tries) {
        const ssize_t n = ::read(pty.masterFd(), seen.data() + got, size_t(frame.size() - got));
        if (n > 0)
            got += n;
        else
            QTest::qWait(10);
    }
    QCOMPARE(seen, frame);
    // The reverse direction: bytes written to the master must reach the port.
    QCOMPARE(::write(pty.masterFd(), frame.constData(), size_t(frame.size())), ssize_t(frame.size()));
    for (int tries = 0; port.bytesAvailable() < frame.size() && tries < 100; ++tries)
        port.waitForReadyRead(10);
    QCOMPARE(port.readAll(), frame);

    setup.close(port);
    QVERIFY(!port.isOpen());
}

void TestSerialPortSetup::realPort_lowLatencyWhileOpenThenGivenBack()
{
    const QString device = qEnvironmentVariable("QOR_TEST_SERIAL_PORT");
    if (device.isEmpty())
        QSKIP("set QOR_TEST_SERIAL_PORT to a serial adapter's device to run this");

    QSerialPort probe(device);
    QVERIFY2(probe.open(QIODevice::ReadWrite), qPrintable(probe.errorString()));
    // The flag as the driver keeps it before the setup touches it.
    const int before = lowLatencyFlag(probe);
    probe.close();
    if (before < 0)
        QSKIP("this device's driver keeps no latency setting");

    QSerialPort port;
    SerialPortSetup setup;
    QVERIFY2(setup.open(port, device), qPrintable(setup.errorString()));
    const int during = lowLatencyFlag(port);
    // Both 0 means the driver ignored the request, so there is nothing to restore and the test
    // skips.
    if (before == 0 && during == 0) {
        QVERIFY(!setup.hasTurnedOnLowLatency());
        setup.close(port);
        QSKIP("this device's driver refuses low latency");
    }
    QCOMPARE(during, 1);
    // The setup counts as having turned it on only if it was off before; a flag already on was not
    // its doing.
    QCOMPARE(setup.hasTurnedOnLowLatency(), before == 0);
    setup.close(port);

    QVERIFY(probe.open(QIODevice::ReadWrite));
    // After close, the flag must be back at the value it had before the setup opened the port.
    QCOMPARE(lowLatencyFlag(probe), before);
}

QTEST_GUILESS_MAIN(TestSerialPortSetup)
#include "tst_serialportsetup.moc"
