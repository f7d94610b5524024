/*
 * Drives PortCheck against scripted fake systems and one real pseudo-terminal, checking which
 * causes it reports for a serial device path, in what order, and with which sentences and shell
 * commands. Each data row carries a Scene, a callable that fills a fresh FakeSystem. The test body
 * runs that Scene, builds a PortCheck on the fake's root and calls checkDevice. causesOf and
 * describe flatten the findings so that any failing check prints every finding. Other slots cover
 * ordering by seriousness, files that would block a reader or hold text a shell would interpret, a
 * root taken from the environment, a PortFolder name mapped to its device, and the live machine.
 */
#include "fakesystem.h"
#include "helperprocess.h"
#include "portcheck.h"
#include "portfolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using Cause = PortFinding::Cause;
using Severity = PortFinding::Severity;
using Scene = std::function<void(FakeSystem &)>;
// Registers the Scene callable with the meta-type system so a QTest data column can hold it and
// QFETCH can return it.
Q_DECLARE_METATYPE(Scene)

namespace {

// The path most rows check; desktop() lists it among the files held by process 1500, which it
// marks as the checker's own process.
const QString usb0 = QStringLiteral("/dev/ttyUSB0");

// A desktop machine: the user "pilot" (1000) logged in with only their own
// group; "dialout" exists; nothing runs that matters.
void desktop(FakeSystem &system)
{
    system.addGroup(QStringLiteral("root"), 0);
    system.addGroup(QStringLiteral("dialout"), 20);
    system.addGroup(QStringLiteral("pilot"), 1000);
    system.addUser(QStringLiteral("root"), 0, 0);
    system.addUser(QStringLiteral("pilot"), 1000, 1000);
    // The session's only group is 1000; rows that need the user in gid 20 call setUser again,
    // which replaces this list.
    system.setUser(1000, QStringLiteral("pilot"), {1000});
    // Marks 1500 as our own process, so it must never be reported as holding the port even though
    // it has usb0 open.
    system.setOwnProcess(1500);
    system.addProcess(1, QStringLiteral("systemd"), {QStringLiteral("/dev/kmsg")});
    system.addProcess(1500, QStringLiteral("overlaydesk"), {usb0});  // ourselves, with the port open
}

// A USB adapter on ttyUSB0 that the user may use.
void usableAdapter(FakeSystem &system, const QString &vendor, const QString &product, const QString &maker,
                   const QString &name, int latencyTimer = -1)
{
    desktop(system);
    // Adds gid 20 to the session so the device's group is active, and the 0660 mode set next gives
    // that group read and write; together they leave no permission finding.
    system.setUser(1000, QStringLiteral("pilot"), {1000, 20});
    system.addDevice(usb0, 0, 20, 0660);
    // Ties the adapter's ids and strings to the kernel name ttyUSB0; the latency-timer rows pass
    // 16 or 1, and every other row keeps the default -1.
    system.addUsbAdapter(vendor, product, maker, name, QStringLiteral("ttyUSB0"), latencyTimer);
}

// Reduces the findings to their causes as ints, so a whole list can be compared against a
// QList<int> column with ==.
QList<int> causesOf(const QList<PortFinding> &findings)
{
    QList<int> causes;
    for (const PortFinding &finding : findings)
        causes << int(finding.cause);
    return causes;
}

// Renders each finding as one line of the form "[severity/cause] sentence $ command". This text is
// the failure message, and the forbidden fragments are searched in it, so commands are searched as
// well as sentences.
QString describe(const QList<PortFinding> &findings)
{
    QStringList lines;
    for (const PortFinding &finding : findings)
        lines << QStringLiteral("[%1/%2] %3 $ %4")
                     .arg(int(finding.severity))
                     .arg(int(finding.cause))
                     .arg(finding.sentence, finding.command);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// QTest runs the private slots in declaration order; each *_data slot supplies the rows for the
// slot of the same name without that suffix.
class TestPortCheck : public QObject
{
    Q_OBJECT

private slots:
    void findings_data();
    void findings();
    void findings_mostSeriousFirst();
    void hostileTree_noHangAndNothingUnquoted_data();
    void hostileTree_noHangAndNothingUnquoted();
    void environmentNamesTheRoot();
    void portFolderLink_checksItsTarget();
    void realMachine_findsTheProgramHoldingAPseudoTerminal();
};

// Builds one row per scene with six columns: the path to check, the causes expected in order,
// fragments the sentences must contain together, the exact list of commands, and fragments that
// may appear in no sentence and no command.
void TestPortCheck::findings_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QList<int>>("causes");        ///< in the order reported
    QTest::addColumn<QStringList>("saying");       ///< in the sentences, all of them
    QTest::addColumn<QStringList>("commands");     ///< each finding's command, in order
    QTest::addColumn<QStringList>("neverSaying");  ///< in no sentence and no command

    // A clean check still yields one NothingFound finding; its rows therefore expect a command
    // list holding a single empty string.
    const auto nothing = QList<int>{int(Cause::NothingFound)};

    // Permission: the group that really has access, or none.
    QTest::newRow("member of the device's group: nothing found")
        << Scene([](FakeSystem &s) { usableAdapter(s, "067b", "2303", "Prolific", "USB-Serial Controller"); })
        << usb0 << nothing << QStringList{"/dev/ttyUSB0"} << QStringList{""} << QStringList{};
    // The device has gid 20 and mode 0660, but the session lacks gid 20. Joining dialout is the
    // remedy, and the sentence must also say to log out, because a new group takes effect only at
    // a new login.
    QTest::newRow("not in dialout: join dialout")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.addDevice(usb0, 0, 20, 0660);
           })
        << usb0 << QList<int>{int(Cause::NoPermission)} << QStringList{"\"dialout\"", "/dev/ttyUSB0", "log out"}
        << QStringList{"sudo usermod -aG dialout $USER"} << QStringList{};
    // The device's group is looked up by gid 14, so the remedy names uucp and must not mention
    // dialout, even though dialout exists.
    QTest::newRow("device of group uucp: join uucp")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.addGroup(QStringLiteral("uucp"), 14);
               s.addDevice(usb0, 0, 14, 0660);
           })
        << usb0 << QList<int>{int(Cause::NoPermission)} << QStringList{"\"uucp\""}
        << QStringList{"sudo usermod -aG uucp $USER"} << QStringList{"dialout"};
    // Here /etc/group already lists pilot in dialout, but the session's groups from desktop()
    // still lack gid 20. The cause is therefore GroupNotYetActive, with no command and no usermod.
    QTest::newRow("joined dialout after logging in: log out and in")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.addGroup(QStringLiteral("dialout"), 20, {QStringLiteral("alice"), QStringLiteral("pilot")});
               s.addDevice(usb0, 0, 20, 0660);
           })
        << usb0 << QList<int>{int(Cause::GroupNotYetActive)} << QStringList{"\"dialout\"", "Log out and in"}
        << QStringList{""} << QStringList{"usermod"};
    // The device is owned by root, group root, with mode 0600, so no group may read and write it,
    // and joining root is never offered. The command writes a udev rule giving ttyS0 to dialout,
    // reloads the rules, triggers ttyS0 and then adds the user to dialout.
    QTest::newRow("ttyS0 of root:root 0600: no group helps, never join root")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.addDevice(QStringLiteral("/dev/ttyS0"), 0, 0, 0600);
           })
        << "/dev/ttyS0" << QList<int>{int(Cause::NoGroupHasAccess)}
        << QStringList{"No group may use /dev/ttyS0", "user root and group root", "crw-------", "would not help"}
        << QStringList{"echo 'KERNEL==\"ttyS0\", GROUP=\"dialout\", MODE=\"0660\"' | sudo tee "
                       "/etc/udev/rules.d/70-overlaydesk-serial.rules && sudo udevadm control --reload-rules && "
                       "sudo udevadm trigger --name-match=ttyS0 && sudo usermod -aG dialout $USER"}
        << QStringList{"-aG root", "\"root\" may"};
    // Same device, but the session already has gid 20, so the command chain stops after the
    // trigger, with no usermod and no log-out hint.
    QTest::newRow("ttyS0 of root:root, already in dialout: the rule alone")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.setUser(1000, QStringLiteral("pilot"), {1000, 20});
               s.addDevice(QStringLiteral("/dev/ttyS0"), 0, 0, 0600);
           })
        << "/dev/ttyS0" << QList<int>{int(Cause::NoGroupHasAccess)} << QStringList{"\"dialout\", which you are in"}
        << QStringList{"echo 'KERNEL==\"ttyS0\", GROUP=\"dialout\", MODE=\"0660\"' | sudo tee "
                       "/etc/udev/rules.d/70-overlaydesk-serial.rules && sudo udevadm control --reload-rules && "
                       "sudo udevadm trigger --name-match=ttyS0"}
        << QStringList{"usermod", "log out"};
    // Mode 0660 gives group root access, yet root is still never offered as a group to join; the
    // dialout rule is the remedy instead.
    QTest::newRow("root's group may use it: still no group to join")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.addDevice(QStringLiteral("/dev/ttyS0"), 0, 0, 0660);
           })
        << "/dev/ttyS0" << QList<int>{int(Cause::NoGroupHasAccess)} << QStringList{"crw-rw----"}
        << QStringList{"echo 'KERNEL==\"ttyS0\", GROUP=\"dialout\", MODE=\"0660\"' | sudo tee "
                       "/etc/udev/rules.d/70-overlaydesk-serial.rules && sudo udevadm control --reload-rules && "
                       "sudo udevadm trigger --name-match=ttyS0 && sudo usermod -aG dialout $USER"}
        << QStringList{"-aG root"};
    // Mode 0640 grants the group read only. Read without write counts as no access, so the rule
    // with MODE 0660 is offered even though the group is dialout.
    QTest::newRow("group without write: no group helps")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.addDevice(usb0, 0, 20, 0640);
           })
        << usb0 << QList<int>{int(Cause::NoGroupHasAccess)} << QStringList{"crw-r-----"}
        << QStringList{"echo 'KERNEL==\"ttyUSB0\", GROUP=\"dialout\", MODE=\"0660\"' | sudo tee "
                       "/etc/udev/rules.d/70-overlaydesk-serial.rules && sudo udevadm control --reload-rules && "
                       "sudo udevadm trigger --name-match=ttyUSB0 && sudo usermod -aG dialout $USER"}
        << QStringList{};
    // No desktop() here: only the root and uucp groups exist, so both the rule and usermod name
    // uucp, and dialout appears nowhere.
    QTest::newRow("a system with uucp only: the rule gives the device to uucp")
        << Scene([](FakeSystem &s) {
               s.addGroup(QStringLiteral("root"), 0);
               s.addGroup(QStringLiteral("uucp"), 14);
               s.setUser(1000, QStringLiteral("pilot"), {1000});
               s.addDevice(QStringLiteral("/dev/ttyS0"), 0, 0, 0600);
           })
        << "/dev/ttyS0" << QList<int>{int(Cause::NoGroupHasAccess)} << QStringList{"\"uucp\""}
        << QStringList{"echo 'KERNEL==\"ttyS0\", GROUP=\"uucp\", MODE=\"0660\"' | sudo tee "
                       "/etc/udev/rules.d/70-overlaydesk-serial.rules && sudo udevadm control --reload-rules && "
                       "sudo udevadm trigger --name-match=ttyS0 && sudo usermod -aG uucp $USER"}
        << QStringList{"dialout"};
    // A pseudo-terminal owned by uid 1001, which has no entry in the user list, so the sentence
    // names "user 1001"; no udev rule is offered for it.
    QTest::newRow("another user's pseudo-terminal: no rule to offer")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.addDevice(QStringLiteral("/dev/pts/7"), 1001, 5, 0620);
           })
        << "/dev/pts/7" << QList<int>{int(Cause::NoGroupHasAccess)} << QStringList{"user 1001"} << QStringList{""}
        << QStringList{"udev"};
    // Owner 1000 with mode 0600: the owner's bits alone are enough.
    QTest::newRow("the user owns it: nothing found")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.addDevice(usb0, 1000, 20, 0600);
           })
        << usb0 << nothing << QStringList{} << QStringList{""} << QStringList{};
    // Mode 0666 lets any user read and write.
    QTest::newRow("everyone may use it: nothing found")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.addDevice(usb0, 0, 0, 0666);
           })
        << usb0 << nothing << QStringList{} << QStringList{""} << QStringList{};
    // uid 0 gets NothingFound even on a root-only 0600 device.
    QTest::newRow("root may use anything: nothing found")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.setUser(0, QStringLiteral("root"), {0});
               s.addDevice(QStringLiteral("/dev/ttyS0"), 0, 0, 0600);
           })
        << "/dev/ttyS0" << nothing << QStringList{} << QStringList{""} << QStringList{};

    // Another program holding the port.
    QTest::newRow("held by minicom: its name and process id")
        << Scene([](FakeSystem &s) {
               usableAdapter(s, "067b", "2303", "Prolific", "USB-Serial Controller");
               s.addProcess(4242, QStringLiteral("minicom"), {QStringLiteral("/home/pilot/.minirc"), usb0});
               s.addProcess(4243, QStringLiteral("bash"), {QStringLiteral("/dev/ttyUSB1")});
           })
        << usb0 << QList<int>{int(Cause::HeldByProgram)} << QStringList{"\"minicom\"", "process 4242", "/dev/ttyUSB0"}
        << QStringList{"kill 4242"} << QStringList{"bash", "4243", "overlaydesk"};
    // The device is given as a by-id link whose relative target resolves to /dev/ttyUSB0. The
    // holder is matched on that kernel name, and the sentence names it.
    QTest::newRow("chosen by its by-id link, held by its kernel name")
        << Scene([](FakeSystem &s) {
               usableAdapter(s, "067b", "2303", "Prolific", "USB-Serial Controller");
               s.addLink(QStringLiteral("/dev/serial/by-id/usb-Prolific-if00-port0"), QStringLiteral("../../ttyUSB0"));
               s.addProcess(777, QStringLiteral("qorflash"), {usb0});
           })
        << "/dev/serial/by-id/usb-Prolific-if00-port0" << QList<int>{int(Cause::HeldByProgram)}
        << QStringList{"\"qorflash\"", "process 777", "/dev/ttyUSB0"} << QStringList{"kill 777"} << QStringList{};
    // Empty maker and name; only process 1500, our own, has the port open, so nothing is reported.
    QTest::newRow("held only by this program: nothing found")
        << Scene([](FakeSystem &s) { usableAdapter(s, "067b", "2303", "", ""); }) << usb0 << nothing
        << QStringList{} << QStringList{""} << QStringList{"overlaydesk"};

    // The braille display service.
    QTest::newRow("brltty and a CH340 adapter: the adapter's maker, remove brltty")
        << Scene([](FakeSystem &s) {
               usableAdapter(s, "1a86", "7523", "", "USB Serial");
               s.addProcess(812, QStringLiteral("brltty"));
           })
        << usb0 << QList<int>{int(Cause::BrailleService)} << QStringList{"brltty", "process 812", "1a86:7523", "USB Serial"}
        << QStringList{"sudo apt remove brltty"} << QStringList{};
    // No ttyUSB0 exists, but two USB devices do. DeviceMissing and BrailleService are reported in
    // that order; the sentences name the serial bridge by maker, name and ids, and leave out the
    // root hub.
    QTest::newRow("brltty took the adapter: port gone, the plugged adapter named")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.addUsbAdapter("1d6b", "0002", "Linux Foundation", "2.0 root hub");
               s.addUsbAdapter("10c4", "ea60", "Silicon Labs", "CP2102 USB to UART Bridge Controller");
               s.addProcess(812, QStringLiteral("brltty"));
           })
        << usb0 << QList<int>{int(Cause::DeviceMissing), int(Cause::BrailleService)}
        << QStringList{"no device /dev/ttyUSB0", "Silicon Labs CP2102", "10c4:ea60"}
        << QStringList{"sudo dmesg | tail -n 20", "sudo apt remove brltty"} << QStringList{"root hub"};
    // This vendor:product pair is not one the service claims, so the service running is no
    // finding.
    QTest::newRow("brltty and an adapter it leaves alone: nothing found")
        << Scene([](FakeSystem &s) {
               usableAdapter(s, "067b", "2303", "Prolific", "USB-Serial Controller");
               s.addProcess(812, QStringLiteral("brltty"));
           })
        << usb0 << nothing << QStringList{} << QStringList{""} << QStringList{"brltty"};
    // When the service's installed metainfo file is present, its modalias entries decide which
    // adapters are claimed. The adapter here is not listed, although row 232 reports it without
    // this file.
    QTest::newRow("brltty's installed list decides which adapters it takes")
        << Scene([](FakeSystem &s) {
               usableAdapter(s, "1a86", "7523", "", "");
               s.addProcess(812, QStringLiteral("brltty"));
               s.addFile(QStringLiteral("/usr/share/metainfo/org.a11y.brltty.metainfo.xml"),
                         "<provides><modalias>usb:v0403p6001*</modalias><modalias>usb:v0403pFE72*</modalias>"
                         "</provides>");
           })
        << usb0 << nothing << QStringList{} << QStringList{""} << QStringList{};
    // The only listed modalias matches this adapter, with the product id in upper case in the file
    // and in lower case on the device. With no maker or name, the sentence falls back to the id
    // pair and a generic adapter phrase.
    QTest::newRow("an adapter only the installed list names, without a maker: the chip's id")
        << Scene([](FakeSystem &s) {
               usableAdapter(s, "0403", "fe72", "", "");
               s.addProcess(812, QStringLiteral("brltty"));
               s.addFile(QStringLiteral("/usr/share/metainfo/org.a11y.brltty.metainfo.xml"),
                         "<modalias>usb:v0403pFE72*</modalias>");
           })
        << usb0 << QList<int>{int(Cause::BrailleService)} << QStringList{"0403:fe72", "USB-serial adapter"}
        << QStringList{"sudo apt remove brltty"} << QStringList{};
    // The checked device is a pseudo-terminal, not an adapter. The service is still reported, as
    // one that may claim an adapter plugged in later.
    QTest::newRow("brltty with a pseudo-terminal: it may take an adapter later")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.addDevice(QStringLiteral("/dev/pts/3"), 1000, 5, 0620);
               s.addProcess(812, QStringLiteral("brltty"));
           })
        << "/dev/pts/3" << QList<int>{int(Cause::BrailleService)} << QStringList{"WCH CH340", "braille display"}
        << QStringList{"sudo apt remove brltty"} << QStringList{};

    // The modem manager.
    QTest::newRow("ModemManager and an FTDI adapter: ignore this adapter")
        << Scene([](FakeSystem &s) {
               // The modem manager runs and the port has USB ids, so the command writes a udev
               // rule telling it to ignore this vendor and product only.
               usableAdapter(s, "0403", "6015", "FTDI", "FT230X Basic UART");
               s.addProcess(640, QStringLiteral("ModemManager"));
           })
        << usb0 << QList<int>{int(Cause::ModemManager)} << QStringList{"process 640", "0403:6015"}
        << QStringList{"echo 'ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6015\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"' | "
                       "sudo tee /etc/udev/rules.d/70-overlaydesk-modemmanager.rules && sudo udevadm control "
                       "--reload-rules"}
        << QStringList{};
    QTest::newRow("ModemManager and a port without USB ids: turn it off")
        << Scene([](FakeSystem &s) {
               // ttyACM0 has no adapter record, so no per-device rule can be written and the
               // command turns the whole service off instead.
               desktop(s);
               s.addDevice(QStringLiteral("/dev/ttyACM0"), 0, 20, 0666);
               s.addProcess(640, QStringLiteral("ModemManager"));
           })
        << "/dev/ttyACM0" << QList<int>{int(Cause::ModemManager)} << QStringList{"mobile-broadband"}
        << QStringList{"sudo systemctl disable --now ModemManager.service"} << QStringList{};

    // The FTDI latency timer.
    QTest::newRow("FTDI latency timer 16 ms: set it to 1")
        << Scene([](FakeSystem &s) { usableAdapter(s, "0403", "6001", "FTDI", "FT232R USB UART", 16); }) << usb0
        << QList<int>{int(Cause::SlowLatencyTimer)} << QStringList{"16 ms", "every block"}
        << QStringList{"echo 1 | sudo tee /sys/bus/usb-serial/devices/ttyUSB0/latency_timer && echo 'ACTION==\"add\", "
                       "SUBSYSTEM==\"usb-serial\", DRIVER==\"ftdi_sio\", ATTR{latency_timer}=\"1\"' | sudo tee "
                       "/etc/udev/rules.d/70-overlaydesk-ftdi-latency.rules"}
        << QStringList{};
    // A 1 ms timer gives no finding, and the word "latency" appears nowhere.
    QTest::newRow("FTDI latency timer 1 ms: nothing found")
        << Scene([](FakeSystem &s) { usableAdapter(s, "0403", "6001", "FTDI", "FT232R USB UART", 1); }) << usb0
        << nothing << QStringList{} << QStringList{""} << QStringList{"latency"};

    // What is there at all.
    QTest::newRow("no such device")
        << Scene([](FakeSystem &s) { desktop(s); }) << usb0 << QList<int>{int(Cause::DeviceMissing)}
        << QStringList{"no device /dev/ttyUSB0"} << QStringList{"sudo dmesg | tail -n 20"} << QStringList{};
    QTest::newRow("a regular file is no serial device")
        << Scene([](FakeSystem &s) {
               desktop(s);
               // A regular file at the device path is NotADevice, with no command.
               s.addFile(QStringLiteral("/dev/ttyUSB0"), "not a device");
           })
        << usb0 << QList<int>{int(Cause::NotADevice)} << QStringList{"not a serial device"} << QStringList{""}
        << QStringList{};
}

