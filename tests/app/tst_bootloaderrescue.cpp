// A module left in its bootloader by an upgrade that did not finish, brought
// back through the whole window: Connect finds it there and the status bar
// says so, the Info page has the downloaded firmware chosen, one press of
// "Start Upgrade" flashes it, and the tool bar connects again to the module's
// new version.
#include "appsettings.h"
#include "mainwidget.h"
#include "portfolder.h"
#include "simulatedfirmware.h"
#include "simulatedmodule.h"
#include "startup.h"
#include "statuswidget.h"
#include "toolwidget.h"
#include "updatesettingpage.h"
#include "vuzivevovadu.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {
constexpr int Patience = 30000;  ///< ms; an upper bound for "it happened", never a speed check
} // namespace

class tst_BootloaderRescue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void moduleInBootloader_broughtBackFromTheWindow();

private:
    template <typename T>
    T *child(QObject *parent, const char *name) const
    {
        T *found = parent->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }

    QString startFolder;
    std::unique_ptr<QTemporaryDir> work;
    std::unique_ptr<PortFolder> ports;
    std::unique_ptr<SimulatedModule> module;
    std::unique_ptr<mainWidget> window;
};

void tst_BootloaderRescue::initTestCase()
{
    Startup::registerResources();
    startFolder = QDir::currentPath();
}

void tst_BootloaderRescue::cleanup()
{
    window.reset();
    module.reset();
    ports.reset();
    QDir::setCurrent(startFolder);
    work.reset();
    QFile::remove(AppSettings::filePath());
}

void tst_BootloaderRescue::moduleInBootloader_broughtBackFromTheWindow()
{
    QFile::remove(AppSettings::filePath());
    // Downloads land in firmware/ under the working folder, as from a build tree.
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid() && QDir::setCurrent(work->path()));
    QVERIFY(QDir().mkpath(QStringLiteral("firmware")));
    const QString downloaded = QDir::current().absoluteFilePath(QStringLiteral("firmware/QOR_OSD_1.30.osdf"));
    QFile file(downloaded);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(SimulatedFirmware::file(13)) > 0);
    file.close();

    ports = std::make_unique<PortFolder>();
    QVERIFY(ports->isValid());
    module = std::make_unique<SimulatedModule>(SimulatedModule::Application | SimulatedModule::Bootloader);
    // Its flash holds no whole application: it stays in its bootloader.
    module->runOneAtATime(ModuleMode::Running::Bootloader);
    QVERIFY2(module->start(1), qPrintable(module->errorString()));

    window = std::make_unique<mainWidget>();
    window->show();
    // The Info page, the link and the port list come right after the first paint.
    QTRY_VERIFY_WITH_TIMEOUT(window->isStartCompleted(), Patience);
    auto *tool = window->findChild<toolWidget *>();
    QVERIFY(tool);
    auto *connectButton = child<QPushButton>(tool, "connectButton");
    auto *status = child<QLabel>(window.get(), "statusLabel");
    auto *page = window->findChild<updatesettingpage *>();
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(window->linkThread()->portName(), QStringLiteral("COM1"), Patience);

    connectButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(status->text(),
                              QStringLiteral("The module is waiting in its bootloader: an upgrade did not finish. "
                                             "Flash firmware to bring it back."),
                              Patience);
    const QString log = child<QTextEdit>(page, "textEdit")->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("Firmware File: ") + downloaded), qPrintable(log));

    child<QPushButton>(page, "pushButtonStartUpgrade")->click();
    QCOMPARE(connectButton->text(), QStringLiteral("Connect"));  // the loader has the port
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(page, "labelUpgradeSummary")->text(),
                              QStringLiteral("Upgraded. The module is connected again to read its new version."),
                              Patience);
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Connected"), Patience);
    QCOMPARE(connectButton->text(), QStringLiteral("Disconnect"));
    QVERIFY(window->linkThread()->isConnected());
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(page, "label_11")->text(), QStringLiteral("1.30"), Patience);
    QCOMPARE(module->running(), ModuleMode::Running::Application);
}

QTEST_MAIN(tst_BootloaderRescue)
#include "tst_bootloaderrescue.moc"
