// The port check window: each finding as text with its command to copy, a
// second look after a fix, the way there from the status bar, and the window
// in both languages (pictures for the help and the notes on request).
#include "appsettings.h"
#include "fakesystem.h"
#include "mainwidget.h"
#include "namedchild.h"
#include "portcheckwindow.h"
#include "portfolder.h"
#include "startup.h"
#include "statuswidget.h"
#include "toolwidget.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

constexpr int Patience = 30000;  ///< ms; an upper bound for "it happened", never a speed check

// A machine where the user is not in dialout, minicom holds the FTDI adapter
// and its latency timer is the factory 16 ms; the adapter is published as COM3.
struct TroubledMachine
{
    // The user "pilot" (uid 1000) belongs only to group 1000, while /dev/ttyUSB0 is root:dialout
    // (gid 20) with mode 0660, so pilot can neither read nor write it; this gives the first
    // finding. Process 4242 gives the second and the adapter's latency the third.
    TroubledMachine()
    {
        system.addGroup(QStringLiteral("root"), 0);
        system.addGroup(QStringLiteral("dialout"), 20);
        system.addUser(QStringLiteral("pilot"), 1000, 1000);
        system.setUser(1000, QStringLiteral("pilot"), {1000});
        system.setOwnProcess(1500);
        system.addDevice(QStringLiteral("/dev/ttyUSB0"), 0, 20, 0660);
        // The final 16 is the latency timer in ms that the third finding reports as "16 ms".
        system.addUsbAdapter("0403", "6001", "FTDI", "FT232R USB UART", QStringLiteral("ttyUSB0"), 16);
        system.addProcess(4242, QStringLiteral("minicom"), {QStringLiteral("/dev/ttyUSB0")});
        ports.publish(QStringLiteral("COM3"), QStringLiteral("/dev/ttyUSB0"));
    }

    // Returns a new PortCheck over the fake root and the system itself, so a window checks the
    // machine as it is when it looks, including changes a test makes after the window opens.
    PortCheck check() const { return PortCheck(system.root(), &system); }

    FakeSystem system;
    PortFolder ports;
};

// Rows are numbered from 1, so this reads findingText1 up to findingText<count> in the order the
// window lists its findings.
QStringList rowTexts(const QWidget *window, int count)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts << namedChild<QLabel>(window, QStringLiteral("findingText%1").arg(i))->text();
    return texts;
}

} // namespace

class tst_PortCheckWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void findings_eachSentenceWithItsCommandToCopy();
    void checkAgain_showsWhatIsTrueNow();
    void noPortChosen_saysHowToGetOne();
    void statusBar_offersThePortCheckBesidePortTrouble_data();
    void statusBar_offersThePortCheckBesidePortTrouble();
    void mainWindow_portThatCannotOpen_leadsToItsCheck();
    void translations_bothLanguagesAndTheirPictures_data();
    void translations_bothLanguagesAndTheirPictures();
};

void tst_PortCheckWindow::initTestCase()
{
    Startup::registerResources();
}

// The three findings must appear in a fixed order: group membership, then the process holding the
// device, then the latency timer, with nothing after them.
void tst_PortCheckWindow::findings_eachSentenceWithItsCommandToCopy()
{
    TroubledMachine machine;
    QVERIFY(machine.system.isValid() && machine.ports.isValid());
    PortCheckWindow window(QStringLiteral("COM3"), nullptr, machine.check());
    // The window lives on the stack; if it deleted itself on close, it would be destroyed a second
    // time when the scope ends.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();

    QCOMPARE(window.windowTitle(), QStringLiteral("Port check"));
    QCOMPARE(namedChild<QLabel>(&window, "labelPortCheckSubject")->text(),
             QStringLiteral("Port check of COM3 (/dev/ttyUSB0)"));
    const QStringList texts = rowTexts(&window, 3);
    QVERIFY2(texts.at(0).contains(QLatin1String("\"dialout\"")), qPrintable(texts.at(0)));
    QVERIFY2(texts.at(1).contains(QLatin1String("\"minicom\" (process 4242)")), qPrintable(texts.at(1)));
    QVERIFY2(texts.at(2).contains(QLatin1String("16 ms")), qPrintable(texts.at(2)));
    QCOMPARE(namedChild<QLabel>(&window, "findingSeverity1")->text(), QStringLiteral("Blocks the port"));
    QCOMPARE(namedChild<QLabel>(&window, "findingSeverity3")->text(), QStringLiteral("Slows or disturbs the port"));
    QVERIFY(!window.findChild<QLabel *>(QStringLiteral("findingText4")));
    // What the system said is text, never markup.
    QCOMPARE(namedChild<QLabel>(&window, "findingText2")->textFormat(), Qt::PlainText);

    auto *command = namedChild<QLineEdit>(&window, "findingCommand2");
    QCOMPARE(command->text(), QStringLiteral("kill 4242"));
    QVERIFY(command->isReadOnly());
    auto *copy = namedChild<QPushButton>(&window, "pushButtonCopy1");
    QVERIFY(copy->isVisible());
    // Clearing first means the comparison below can only pass if this click put the text there,
    // not an earlier run.
    QGuiApplication::clipboard()->clear();
    copy->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("sudo usermod -aG dialout $USER"));
    // After a copy the button's label changes to confirm it, so the user sees that the click
    // worked.
    QCOMPARE(copy->text(), QStringLiteral("Copied"));
    // Only the start of the command is checked, so text after the sysfs path is not pinned down;
    // the path is built from the device's short name, ttyUSB0.
    namedChild<QPushButton>(&window, "pushButtonCopy3")->click();
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(
        QLatin1String("echo 1 | sudo tee /sys/bus/usb-serial/devices/ttyUSB0/latency_timer")));
}