// Runs one row: builds the scene in a fresh FakeSystem, checks its device, then compares the
// causes, the sentence fragments, the exact commands and the forbidden fragments, printing all
// findings on any failure.
void TestPortCheck::findings()
{
    QFETCH(Scene, scene);
    QFETCH(QString, device);
    QFETCH(QList<int>, causes);
    QFETCH(QStringList, saying);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, neverSaying);

    FakeSystem system;
    QVERIFY(system.isValid());
    scene(system);
    // The fake's root folder and the fake itself go to the checker; the real-machine test instead
    // passes only an empty root.
    const QList<PortFinding> found = PortCheck(system.root(), &system).checkDevice(device);
    const QString all = describe(found);

    QVERIFY2(causesOf(found) == causes, qPrintable(all));
    QString sentences;
    QStringList foundCommands;
    for (const PortFinding &finding : found) {
        // Sentences are joined with newlines, so a fragment is sought in the sentences alone,
        // while the forbidden fragments are sought in describe()'s text.
        sentences += finding.sentence + QLatin1Char('\n');
        foundCommands << finding.command;
    }
    for (const QString &words : saying)
        QVERIFY2(sentences.contains(words), qPrintable(QStringLiteral("\"%1\" missing in:\n%2").arg(words, all)));
    // Commands are compared whole and in order, so a finding with no command must still add an
    // empty string to the list.
    QCOMPARE(foundCommands, commands);
    for (const QString &words : neverSaying)
        QVERIFY2(!all.contains(words), qPrintable(QStringLiteral("\"%1\" found in:\n%2").arg(words, all)));
}

