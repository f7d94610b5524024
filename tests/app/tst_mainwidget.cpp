/*
 * Drives the whole main window with real clicks and signals against ports published in a
 * PortFolder, some of them answered by a SimulatedModule, and checks what reaches the tool bar,
 * the status bar, the two pages and the settings file. init and cleanup give each case a fresh
 * port folder and no sys.ini, and makeWindow waits until the window has listed its ports and
 * restored the saved one. Menus and message boxes run their own event loops, so they are answered
 * from timers. What the window stores is read back from sys.ini only after the window is
 * destroyed, since the port is written at exit.
 */
#include "appsettings.h"
#include "archivecontents.h"
#include "basicsettingpage.h"
#include "contentwidget.h"
#include "devicestate.h"
#include "diagnosticsrequest.h"
#include "diagnosticswindow.h"
#include "fifoguard.h"
#include "fontdialog.h"
#include "fontgridwidget.h"
#include "mainwidget.h"
#include "namedchild.h"
#include "portfolder.h"
#include "simulatedmodule.h"
#include "startup.h"
#include "statuswidget.h"
#include "testfirmware.h"
#include "toolwidget.h"
#include "trafficrecordtext.h"
#include "updatesettingpage.h"
#include "vuzivevovadu.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>

class tst_MainWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void portRestore_selectsExactlySavedName_data();
    void portRestore_selectsExactlySavedName();
    void refresh_newPortListReachesPortBox();
    void refreshWhileConnected_upgradeAndExitKeepThePortInUse();

    void closeRequest_reachesToolBarBeforeStatusBar_data();
    void closeRequest_reachesToolBarBeforeStatusBar();
    void portLost_toolBarBackToConnect_data();
    void portLost_toolBarBackToConnect();

    void pageChange_refreshesBothPages();
    void pageChange_nullCurrentFallsBackToPrevious();
    void parametersChanged_refreshesPagesKeepsVisiblePage();
    void basicPageNotice_reachesStatusBar();
    void parametersUploaded_clearsTheBasicPageHighlight();

    void dialogs_openCentredOnTheWindow_data();
    void dialogs_openCentredOnTheWindow();

    void feedback_startsVoxboxBesideProgramNeverFromWorkingDir_data();
    void feedback_startsVoxboxBesideProgramNeverFromWorkingDir();

    void startLanguage_loadsTranslation_data();
    void startLanguage_loadsTranslation();
    void languageMenu_choiceStoredStartupLanguageStaysMarked_data();
    void languageMenu_choiceStoredStartupLanguageStaysMarked();
    void unwritableSettings_languageChoiceGivesNotice_data();
    void unwritableSettings_languageChoiceGivesNotice();
    void unwritableSettings_portAtExitGivesNotice_data();
    void unwritableSettings_portAtExitGivesNotice();
    void unusableSettings_windowStartsWithDefaultsAndNotice_data();
    void unusableSettings_windowStartsWithDefaultsAndNotice();

    void saveDiagnostics_opensWindowListingEveryPart_data();
    void saveDiagnostics_opensWindowListingEveryPart();
    void diagnosticsChannel_answersWithTheLinkRecord();

private:
    void publishPorts(const QStringList &names);
    // Records each message box as "title|text" and closes it; picks menu entry
    // `choice` once (-1: none).
    void answerModals(QTimer &driver, QStringList *boxes, int choice);
    // Called both before and after each case, so no case sees settings left by another.
    static void removeSettingsFile();
    std::unique_ptr<mainWidget> makeWindow();
    static QString settingsValue(const char *key);

    // Names published here point at /dev/null unless a simulated module delivers its own port into
    // the same folder; it is made in init and reset in cleanup.
    std::unique_ptr<PortFolder> ports;
};

void tst_MainWidget::initTestCase()
{
    Startup::registerResources();
}

void tst_MainWidget::removeSettingsFile()
{
    // A case below leaves sys.ini as a folder.
    const QFileInfo info(AppSettings::filePath());
    // A real folder is removed with its contents, while a file or a symbolic link is only
    // unlinked, so a link to a folder never has its target emptied.
    if (info.isDir() && !info.isSymLink())
        QDir(info.filePath()).removeRecursively();
    else
        QFile::remove(info.filePath());
}

void tst_MainWidget::answerModals(QTimer &driver, QStringList *boxes, int choice)
{
    // Polls every 20 ms, because the code it answers blocks inside its own loop.
    driver.setInterval(20);
    connect(&driver, &QTimer::timeout, this, [boxes, choice, chosen = false]() mutable {
        // Message boxes are answered first and on every tick, so each notice in a run is recorded.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes->append(box->windowTitle() + QLatin1Char('|') + box->text());
            box->accept();
            return;
        }
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // The menu entry is picked at most once; later menus are left for the code under test to
        // close.
        if (!menu || chosen || choice < 0)
            return;
        chosen = true;
        // value() gives a null action for an index out of range.
        menu->setActiveAction(menu->actions().value(choice));
        // The Return key is sent from a single shot and not from inside this handler, so a notice
        // that the choice opens can still be answered by this timer.
        QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Return); });
    });
    driver.start();
}

void tst_MainWidget::init()
{
    // Each case starts from default settings.
    removeSettingsFile();
    ports = std::make_unique<PortFolder>();
    QVERIFY(ports->isValid());
}

void tst_MainWidget::cleanup()
{
    ports.reset();
    removeSettingsFile();
}

void tst_MainWidget::publishPorts(const QStringList &names)
{
    // QVERIFY here only leaves this helper: a failure is recorded and the caller goes on.
    for (const QString &name : names)
        QVERIFY(ports->publish(name, QStringLiteral("/dev/null")));
}