void tst_PortCheckWindow::checkAgain_showsWhatIsTrueNow()
{
    TroubledMachine machine;
    QVERIFY(machine.system.isValid() && machine.ports.isValid());
    PortCheckWindow window(QStringLiteral("COM3"), nullptr, machine.check());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("findingText3")));

    // The user joined dialout and logged in again, closed minicom and ran the
    // latency command: nothing is left, and no row of before stays.
    machine.system.setUser(1000, QStringLiteral("pilot"), {1000, 20});
    // The call must succeed, so the fake process has an open file at this path; removing it leaves
    // minicom running but no longer holding the device.
    QVERIFY(QFile::remove(machine.system.onDisk(QStringLiteral("/proc/4242/fd/3"))));
    // The latency is now 1, read from a file deeper in the sysfs device tree than the path used in
    // the copied command.
    machine.system.addFile(
        QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/ttyUSB0/latency_timer"), "1\n");
    namedChild<QPushButton>(&window, "pushButtonCheckAgain")->click();

    // The check may still be running when the click returns, so this waits until the second row
    // has gone.
    QTRY_VERIFY(!window.findChild<QLabel *>(QStringLiteral("findingText2")));
    QVERIFY2(rowTexts(&window, 1).at(0).startsWith(QLatin1String("Nothing on this computer keeps /dev/ttyUSB0")),
             qPrintable(rowTexts(&window, 1).at(0)));
    // With all three problems gone, one row remains, marked "Note" and not a blocking or slowing
    // severity.
    QCOMPARE(namedChild<QLabel>(&window, "findingSeverity1")->text(), QStringLiteral("Note"));
    // A finding without a command has nothing to copy.
    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("pushButtonCopy1")));
}

void tst_PortCheckWindow::noPortChosen_saysHowToGetOne()
{
    PortFolder ports;  // empty: no port at all
    QVERIFY(ports.isValid());
    // An empty port name and a PortCheck made only from the port folder's path; the window is
    // never shown, because the subject and the rows are already set when it is built.
    PortCheckWindow window(QString(), nullptr, PortCheck(ports.path()));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(namedChild<QLabel>(&window, "labelPortCheckSubject")->text(), QStringLiteral("Port check"));
    QVERIFY(rowTexts(&window, 1).at(0).startsWith(QLatin1String("No serial port is chosen")));
}

void tst_PortCheckWindow::statusBar_offersThePortCheckBesidePortTrouble_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("text");

    // For "failure" the text is handed to the widget as it is; for "silence" only the port name is
    // passed and the widget must build this exact sentence itself.
    QTest::newRow("cannot open") << "failure" << "Cannot open COM3: Permission denied";
    QTest::newRow("opens, never answers") << "silence"
                                          << "COM3 does not answer: check that the module has power and that COM3 is its port";
}

void tst_PortCheckWindow::statusBar_offersThePortCheckBesidePortTrouble()
{
    QFETCH(QString, trouble);
    QFETCH(QString, text);

    statusWidget status;
    status.show();
    auto *offer = namedChild<QPushButton>(&status, "pushButtonPortCheck");
    // isVisible is false while any ancestor is hidden, so the widget is shown first; otherwise
    // this check would pass even if the offer were never hidden.
    QVERIFY(!offer->isVisible());
    if (trouble == QLatin1String("failure"))
        status.showPortFailure(text);
    else
        status.showNoAnswer(QStringLiteral("COM3"));

    QCOMPARE(status.text(), text);
    QVERIFY(offer->isVisible());  // seen without hovering
    QCOMPARE(offer->text(), QStringLiteral("Port check..."));
    // The spy is created before the click, so it records the single signal the click emits.
    QSignalSpy requested(&status, &statusWidget::portCheckRequested);
    QVERIFY(requested.isValid());
    offer->click();
    QCOMPARE(requested.count(), 1);

    // The next text is about something else: the offer goes with the trouble.
    status.statusTextChanged(quint16(253));
    QCOMPARE(status.text(), QStringLiteral("Connected"));
    QVERIFY(!offer->isVisible());
}