// Sets up every cause at once: the user is not in gid 20, a screen process holds the port, the
// braille service and the modem manager run, and the timer is 16 ms.
void TestPortCheck::findings_mostSeriousFirst()
{
    FakeSystem system;
    QVERIFY(system.isValid());
    desktop(system);
    system.addDevice(usb0, 0, 20, 0660);
    system.addUsbAdapter("0403", "6001", "FTDI", "FT232R USB UART", QStringLiteral("ttyUSB0"), 16);
    system.addProcess(640, QStringLiteral("ModemManager"));
    system.addProcess(812, QStringLiteral("brltty"));
    system.addProcess(4242, QStringLiteral("screen"), {usb0});

    const QList<PortFinding> found = PortCheck(system.root(), &system).checkDevice(usb0);
    // The expected order is by seriousness, not the order in which the scene added things.
    const QList<int> expected{int(Cause::NoPermission), int(Cause::HeldByProgram), int(Cause::BrailleService),
                              int(Cause::ModemManager), int(Cause::SlowLatencyTimer)};
    QVERIFY2(causesOf(found) == expected, qPrintable(describe(found)));
    // BrailleService at index 2 blocks use, while ModemManager at index 3 only slows it.
    QCOMPARE(found.at(2).severity, Severity::Blocks);
    QCOMPARE(found.at(3).severity, Severity::Slows);
}