std::unique_ptr<mainWidget> tst_MainWidget::makeWindow()
{
    auto window = std::make_unique<mainWidget>();
    window->show();
    // The ports are listed and the saved one chosen right after the first paint.
    if (!QTest::qWaitFor([&] { return window->isStartCompleted(); }))
        qWarning("the window's start did not complete");
    return window;
}

void tst_MainWidget::unusableSettings_windowStartsWithDefaultsAndNotice_data()
{
    QTest::addColumn<QString>("kind");  ///< what sys.ini is
    QTest::addColumn<QString>("notice");
    QTest::newRow("FIFO") << "fifo" << "The settings file %1 is not a regular file";
    // The 30 MB file also holds lang=1, so a window that read it would start in language 1, not 0.
    QTest::newRow("30 MB") << "large" << "The settings file %1 was larger than 65536 bytes and is kept as";
}

void tst_MainWidget::unusableSettings_windowStartsWithDefaultsAndNotice()
{
    QFETCH(QString, kind);
    QFETCH(QString, notice);
    const QString ini = AppSettings::filePath();
    std::unique_ptr<FifoGuard> fifo;
    // FifoGuard puts a FIFO at the settings path; the check at the end fails if the window opened
    // it.
    if (kind == QLatin1String("fifo")) {
        fifo = std::make_unique<FifoGuard>(ini);
        QVERIFY(fifo->isValid());
    } else {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[System]\nlang=1\nPort=COM3\n");
        // The valid settings are grown to 30,000,000 bytes, far above the 65536-byte limit the
        // notice names.
        QVERIFY(f.resize(30 * 1000 * 1000));
    }
    // Removes every copy the window set aside under a sys.ini.too-large-* name, even when a check
    // below returns early.
    const auto removeAside = qScopeGuard([&] {
        for (const QString &name : QFileInfo(ini).dir().entryList({QStringLiteral("sys.ini.too-large-*")}))
            QFile::remove(QFileInfo(ini).dir().filePath(name));
    });

    auto window = makeWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(window->language(), 0);  // the defaults
    // Made with the window, shown once its loop runs.
    auto *box = namedChild<QMessageBox>(window.get(), "settingsNotice");
    QTRY_VERIFY(box->isVisible());
    // The notice names the file with native separators.
    QVERIFY2(box->text().startsWith(notice.arg(QDir::toNativeSeparators(ini))), qPrintable(box->text()));
    // Plain text, so the path is shown as written and never read as markup.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    box->accept();
    if (fifo)
        QVERIFY2(!fifo->readerWasReleased(), "sys.ini was opened while a FIFO");
}

QString tst_MainWidget::settingsValue(const char *key)
{
    // "<missing>" tells a key that is absent from one that holds an empty value, as in the case
    // with no ports.
    QSettings settings(AppSettings::filePath(), QSettings::IniFormat);
    return settings.value(QLatin1String(key), QStringLiteral("<missing>")).toString();
}

void tst_MainWidget::portRestore_selectsExactlySavedName_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("expected");
    QTest::newRow("COM3 among COM1 COM3 COM4") << QStringList{"COM1", "COM3", "COM4"} << "COM3" << "COM3";
    // Each pair is chosen so that a prefix match would pick the wrong port: COM1 must not match
    // COM10, nor COM10 match COM1.
    QTest::newRow("COM1 with COM10 present") << QStringList{"COM1", "COM10"} << "COM1" << "COM1";
    QTest::newRow("COM10 with COM1 present") << QStringList{"COM1", "COM10"} << "COM10" << "COM10";
    // A saved name that is not listed selects nothing, and the first port is chosen.
    QTest::newRow("USB1 selects nothing") << QStringList{"COM1", "COM3"} << "USB1" << "COM1";
    QTest::newRow("saved port gone") << QStringList{"COM1", "COM4"} << "COM3" << "COM1";
    QTest::newRow("no saved port") << QStringList{"COM2"} << QString() << "COM2";
    // With no ports, the empty current name replaces the saved COM3 at exit.
    QTest::newRow("no ports: empty name written at exit") << QStringList{} << "COM3" << QString();
}

void tst_MainWidget::portRestore_selectsExactlySavedName()
{
    QFETCH(QStringList, ports);
    QFETCH(QString, saved);
    QFETCH(QString, expected);
    publishPorts(ports);
    if (!saved.isNull())
        AppSettings::setPort(saved);

    auto window = makeWindow();
    auto *tool = namedChild<toolWidget>(window.get(), "toolBar");
    QVERIFY(tool);
    QCOMPARE(tool->portBox()->count(), ports.size());
    QCOMPARE(tool->portBox()->currentText(), expected);
    // The port box reaches the link through a queued connection.
    QTRY_COMPARE(window->linkThread()->portName(), expected);
    // After the link has the port, pending events are run once more to see that no later queued
    // change overwrites it.
    QCoreApplication::processEvents();
    QCOMPARE(window->linkThread()->portName(), expected);

    // Destroying the window writes the chosen port to sys.ini.
    window.reset();
    QCOMPARE(settingsValue("System/Port"), expected);
}

void tst_MainWidget::refresh_newPortListReachesPortBox()
{
    publishPorts({QStringLiteral("COM1")});
    auto window = makeWindow();
    auto *tool = namedChild<toolWidget>(window.get(), "toolBar");
    // COM5 is added only after the window listed COM1, so the second entry can come only from the
    // refresh.
    publishPorts({QStringLiteral("COM5")});
    QTest::mouseClick(namedChild<QPushButton>(tool, "refreshButton"), Qt::LeftButton);
    QTRY_COMPARE(tool->portBox()->count(), 2);
    QCOMPARE(tool->portBox()->itemText(1), QStringLiteral("COM5"));
}