void tst_PortCheckWindow::mainWindow_portThatCannotOpen_leadsToItsCheck()
{
    // Removing saved settings before and after keeps a port chosen in another run from replacing
    // COM9, and leaves nothing behind for later tests.
    QFile::remove(AppSettings::filePath());
    // A port that leads to a file, not a device: listed, but it cannot open.
    PortFolder ports;
    QVERIFY(ports.isValid());
    // An ordinary empty file inside the port folder, which the check must recognise as not being a
    // serial device.
    const QString notADevice = ports.filePath(QStringLiteral("notADevice"));
    QFile file(notADevice);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(ports.publish(QStringLiteral("COM9"), notADevice));

    {
        // The window lives inside this block, so it is gone before the settings file is removed
        // again and anything it saved is removed as well.
        mainWidget window;
        window.show();
        auto *tool = window.findChild<toolWidget *>();
        // The port list is filled after the window opens, so the test waits, within Patience,
        // until COM9 is the current entry.
        QTRY_COMPARE_WITH_TIMEOUT(tool->portBox()->currentText(), QStringLiteral("COM9"), Patience);
        namedChild<QPushButton>(tool, "connectButton")->click();

        auto *offer = namedChild<QPushButton>(&window, "pushButtonPortCheck");
        QTRY_VERIFY_WITH_TIMEOUT(offer->isVisible(), Patience);
        QVERIFY2(window.findChild<statusWidget *>()->text().startsWith(QLatin1String("Cannot open COM9")),
                 qPrintable(window.findChild<statusWidget *>()->text()));
        offer->click();
        // The check window is a child of the main window with a fixed object name, which is how
        // the test finds it.
        auto *check = namedChild<PortCheckWindow>(&window, "portCheckWindow");
        QTRY_VERIFY(check->isVisible());
        QCOMPARE(check->portName(), QStringLiteral("COM9"));
        QVERIFY2(rowTexts(check, 1).at(0).startsWith(QStringLiteral("%1 is not a serial device").arg(notADevice)),
                 qPrintable(rowTexts(check, 1).at(0)));

        // Asked again: the same window, looked at again, not a second one.
        offer->click();
        // A second request reuses the existing child window instead of adding another.
        QCOMPARE(window.findChildren<PortCheckWindow *>().size(), 1);
    }
    QFile::remove(AppSettings::filePath());
}

void tst_PortCheckWindow::translations_bothLanguagesAndTheirPictures_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("blocks");

    QTest::newRow("English") << "en" << "Port check" << "Blocks the port";
    QTest::newRow("Chinese") << "zh" << "端口检查" << "阻碍端口";
}

void tst_PortCheckWindow::translations_bothLanguagesAndTheirPictures()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, blocks);

    QTranslator translator;
    // The .qm file is looked for in a "language" folder beside the test program; if loading fails,
    // its path is printed.
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/language/varora_%1.qm").arg(language);
    QVERIFY2(translator.load(file), qPrintable(file));
    QCoreApplication::installTranslator(&translator);
    // The translator is local, so the guard removes it on every exit, early QVERIFY failures
    // included; otherwise later tests would use a translator that no longer exists.
    const auto uninstall = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

    TroubledMachine machine;
    QVERIFY(machine.system.isValid() && machine.ports.isValid());
    // A second process with no open device, which makes the window list four rows instead of
    // three.
    machine.system.addProcess(812, QStringLiteral("brltty"));
    PortCheckWindow window(QStringLiteral("COM3"), nullptr, machine.check());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // A fixed size keeps the saved pictures the same size in both languages.
    window.resize(640, 560);
    window.show();
    // grab() is called only after the window is exposed, so the picture shows the window as it is
    // actually drawn.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), title);
    QCOMPARE(namedChild<QLabel>(&window, "findingSeverity1")->text(), blocks);
    // Every sentence in the window's language: the Chinese ones carry no English words but names.
    if (language == QLatin1String("zh")) {
        // " the " with its spaces serves as a sign of an English sentence; names in Latin letters
        // do not match it.
        for (const QString &text : rowTexts(&window, 4))
            QVERIFY2(!text.contains(QLatin1String(" the ")), qPrintable(text));
    }

    const QImage picture = window.grab().toImage();
    QVERIFY(!picture.isNull());
    // QOR_SCREENSHOT_DIR names where the pictures of the help and the notes go.
    const QString folder = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
    // Without the variable the picture is only checked for being non-null, and nothing is written.
    if (!folder.isEmpty())
        QVERIFY(picture.save(QDir(folder).filePath(QStringLiteral("portcheck-%1.png").arg(language))));
}

QTEST_MAIN(tst_PortCheckWindow)
#include "tst_portcheckwindow.moc"