// Rows whose fake tree holds files that would block a reader, or text a shell would interpret. The
// check must finish and must either quote such text or offer no command.
void TestPortCheck::hostileTree_noHangAndNothingUnquoted_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QList<int>>("causes");
    QTest::addColumn<QStringList>("saying");
    QTest::addColumn<QStringList>("commands");

    // Replaces a fake file with a FIFO. A QVERIFY inside a lambda returns only from the lambda, so
    // the test body checks currentTestFailed after running the scene.
    const auto fifo = [](FakeSystem &s, const QString &path) {
        QFile::remove(s.onDisk(path));
        QVERIFY(::mkfifo(QFile::encodeName(s.onDisk(path)).constData(), 0644) == 0);
    };

    // With /etc/group unreadable, gid 20 has no name, so the group is shown as "20" and usermod
    // takes the number. The unreadable comm file leaves the program's name empty, and the
    // unreadable timer yields no finding.
    QTest::newRow("FIFOs where files belong: /etc/group, a program's name, the latency timer")
        << Scene([fifo](FakeSystem &s) {
               desktop(s);
               s.addDevice(usb0, 0, 20, 0660);
               s.addUsbAdapter("0403", "6001", "FTDI", "FT232R", QStringLiteral("ttyUSB0"), 16);
               s.addProcess(4242, QStringLiteral("minicom"), {usb0});
               fifo(s, QStringLiteral("/etc/group"));
               fifo(s, QStringLiteral("/proc/4242/comm"));
               fifo(s, QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/ttyUSB0/latency_timer"));
           })
        << usb0 << QList<int>{int(Cause::NoPermission), int(Cause::HeldByProgram)}
        << QStringList{"group \"20\"", "\"\" (process 4242)"} << QStringList{"sudo usermod -aG 20 $USER", "kill 4242"};
    // A link that points to itself must end as DeviceMissing.
    QTest::newRow("a link that leads to itself")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.addLink(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("ttyUSB0"));
           })
        << usb0 << QList<int>{int(Cause::DeviceMissing)} << QStringList{"/dev/ttyUSB0"}
        << QStringList{"sudo dmesg | tail -n 20"};
    // The escape character must be shown as '?', and the markup stays literal text inside the
    // quotes.
    QTest::newRow("a program name with markup and control characters is shown as text")
        << Scene([](FakeSystem &s) {
               usableAdapter(s, "067b", "2303", "", "");
               s.addProcess(4242, QStringLiteral("<b>x</b>\x1b[2J"), {usb0});
           })
        << usb0 << QList<int>{int(Cause::HeldByProgram)} << QStringList{"\"<b>x</b>?[2J\""}
        << QStringList{"kill 4242"};
    // A group name with spaces and a semicolon goes into usermod inside single quotes, while the
    // sentence shows it in double quotes.
    QTest::newRow("a group name a shell would read is quoted")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.addGroup(QStringLiteral("a b;rm -rf ~"), 30);
               s.addDevice(usb0, 0, 30, 0660);
           })
        << usb0 << QList<int>{int(Cause::NoPermission)} << QStringList{"\"a b;rm -rf ~\""}
        << QStringList{"sudo usermod -aG 'a b;rm -rf ~' $USER"};
    // A device name holding $( ) gets no command at all. Process 4243's fd 0 is made a FIFO, so
    // looking through descriptors must not open it for reading.
    QTest::newRow("a device name a shell would read gets no command")
        << Scene([](FakeSystem &s) {
               desktop(s);
               s.addDevice(QStringLiteral("/dev/tty$(reboot)"), 0, 0, 0600);
               s.addProcess(4243, QStringLiteral("screen"), {});
               QFile::remove(s.onDisk(QStringLiteral("/proc/4243/fd/0")));
               QVERIFY(::mkfifo(QFile::encodeName(s.onDisk(QStringLiteral("/proc/4243/fd/0"))).constData(), 0644) == 0);
           })
        << "/dev/tty$(reboot)" << QList<int>{int(Cause::NoGroupHasAccess)}
        << QStringList{"No group may use /dev/tty$(reboot)"} << QStringList{""};
}