void tst_MainWidget::refreshWhileConnected_upgradeAndExitKeepThePortInUse()
{
    // The module (application and bootloader) is COM2, between two ports that lead nowhere.
    SimulatedModule module(SimulatedModule::Application | SimulatedModule::Bootloader);
    // The module delivers its port into the same folder, so COM2 is listed between the two ports
    // published below.
    OsdSimulator::Options delivery;
    delivery.portFolder = ports->path();
    QVERIFY2(module.start(2, delivery), qPrintable(module.errorString()));
    publishPorts({QStringLiteral("COM1"), QStringLiteral("COM3")});
    QVERIFY(AppSettings::setPort(QStringLiteral("COM2")));
    QTemporaryDir work;
    const QString firmware = work.filePath(QStringLiteral("fw.osdf"));
    const QByteArray body = TestFirmware::body(256);
    QVERIFY(TestFirmware::write(firmware, TestFirmware::file(body)));
    // The static firmware chooser is replaced so the Open File button takes the test file without
    // a dialog.
    updatesettingpage::setFirmwareChooser([firmware](QWidget *, QString *chosen) {
        *chosen = firmware;
        return true;
    });
    // Puts the chooser back to nullptr at the end, so later cases get the default.
    const auto forgetChooser = qScopeGuard([] { updatesettingpage::setFirmwareChooser(nullptr); });

    auto window = makeWindow();
    auto *portBox = namedChild<QComboBox>(window.get(), "portBox");
    auto *status = namedChild<QLabel>(window.get(), "statusLabel");
    QTRY_COMPARE(window->linkThread()->portName(), QStringLiteral("COM2"));
    QTest::mouseClick(namedChild<QPushButton>(window.get(), "connectButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Connected"), 10000);

    // A further port, then the refresh button: the list grows, the port in use stays chosen.
    publishPorts({QStringLiteral("COM4")});
    QTest::mouseClick(namedChild<QPushButton>(window.get(), "refreshButton"), Qt::LeftButton);
    // COM1 to COM4: four ports once the refresh has run.
    QTRY_COMPARE(portBox->count(), 4);
    QCoreApplication::processEvents();
    QCOMPARE(portBox->currentText(), QStringLiteral("COM2"));
    // The port box stays locked while the link is connected.
    QVERIFY(!portBox->isEnabled());
    QCOMPARE(window->linkThread()->portName(), QStringLiteral("COM2"));

    // The upgrade takes the port the link has open.
    namedChild<toolWidget>(window.get(), "toolBar")->pageList()->setCurrentRow(1);
    QTest::mouseClick(namedChild<QPushButton>(window.get(), "pushButtonOpenFile"), Qt::LeftButton);
    auto *start = namedChild<QPushButton>(window.get(), "pushButtonStartUpgrade");
    auto *writeFlash = namedChild<QPushButton>(window.get(), "pushButtonWriteFlash");
    QVERIFY(writeFlash->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(!writeFlash->isEnabled());  // the port went to the loader without a word from the link
    // The upgrade is over once the button reads "Start Upgrade" again and is enabled; it may take
    // up to 30 s.
    QTRY_VERIFY_WITH_TIMEOUT(start->text() == QLatin1String("Start Upgrade") && start->isEnabled(), 30000);
    const QString log = namedChild<QTextEdit>(window.get(), "textEdit")->toPlainText();
    // The upgrade log starts with the port it used, which shows the upgrade took COM2.
    QVERIFY2(log.startsWith(QLatin1String("COM2")), qPrintable(log));

    window.reset();
    QCOMPARE(settingsValue("System/Port"), QStringLiteral("COM2"));
    // The module is stopped before its bootloader image is read.
    module.stop();
    // The firmware body was flashed at the start of the image.
    QCOMPARE(module.bootloader().image().left(body.size()), body);
}

void tst_MainWidget::closeRequest_reachesToolBarBeforeStatusBar_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("finalText");
    QTest::newRow("connected: ends Disconnected") << true << "Disconnected";
    QTest::newRow("not connected: stays Not connected") << false << "Not connected";
}

void tst_MainWidget::closeRequest_reachesToolBarBeforeStatusBar()
{
    QFETCH(bool, connected);
    QFETCH(QString, finalText);
    // No ports: the connect request opens nothing and reports nothing.
    auto window = makeWindow();
    auto *tool = namedChild<toolWidget>(window.get(), "toolBar");
    auto *status = namedChild<statusWidget>(window.get(), "statusBar");
    auto *content = namedChild<contentWidget>(window.get(), "pageContainer");
    auto *button = namedChild<QPushButton>(tool, "connectButton");
    if (connected)
        QTest::mouseClick(button, Qt::LeftButton);
    // Made after the connect click, so the spy counts only what follows the close request.
    QSignalSpy linkStatus(window->linkThread(), &VUZIVEVovadu::statusChangedText);
    QVERIFY(linkStatus.isValid());

    // The close request changes the tool bar and the status bar at once, before the link answers.
    emit content->updatePage()->displayCloseCOMPort();
    QCOMPARE(button->text(), QStringLiteral("Connect"));
    QVERIFY(tool->portBox()->isEnabled());
    QCOMPARE(status->text(), QStringLiteral("Not connected"));  // proof-read English

    if (connected) {
        QTRY_COMPARE(status->text(), finalText);
        QCOMPARE(linkStatus.count(), 1);
        // After a connect, the link answers the close with exactly one status, and its value is
        // 255.
        QCOMPARE(linkStatus.at(0).at(0).value<quint16>(), quint16(255));
    } else {
        // Without a connection nothing is reported; 200 ms is only how long the case waits.
        QVERIFY(!linkStatus.wait(200));
        QCOMPARE(status->text(), finalText);
    }
}

void tst_MainWidget::portLost_toolBarBackToConnect_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("port fails to open") << "open";
    QTest::newRow("port vanishes") << "vanish";
    QTest::newRow("no port to open") << "none";
}

void tst_MainWidget::portLost_toolBarBackToConnect()
{
    QFETCH(QString, cause);
    SimulatedModule module;
    if (cause == QLatin1String("open")) {
        // The port name exists, but opening it fails.
        publishPorts({QStringLiteral("COM1")});  // /dev/null: not a terminal, cannot be opened as one
    } else if (cause == QLatin1String("vanish")) {
        OsdSimulator::Options delivery;
        delivery.portFolder = ports->path();
        // A module answers on COM1 until it vanishes.
        QVERIFY2(module.start(1, delivery), qPrintable(module.errorString()));
    }
    auto window = makeWindow();
    auto *tool = namedChild<toolWidget>(window.get(), "toolBar");
    auto *status = namedChild<statusWidget>(window.get(), "statusBar");
    auto *button = namedChild<QPushButton>(tool, "connectButton");
    // With no ports at all, the link has an empty port name.
    QTRY_COMPARE(window->linkThread()->portName(), cause == QLatin1String("none") ? QString() : QStringLiteral("COM1"));

    QTest::mouseClick(button, Qt::LeftButton);
    // The button turns to Disconnect on the click itself, before the connection's outcome is
    // known.
    QCOMPARE(button->text(), QStringLiteral("Disconnect"));
    if (cause == QLatin1String("vanish")) {
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Connected"), 10000);
        module.simulator().vanish();
    }
    // Each cause ends with the button back at Connect and the port box unlocked.
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("Connect"), 10000);
    QVERIFY(tool->portBox()->isEnabled());
    if (cause != QLatin1String("none"))
        QVERIFY2(status->text().contains(QStringLiteral("COM1")), qPrintable(status->text()));

    // One press connects again.
    QSignalSpy connects(tool, &toolWidget::serialConnect);
    QVERIFY(connects.isValid());
    QSignalSpy disconnects(tool, &toolWidget::serialDisconnect);
    QVERIFY(disconnects.isValid());
    QTest::mouseClick(button, Qt::LeftButton);
    // One click gives one connect and no disconnect, so the button's state, not only its text, was
    // reset.
    QCOMPARE(connects.count(), 1);
    QCOMPARE(disconnects.count(), 0);
}

void tst_MainWidget::pageChange_refreshesBothPages()
{
    auto window = makeWindow();
    auto *tool = namedChild<toolWidget>(window.get(), "toolBar");
    auto *content = namedChild<contentWidget>(window.get(), "pageContainer");
    auto *satCount = namedChild<QSpinBox>(content->basicPage(), "spinBoxSatNum");
    auto *version = namedChild<QLabel>(content->updatePage(), "label_11");
    QVERIFY(satCount && version);
    QCOMPARE(content->pageStack()->currentIndex(), 0);

    // The shared device state changes without any signal, so only a page change can make the pages
    // show it.
    deviceState().modify([](DeviceState &s) {
        s.params.satCountAlarm = 7;
        s.firmwareVersion = 12;
    });
    tool->pageList()->setCurrentRow(1);
    QCOMPARE(content->pageStack()->currentWidget(), content->updatePage());
    QCOMPARE(satCount->value(), 7);
    // Firmware version 12 is shown as "1.20".
    QCOMPARE(version->text(), QStringLiteral("1.20"));

    // Picking the current row again emits no change: nothing is refreshed.
    deviceState().modify([](DeviceState &s) {
        s.params.satCountAlarm = 9;
        s.firmwareVersion = 15;
    });
    tool->pageList()->setCurrentRow(1);
    QCOMPARE(satCount->value(), 7);
    QCOMPARE(version->text(), QStringLiteral("1.20"));

    // Going back to the Settings page refreshes both pages again: 9 and version 15 give "1.50".
    tool->pageList()->setCurrentRow(0);
    QCOMPARE(content->pageStack()->currentWidget(), content->basicPage());
    QCOMPARE(satCount->value(), 9);
    QCOMPARE(version->text(), QStringLiteral("1.50"));
}

void tst_MainWidget::pageChange_nullCurrentFallsBackToPrevious()
{
    auto window = makeWindow();
    auto *content = namedChild<contentWidget>(window.get(), "pageContainer");
    QListWidget *list = namedChild<toolWidget>(window.get(), "toolBar")->pageList();
    auto *satCount = namedChild<QSpinBox>(content->basicPage(), "spinBoxSatNum");
    deviceState().modify([](DeviceState &s) { s.params.satCountAlarm = 5; });

    // With no current and no previous item, the page and the spin box stay as they were.
    content->changePage(nullptr, nullptr);  // nothing to go by: nothing happens
    QCOMPARE(content->pageStack()->currentIndex(), 0);
    QVERIFY(satCount->value() != 5);

    // A null current item falls back to the previous one, row 1, and the pages are refreshed on
    // that change.
    content->changePage(nullptr, list->item(1));
    QCOMPARE(content->pageStack()->currentIndex(), 1);
    QCOMPARE(satCount->value(), 5);

    QListWidgetItem loose(QStringLiteral("not in a list"));
    // An item that belongs to no list changes no page.
    content->changePage(&loose, nullptr);
    QCOMPARE(content->pageStack()->currentIndex(), 1);
}