void TestPortCheck::hostileTree_noHangAndNothingUnquoted()
{
    QFETCH(Scene, scene);
    QFETCH(QString, device);
    QFETCH(QList<int>, causes);
    QFETCH(QStringList, saying);
    QFETCH(QStringList, commands);

    FakeSystem system;
    QVERIFY(system.isValid());
    scene(system);
    // A failed QVERIFY inside the scene only left the lambda; stop here rather than check a
    // half-built tree.
    if (QTest::currentTestFailed())
        return;
    // A FIFO read would wait for a writer forever: the test would time out here.
    const QList<PortFinding> found = PortCheck(system.root(), &system).checkDevice(device);
    const QString all = describe(found);
    QVERIFY2(causesOf(found) == causes, qPrintable(all));
    // Unlike findings(), the fragments here are sought in the whole describe() text, commands
    // included.
    for (const QString &words : saying)
        QVERIFY2(all.contains(words), qPrintable(QStringLiteral("\"%1\" missing in:\n%2").arg(words, all)));
    QStringList foundCommands;
    for (const PortFinding &finding : found)
        foundCommands << finding.command;
    QCOMPARE(foundCommands, commands);
}

// With QOR_SYSTEM_ROOT set, rootFromEnvironment returns the fake's root, and a default-built
// PortCheck reads under that root, so the planted regular file is reported as NotADevice.
void TestPortCheck::environmentNamesTheRoot()
{
    FakeSystem system;
    QVERIFY(system.isValid());
    system.addFile(QStringLiteral("/dev/ttyUSB7"), "a file where the device should be");
    qputenv("QOR_SYSTEM_ROOT", QFile::encodeName(system.root()));
    // Unsets the variable on every exit, including a failed QCOMPARE, so later tests see the real
    // root.
    const auto restore = qScopeGuard([] { qunsetenv("QOR_SYSTEM_ROOT"); });

    QCOMPARE(PortCheck::rootFromEnvironment(), system.root());
    const QList<PortFinding> found = PortCheck().checkDevice(QStringLiteral("/dev/ttyUSB7"));
    QVERIFY2(causesOf(found) == QList<int>{int(Cause::NotADevice)}, qPrintable(describe(found)));
}