void tst_MainWidget::parametersChanged_refreshesPagesKeepsVisiblePage()
{
    auto window = makeWindow();
    auto *tool = namedChild<toolWidget>(window.get(), "toolBar");
    auto *content = namedChild<contentWidget>(window.get(), "pageContainer");
    auto *satCount = namedChild<QSpinBox>(content->basicPage(), "spinBoxSatNum");
    tool->pageList()->setCurrentRow(1);

    deviceState().modify([](DeviceState &s) {
        s.params.satCountAlarm = 11;
        s.firmwareVersion = 21;
    });
    // Emitted by hand, as the link does after reading the parameters.
    emit window->linkThread()->parametersChanged();
    QTRY_COMPARE(satCount->value(), 11);
    QCOMPARE(namedChild<QLabel>(content->updatePage(), "label_11")->text(),
             QStringLiteral("2.10"));
    // The refresh leaves the visible page as it was.
    QCOMPARE(content->pageStack()->currentWidget(), content->updatePage());
}

void tst_MainWidget::basicPageNotice_reachesStatusBar()
{
    auto window = makeWindow();
    auto *content = namedChild<contentWidget>(window.get(), "pageContainer");
    // The Info page is in front, yet the Settings page's notice still reaches the status bar.
    namedChild<toolWidget>(window.get(), "toolBar")->pageList()->setCurrentRow(1);
    emit content->basicPage()->noticeStatusChanged(QStringLiteral("Write Flash"));
    QCOMPARE(namedChild<statusWidget>(window.get(), "statusBar")->text(), QStringLiteral("Write Flash"));
}

void tst_MainWidget::parametersUploaded_clearsTheBasicPageHighlight()
{
    auto window = makeWindow();
    auto *distance =
        namedChild<QSpinBox>(namedChild<contentWidget>(window.get(), "pageContainer")->basicPage(), "spinBoxDistance");
    // One step up marks the spin box as edited.
    QTest::keyClick(distance, Qt::Key_Up);
    QVERIFY(distance->styleSheet().contains(QStringLiteral("#fdff40")));  // edited: yellow

    emit window->linkThread()->parametersUploadedOk();
    // A successful upload turns the edited field back to white.
    QTRY_VERIFY(distance->styleSheet().contains(QStringLiteral("#ffffff")));
}

void tst_MainWidget::dialogs_openCentredOnTheWindow_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("Fonts") << "fonts";
    QTest::newRow("firmware download (no parent)") << "download";
    QTest::newRow("restart notice (no parent)") << "restart";
}

void tst_MainWidget::dialogs_openCentredOnTheWindow()
{
    QFETCH(QString, dialog);
    auto window = makeWindow();
    // The window is moved away from the screen's corner, so a dialog that opens centred on the
    // screen does not pass by accident.
    window->move(137, 59);
    QTRY_COMPARE(window->pos(), QPoint(137, 59));
    const QPoint centre = window->frameGeometry().center();

    QRect opened;  // where the dialog is once shown
    if (dialog == QLatin1String("fonts")) {
        QTest::mouseClick(namedChild<QPushButton>(window.get(), "pushButtonFonts"), Qt::LeftButton);
        // The dialog is the window of its character grid.
        auto *fonts = qobject_cast<FontDialog *>(namedChild<FontGridWidget>(window.get(), "fontGrid")->window());
        QVERIFY(fonts);
        QVERIFY(QTest::qWaitForWindowExposed(fonts));
        opened = fonts->frameGeometry();
        // Beside the status bar, not over it: what the upload says there stays in view.
        auto *status = namedChild<statusWidget>(window.get(), "statusBar");
        // The dialog ends above the top edge of the status bar.
        QVERIFY2(opened.bottom() < status->mapToGlobal(QPoint(0, 0)).y(),
                 qPrintable(QStringLiteral("%1 px tall").arg(opened.height())));
        // All 256 characters in view, as large as that allows.
        auto *grid = namedChild<FontGridWidget>(fonts, "fontGrid");
        // The whole grid lies inside the dialog.
        QVERIFY(fonts->rect().contains(grid->geometry()));
    } else {
        QTimer driver;
        driver.setInterval(20);
        // Records where the first shown modal appears and closes it, so the call below returns.
        connect(&driver, &QTimer::timeout, this, [&] {
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
                opened = modal->frameGeometry();
                modal->close();
            }
        });
        driver.start();
        if (dialog == QLatin1String("download")) {
            namedChild<toolWidget>(window.get(), "toolBar")->pageList()->setCurrentRow(1);
            // Both of these open a dialog that has no parent window.
            namedChild<contentWidget>(window.get(), "pageContainer")->updatePage()->updateFirmware();
        } else {
            window->langChangeToZh();
        }
    }
    QVERIFY(opened.isValid());
    // A difference of up to 1 px is allowed for rounding when halving odd sizes.
    QVERIFY2(qAbs(opened.center().x() - centre.x()) <= 1 && qAbs(opened.center().y() - centre.y()) <= 1,
             qPrintable(QStringLiteral("centred at (%1, %2), the window at (%3, %4)")
                            .arg(opened.center().x()).arg(opened.center().y()).arg(centre.x()).arg(centre.y())));
}

void tst_MainWidget::feedback_startsVoxboxBesideProgramNeverFromWorkingDir_data()
{
    QTest::addColumn<bool>("inWorkingDir");
    QTest::addColumn<bool>("folderInWorkingDir");  // a folder named like the program
    QTest::addColumn<bool>("inAppDir");
    QTest::addColumn<QString>("started");  // which copy ran; empty: none
    // A folder the program is started in (Downloads, say) never supplies the program it starts.
    QTest::newRow("both: the one beside the program") << true << false << true << "app";
    QTest::newRow("only in the working directory: nothing runs") << true << false << false << QString();
    QTest::newRow("only beside the program") << false << false << true << "app";
    QTest::newRow("folder in working directory: the program beside") << false << true << true << "app";
    QTest::newRow("nowhere: nothing happens") << false << false << false << QString();
}