// COM3 is published to point at /dev/ttyUSB5, and devicePathForPort returns that path. Checking it
// in the fake system reports on the target itself: NoPermission, since the device is root:20 0660
// and the session lacks gid 20.
void TestPortCheck::portFolderLink_checksItsTarget()
{
    PortFolder ports;
    QVERIFY(ports.isValid());
    QVERIFY(ports.publish(QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB5")));  // absent on this machine too
    QCOMPARE(PortCheck::devicePathForPort(QStringLiteral("COM3")), QStringLiteral("/dev/ttyUSB5"));

    FakeSystem system;
    QVERIFY(system.isValid());
    desktop(system);
    system.addDevice(QStringLiteral("/dev/ttyUSB5"), 0, 20, 0660);
    const QList<PortFinding> found =
        PortCheck(system.root(), &system).checkDevice(PortCheck::devicePathForPort(QStringLiteral("COM3")));
    QVERIFY2(causesOf(found) == QList<int>{int(Cause::NoPermission)}, qPrintable(describe(found)));
}

// Opens a real pseudo-terminal and starts sleep with its slave as standard input. Expects a
// HeldByProgram finding naming sleep with its own process id, and none naming this test process,
// which also holds both ends open.
void TestPortCheck::realMachine_findsTheProgramHoldingAPseudoTerminal()
{
    int master = -1;
    int slave = -1;
    // openpty writes the slave's path into this buffer.
    char name[128] = {};
    QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
    // Closes both descriptors whatever the outcome of the checks below.
    const auto closePty = qScopeGuard([&] {
        ::close(slave);
        ::close(master);
    });
    const QString device = QString::fromLocal8Bit(name);

    // A program of ours with the terminal as its input: found by name and id.
    HelperProcess holder(QStringLiteral("sleep"), {QStringLiteral("30")});
    holder.setStandardInputFile(device);
    QVERIFY2(holder.start(), qPrintable(holder.errorString()));

    QElapsedTimer clock;
    clock.start();
    // An empty root means the live file system; the elapsed time is only logged, never checked.
    const QList<PortFinding> found = PortCheck(QString()).checkDevice(device);
    qInfo("The check of this machine took %lld ms", qlonglong(clock.elapsed()));
    const QString all = describe(found);
    bool named = false;
    for (const PortFinding &finding : found) {
        // The cause, the quoted name and the kill command with the helper's id must all hold on
        // the same finding.
        if (finding.cause == Cause::HeldByProgram && finding.sentence.contains(QLatin1String("\"sleep\""))
            && finding.command == QStringLiteral("kill %1").arg(holder.processId()))
            named = true;
    }
    QVERIFY2(named, qPrintable(all));
    // This test program has the terminal open too, and is not reported.
    QVERIFY2(!all.contains(QStringLiteral("kill %1").arg(QCoreApplication::applicationPid())), qPrintable(all));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestPortCheck)
#include "tst_portcheck.moc"