void tst_MainWidget::feedback_startsVoxboxBesideProgramNeverFromWorkingDir()
{
    QFETCH(bool, inWorkingDir);
    QFETCH(bool, folderInWorkingDir);
    QFETCH(bool, inAppDir);
    QFETCH(QString, started);

    QTemporaryDir workDir;
    const QString marker = workDir.filePath(QStringLiteral("started.txt"));
    auto writeProgram = [&](const QString &dir, const QString &name) {
        // Each copy is a shell script that writes its own name to the marker file, so the marker
        // tells which copy ran.
        QFile program(dir + QStringLiteral("/voxbox"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\necho " + name.toUtf8() + " > '" + QFile::encodeName(marker) + "'\n");
        program.close();
        // Only the owner's execute bit is added to the file's permissions.
        program.setPermissions(program.permissions() | QFile::ExeOwner);
    };
    const QString appDir = QCoreApplication::applicationDirPath();
    // Any copy beside the program is removed first, so only this case's copy can write the marker.
    QFile::remove(appDir + QStringLiteral("/voxbox"));  // a copy left by an interrupted run
    if (inWorkingDir)
        writeProgram(workDir.path(), QStringLiteral("work"));
    if (folderInWorkingDir)
        QVERIFY(QDir(workDir.path()).mkdir(QStringLiteral("voxbox")));
    if (inAppDir)
        writeProgram(appDir, QStringLiteral("app"));
    const QString previousDir = QDir::currentPath();
    // The working directory is the folder that may hold a voxbox, while the window starts and
    // voxbox is asked for.
    QDir::setCurrent(workDir.path());

    auto window = makeWindow();
    window->showFeedback();
    QDir::setCurrent(previousDir);
    // The shell reads the script after the start: remove it only once it has run.
    const auto removeAppCopy = qScopeGuard([&] { QFile::remove(appDir + QStringLiteral("/voxbox")); });

    auto readMarker = [&] {
        QFile result(marker);
        return result.open(QIODevice::ReadOnly) ? QString::fromUtf8(result.readAll()).trimmed() : QString();
    };
    if (started.isEmpty()) {
        // When nothing should run, the case waits 300 ms and checks that no marker was written.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(marker));
    } else {
        QTRY_COMPARE(readMarker(), started);
    }
}

void tst_MainWidget::startLanguage_loadsTranslation_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("connectText");
    QTest::addColumn<QString>("infoRow");
    QTest::addColumn<QString>("languageLabel");
    QTest::addColumn<QString>("helpFolder");  // the pages' help pages
    QTest::newRow("0 English") << 0 << "Connect" << "Info" << "Language" << "en_US";
    QTest::newRow("1 Chinese") << 1 << QStringLiteral("连接") << QStringLiteral("信息") << QStringLiteral("语言")
                               << "zh_CN";
    QTest::newRow("2 built-in English") << 2 << "Connect" << "Info" << "Language" << "en_US";
    // 257 is not reduced to its low byte, which would be 1 and give Chinese.
    QTest::newRow("257 does not wrap to Chinese") << 257 << "Connect" << "Info" << "Language" << "en_US";
}

void tst_MainWidget::startLanguage_loadsTranslation()
{
    QFETCH(int, language);
    QFETCH(QString, connectText);
    QFETCH(QString, infoRow);
    QFETCH(QString, languageLabel);
    QFETCH(QString, helpFolder);
    // The pages ship beside the program; a working directory's are never shown.
    QTemporaryDir workDir;
    const QString appDir = QCoreApplication::applicationDirPath();
    // The folder beside the program is removed at the end; the working directory's goes with its
    // temporary folder.
    const auto removeAppDocs = qScopeGuard([&] { QDir(appDir + QStringLiteral("/doc")).removeRecursively(); });
    // Empty help pages are made both beside the program and in the working directory, so the paths
    // checked below show which of the two was used.
    for (const QString &base : {appDir, workDir.path()}) {
        for (const char *folder : {"en_US", "zh_CN"}) {
            const QString dir = base + QStringLiteral("/doc/") + QLatin1String(folder);
            QVERIFY(QDir().mkpath(dir));
            for (const char *name : {"/setting.html", "/info.html"}) {
                QFile page(dir + QLatin1String(name));
                QVERIFY(page.open(QIODevice::WriteOnly));
            }
        }
    }
    const QString previousDir = QDir::currentPath();
    QDir::setCurrent(workDir.path());
    const auto restoreDir = qScopeGuard([&] { QDir::setCurrent(previousDir); });

    AppSettings::setLanguage(language);
    auto window = makeWindow();
    auto *tool = namedChild<toolWidget>(window.get(), "toolBar");
    QCOMPARE(namedChild<QPushButton>(tool, "connectButton")->text(), connectText);
    QCOMPARE(tool->pageList()->item(1)->text(), infoRow);
    QCOMPARE(namedChild<QLabel>(window.get(), "languageLabel")->text(), languageLabel);
    auto *content = namedChild<contentWidget>(window.get(), "pageContainer");
    auto *help = namedChild<QTextBrowser>(content->basicPage(), "webView");
    QVERIFY(help);
    // The help page comes from beside the program, in the folder for the language loaded.
    QCOMPARE(help->source().path(), appDir + QStringLiteral("/doc/") + helpFolder + QStringLiteral("/setting.html"));
    auto *infoHelp = namedChild<QTextBrowser>(content->updatePage(), "webViewUpgrade");
    QVERIFY(infoHelp);
    QCOMPARE(infoHelp->source().path(), appDir + QStringLiteral("/doc/") + helpFolder + QStringLiteral("/info.html"));
}

void tst_MainWidget::languageMenu_choiceStoredStartupLanguageStaysMarked_data()
{
    QTest::addColumn<int>("startLanguage");
    QTest::addColumn<int>("choice");  // menu entry: 0 English, 1 Chinese
    QTest::addColumn<QString>("storedLang");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("title");
    // The notice speaks the language chosen, whatever the language running.
    const QString english = QStringLiteral("<font color = 'black'>Restart the program to switch to English.</font>");
    QTest::newRow("English run, Chinese chosen")
        << 0 << 1 << "1" << QStringLiteral("<font color = 'red'>请重启应用程序!</font>") << QStringLiteral("信息");
    QTest::newRow("Chinese run, English chosen") << 1 << 0 << "0" << english << "Info";
    QTest::newRow("undefined language 2, English chosen") << 2 << 0 << "0" << english << "Info";
}

void tst_MainWidget::languageMenu_choiceStoredStartupLanguageStaysMarked()
{
    QFETCH(int, startLanguage);
    QFETCH(int, choice);
    QFETCH(QString, storedLang);
    QFETCH(QString, notice);
    QFETCH(QString, title);
    AppSettings::setLanguage(startLanguage);
    auto window = makeWindow();
    QCOMPARE(window->language(), startLanguage);

    // Menus and message boxes run their own loops: answer them from a timer.
    QList<int> marked;  // entries with a check mark
    QStringList entries;
    QString noticeText;
    QString noticeTitle;
    // Only the first menu is answered with the choice; any later menu is closed after being read.
    bool choose = true;
    QTimer driver;
    driver.setInterval(20);
    connect(&driver, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            noticeText = box->text();
            noticeTitle = box->windowTitle();
            box->accept();
            return;
        }
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        const QList<QAction *> actions = menu->actions();
        entries.clear();
        for (QAction *action : actions)
            entries << action->text();
        marked.clear();
        // Records which entries carry a check mark, to compare with the language of the start.
        for (int i = 0; i < actions.size(); ++i) {
            if (actions.at(i)->isChecked())
                marked << i;
        }
        if (choose) {
            choose = false;
            menu->setActiveAction(actions.value(choice));
            // Not from inside this handler: the notice's own loop needs the timer again.
            QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Return); });
        } else {
            menu->close();
        }
    });
    driver.start();

    window->showLanguage();
    // Only languages 0 and 1 have an entry to mark, so language 2 marks none.
    QCOMPARE(marked, startLanguage <= 1 ? QList<int>{startLanguage} : QList<int>{});
    QTRY_COMPARE(noticeText, notice);
    QCOMPARE(noticeTitle, title);
    // Each language by its own name, in every run (then, apart, "Save diagnostics...").
    QCOMPARE(entries.mid(0, 2), QStringList({QStringLiteral("English"), QStringLiteral("中文")}));
    // The choice is stored in sys.ini for the next start.
    QCOMPARE(settingsValue("System/lang"), storedLang);

    // Reopened in the same run, the menu still marks the language of the start.
    marked.clear();
    window->showLanguage();
    QCOMPARE(marked, startLanguage <= 1 ? QList<int>{startLanguage} : QList<int>{});
    // The window keeps the language it started with until the program is restarted.
    QCOMPARE(window->language(), startLanguage);
}

void tst_MainWidget::unwritableSettings_languageChoiceGivesNotice_data()
{
    QTest::addColumn<int>("startLanguage");
    QTest::addColumn<int>("choice");  // menu entry: 0 English, 1 Chinese
    QTest::addColumn<QString>("notice");  // "title|text", %1 the settings file
    const QString english = QStringLiteral("Notice|The language was not changed: the settings file %1 cannot be written.");
    QTest::newRow("English run, English chosen") << 0 << 0 << english;
    QTest::newRow("English run, Chinese chosen") << 0 << 1 << english;
    // The notice is in the language of the run, not in the language chosen.
    QTest::newRow("Chinese run, English chosen") << 1 << 0 << QStringLiteral("提示|语言未更改：无法写入设置文件 %1。");
}

void tst_MainWidget::unwritableSettings_languageChoiceGivesNotice()
{
    QFETCH(int, startLanguage);
    QFETCH(int, choice);
    QFETCH(QString, notice);
    QVERIFY(AppSettings::setLanguage(startLanguage));
    // The window is made while sys.ini can still be read and written.
    auto window = makeWindow();
    // Tests run as root, whom a read-only folder does not stop: a folder in
    // the file's place stops anyone.
    removeSettingsFile();
    QVERIFY(QDir().mkdir(AppSettings::filePath()));
    QStringList boxes;
    QTimer driver;
    answerModals(driver, &boxes, choice);

    window->showLanguage();
    QTRY_COMPARE(boxes.size(), 1);
    // No "Please restart" for a choice that a restart would not find.
    QCOMPARE(boxes.at(0), notice.arg(QDir::toNativeSeparators(AppSettings::filePath())));
    // Nothing was written into the folder that stands in the file's place.
    QVERIFY(QDir(AppSettings::filePath()).isEmpty());
}

void tst_MainWidget::unwritableSettings_portAtExitGivesNotice_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<bool>("notice");
    QTest::newRow("a port in use") << QStringList{"COM1", "COM3"} << true;
    QTest::newRow("no port to keep") << QStringList{} << false;
}

void tst_MainWidget::unwritableSettings_portAtExitGivesNotice()
{
    QFETCH(QStringList, ports);
    QFETCH(bool, notice);
    publishPorts(ports);
    auto window = makeWindow();
    auto *portBox = namedChild<toolWidget>(window.get(), "toolBar")->portBox();
    // With no ports, ports.size() - 1 is -1: the selection is cleared and value(-1) gives an empty
    // port name.
    portBox->setCurrentIndex(ports.size() - 1);
    const QString port = ports.value(ports.size() - 1);
    QTRY_COMPARE(window->linkThread()->portName(), port);

    // The folder is made only after the start, so only the write at exit fails.
    QVERIFY(QDir().mkdir(AppSettings::filePath()));
    QStringList boxes;
    QTimer driver;
    answerModals(driver, &boxes, -1);
    // Destroying the window writes the port and gives any notice from inside the destructor.
    window.reset();  // a notice runs its own loop inside: answered by the driver

    if (notice) {
        QCOMPARE(boxes, QStringList{QStringLiteral("Notice|The port %1 will not be remembered: the settings file %2 cannot be written.")
                                        .arg(port, QDir::toNativeSeparators(AppSettings::filePath()))});
    } else {
        // An empty port gives no notice.
        QCOMPARE(boxes, QStringList());
    }
    QVERIFY(QDir(AppSettings::filePath()).isEmpty());
}

void tst_MainWidget::saveDiagnostics_opensWindowListingEveryPart_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("title bar menu") << true;
    QTest::newRow("Info page") << false;
}

void tst_MainWidget::saveDiagnostics_opensWindowListingEveryPart()
{
    QFETCH(bool, fromMenu);
    auto window = makeWindow();
    if (fromMenu) {
        // The menu runs its own loop: chosen from a timer.
        QTimer driver;
        driver.setInterval(20);
        connect(&driver, &QTimer::timeout, this, [chosen = false]() mutable {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || chosen)
                return;
            chosen = true;
            // The entry is picked by its object name, not by its place in the menu.
            menu->setActiveAction(namedChild<QAction>(menu, "actionSaveDiagnostics"));
            QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Return); });
        });
        driver.start();
        window->showLanguage();
    } else {
        window->findChild<toolWidget *>()->pageList()->setCurrentRow(1);
        QTest::mouseClick(namedChild<QPushButton>(window.get(), "pushButtonSaveDiagnostics"), Qt::LeftButton);
    }

    // Both ways open the same window, as a child named "DiagnosticsWindow".
    auto *saveWindow = namedChild<DiagnosticsWindow>(window.get(), "DiagnosticsWindow");
    QTRY_VERIFY(saveWindow->isVisible());
    const QStringList parts = {"versions.txt", "ports.csv", "port-check.txt", "sys.ini", "link-record.csv",
                               "upgrade-record.csv", "upgrade-log.txt", "status-history.txt"};
    for (const QString &part : parts) {
        auto *box = namedChild<QCheckBox>(saveWindow, QStringLiteral("checkBoxPart_") + part);
        QVERIFY2(box->isChecked() && !box->text().isEmpty(), qPrintable(part));
    }
    // The eight parts are the only check boxes in the window.
    QCOMPARE(saveWindow->findChildren<QCheckBox *>().size(), parts.size());
}

void tst_MainWidget::diagnosticsChannel_answersWithTheLinkRecord()
{
    // A runtime folder of this test's own: no other test's window answers there.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The variable is restored at the end, even when a check returns early.
    const auto restoreRuntime = qScopeGuard([previousRuntime] { qputenv("XDG_RUNTIME_DIR", previousRuntime); });

    SimulatedModule module;
    OsdSimulator::Options delivery;
    delivery.portFolder = ports->path();
    QVERIFY2(module.start(1, delivery), qPrintable(module.errorString()));
    QVERIFY(AppSettings::setPort(QStringLiteral("COM1")));
    auto window = makeWindow();
    QTRY_COMPARE(window->linkThread()->portName(), QStringLiteral("COM1"));
    QTest::mouseClick(namedChild<QPushButton>(window.get(), "connectButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(namedChild<QLabel>(window.get(), "statusLabel")->text(), QStringLiteral("Connected"),
                              10000);

    // As voxbox asks.
    DiagnosticsRequest request;
    std::optional<DiagnosticsRequest::Result> answer;
    connect(&request, &DiagnosticsRequest::finished, this,
            [&answer](const DiagnosticsRequest::Result &result) { answer = result; });
    QVERIFY(request.start());
    // The wait is the request's default timeout plus 1 s, so the request can report a timeout of
    // its own before the case gives up.
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), DiagnosticsRequest::DefaultTimeoutMs + 1000);
    QVERIFY2(answer->ok(), qPrintable(answer->detail));
    QVERIFY(answer->fileName.endsWith(QLatin1String(".tar.gz")));

    const QString path = runtime.filePath(answer->fileName);
    // The archive arrives as bytes and is written to a file to be read.
    QVERIFY(TestFirmware::write(path, answer->archive));
    const ArchiveContents archive = ArchiveContents::read(path);
    QVERIFY2(archive.error.isEmpty(), qPrintable(archive.error));
    QByteArray linkRecord;
    for (auto it = archive.files.cbegin(); it != archive.files.cend(); ++it) {
        // The link record is found by the end of its path, whatever folder the archive puts it in.
        if (it.key().endsWith(QLatin1String("/link-record.csv")))
            linkRecord = it.value();
    }
    const TrafficRecordText::ReadResult read = TrafficRecordText::read(linkRecord);
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QVERIFY(!read.log.entries.empty());
    QCOMPARE(read.log.entries.front().kind, TrafficEntry::Kind::Connect);
    QCOMPARE(read.log.entries.front().data, QByteArray("COM1"));
    // At least one Received entry shows that the record holds the module's answers, not only the
    // connect.
    const bool received = std::any_of(read.log.entries.cbegin(), read.log.entries.cend(),
                                      [](const TrafficEntry &entry) { return entry.kind == TrafficEntry::Kind::Received; });
    QVERIFY(received);
}

QTEST_MAIN(tst_MainWidget)
#include "tst_mainwidget.moc"
