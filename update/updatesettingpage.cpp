#include "updatesettingpage.h"
#include "ui_updatesettingpage.h"

#include "bootflashdialog.h"
#include "clickedlabel.h"
#include "devicestate.h"
#include "dialogplacement.h"
#include "helpfolder.h"
#include "linkstatus.h"
#include "onlinecheck.h"
#include "programfiles.h"
#include "regularfile.h"
#include "upgradeprogressview.h"
#include "upgradesession.h"
#include "vuzivevovadu.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>
#include <QFileDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextEdit>
#include <QUrl>

// The versions each check compares, off by default (a check runs at every
// page switch): QT_LOGGING_RULES="qor.update.debug=true" shows them.
Q_LOGGING_CATEGORY(updateCheckLog, "qor.update", QtInfoMsg)

namespace {

constexpr quint8 qorOsdDeviceType = 6;

bool chooseWithDialog(QWidget *parent, QString *path)
{
    QFileDialog dialog(parent, QCoreApplication::translate("updatesettingpage", "Open Firmware"));
    dialog.setNameFilter(QCoreApplication::translate("updatesettingpage", "Firmware File(*.osdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    *path = dialog.selectedFiles().first();
    return true;
}

// The download folder is the user's: only so many of its entries are looked at.
constexpr int MaxDownloadEntries = 256;

// The newest regular file in the folder the download dialog saves firmware
// to; empty when there is none.
QString newestDownloadedFirmware()
{
    const QString home = ProgramFiles::firmwareHome();
    if (home.isEmpty())
        return QString();
    QDirIterator entries(QDir(home).filePath(QStringLiteral("firmware")), QDir::Files | QDir::NoDotAndDotDot);
    QFileInfo newest;
    for (int seen = 0; seen < MaxDownloadEntries && entries.hasNext(); ++seen) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (entry.isSymLink() || !entry.isFile())
            continue;
        if (!newest.exists() || entry.lastModified() > newest.lastModified())
            newest = entry;
    }
    return newest.exists() ? newest.absoluteFilePath() : QString();
}

updatesettingpage::FirmwareChooser &firmwareChooser()
{
    static updatesettingpage::FirmwareChooser chooser = chooseWithDialog;
    return chooser;
}

} // namespace

void updatesettingpage::setFirmwareChooser(FirmwareChooser chooser)
{
    firmwareChooser() = chooser ? std::move(chooser) : FirmwareChooser(chooseWithDialog);
}

updatesettingpage::updatesettingpage(QWidget *parent, VUZIVEVovadu *link, quint8 language)
    : QWidget(parent)
    , ui(new Ui::updatesettingpage)
    , link(link)
{
    ui->setupUi(this);
    // The version comes from a file beside the program: shown as text, never as markup.
    ui->labelSoftwareVersion->setTextFormat(Qt::PlainText);

    docBase = HelpFolder::locate(language) + QLatin1Char('/');
    const QString helpFile = docBase + QStringLiteral("info.html");

    QFont helpFont = ui->webViewUpgrade->document()->defaultFont();
    helpFont.setFamily(QStringLiteral("Arial"));
    ui->webViewUpgrade->document()->setDefaultFont(helpFont);
    // The view starts empty (a text browser has no "about:blank" to load).
    if (QFileInfo(helpFile).isFile())
        ui->webViewUpgrade->setSource(QUrl::fromLocalFile(helpFile));

    connect(ui->pushButtonOpenFile, &QPushButton::clicked, this, &updatesettingpage::openFirmwareFile);
    // Beside the upgrade log, which goes into the archive too.
    auto *saveDiagnostics = new QPushButton(tr("Save diagnostics..."), this);
    saveDiagnostics->setObjectName(QStringLiteral("pushButtonSaveDiagnostics"));
    ui->horizontalLayoutButtons->insertWidget(0, saveDiagnostics);
    connect(saveDiagnostics, &QPushButton::clicked, this, &updatesettingpage::diagnosticsRequested);
    connect(ui->pushButtonStartUpgrade, &QPushButton::clicked, this, &updatesettingpage::startUpgrade);
    connect(ui->labelUpdateFirmware, &ClickedLabel::clicked, this, &updatesettingpage::updateFirmware);
    connect(ui->labelSoftwareUpdateOnline, &ClickedLabel::clicked, this, &updatesettingpage::updateSoftware);

    upgrade = new UpgradeSession(this);
    connect(upgrade, &UpgradeSession::lineReported, ui->textEdit,
            [this](const QString &line) { UpgradeLog::appendLine(ui->textEdit, line); });
    connect(upgrade, &UpgradeSession::progressReported, ui->textEdit,
            [this](int percent) { progress.show(ui->textEdit, percent); });
    connect(upgrade, &UpgradeSession::progressChanged, this, [this] {
        UpgradeProgressView::show(ui->progressBarUpgrade, ui->labelUpgradeSummary, ui->textEdit, *upgrade);
    });
    connect(upgrade, &UpgradeSession::ended, this, &updatesettingpage::upgradeEnded);
    onlineCheck = new OnlineCheck(new QNetworkAccessManager(this), this);
    connect(onlineCheck, &OnlineCheck::described, this, &updatesettingpage::showOnlineState);
    connect(onlineCheck, &OnlineCheck::described, this, &updatesettingpage::onlineCheckFinished);
    // A check that failed says nothing about the server's firmware: the last
    // good one still stands for the dialog, and the label says why there is no answer.
    connect(onlineCheck, &OnlineCheck::failed, this, [this] {
        ui->labelUpdateFirmware->setText(tr("Cannot check for updates: %1").arg(onlineCheck->failureReason()));
    });
    connect(onlineCheck, &OnlineCheck::failed, this, &updatesettingpage::onlineCheckFinished);
    if (link) {
        connect(link, &VUZIVEVovadu::bootloaderWaiting, this, &updatesettingpage::offerRescue);
        // The module answers as itself again (brought back, or powered off and on).
        connect(link, &VUZIVEVovadu::statusChangedText, this, [this](quint16 status) {
            if (status == quint16(LinkStatus::Connected))
                waitingPort.clear();
        });
    }
}

updatesettingpage::~updatesettingpage()
{
    delete onlineCheck;
    // Stops a run still going and waits for its worker; its last reports die with the page.
    delete upgrade;
    delete ui;
}

void updatesettingpage::refreshInformation()
{
    currentVersion = deviceState().firmwareVersion();
    if (link && link->deviceType() == qorOsdDeviceType)
        ui->labelDeviceId->setText(QStringLiteral("QOR OSD"));
    ui->label_11->setText(QString::number(currentVersion / 10.0, 'f', 2));
    if (!link || !link->isConnected())
        ui->labelUpdateFirmware->setText(tr("Online Upgrade"));

    readPackages();
    onlineCheck->start(currentVersion);
}

void updatesettingpage::openFirmwareFile()
{
    QString chosen;
    if (firmwareChooser()(this, &chosen)) {
        firmwarePath = chosen;
        lastFirmware = chosen;
    }
    UpgradeLog::appendPlain(ui->textEdit, tr("Firmware File: ") + firmwarePath);
}

void updatesettingpage::startUpgrade()
{
    if (upgrading) {
        // The run's last progress reports still rewrite its one progress line.
        upgrade->stop();
        upgrading = false;
        ui->pushButtonStartUpgrade->setText(tr("Start Upgrade"));
        // Until the run's last report the loader may still hold the port; a
        // second run must not start on top of it.
        ui->pushButtonStartUpgrade->setEnabled(false);
        return;
    }

    progress.reset();
    ui->textEdit->clear();
    UpgradeProgressView::reset(ui->progressBarUpgrade, ui->labelUpgradeSummary);
    // A local file names no version: the summary says how to read the new one.
    // The module's is the last the link heard, unless it waits in its bootloader.
    const QString portName = link ? link->portName() : QString();
    const bool rescue = !waitingPort.isEmpty() && portName == waitingPort;
    upgrade->setVersions(rescue ? UpgradeProgress::InBootloader : deviceState().firmwareVersion(), 0);
    // What would refuse the run is found before the port is taken from the
    // link: the module stays connected.
    if (firmwarePath.isEmpty() || !QFileInfo::exists(firmwarePath)) {
        ui->textEdit->append(tr("Firmware not exist!"));
        upgrade->refuse(UpgradeProgress::Refusal::NoFile);
        return;
    }
    if (upgrade->refusesFirmware(firmwarePath))
        return;
    if (!UpgradeSession::acceptsPortName(portName)) {
        ui->textEdit->append(tr("Port name error! Make sure you have select right port!"));
        upgrade->refuse(UpgradeProgress::Refusal::PortName);
        return;
    }
    if (link) {
        link->closePort();
        emit displayCloseCOMPort();
    }
    upgrade->start(portName, firmwarePath);
    rescuing = rescue;
    upgrading = true;
    ui->pushButtonStartUpgrade->setText(tr("Cancel"));
}

void updatesettingpage::cancelUpgrade()
{
    upgrade->stop();
}

void updatesettingpage::upgradeEnded()
{
    progress.reset();
    ui->pushButtonStartUpgrade->setText(tr("Start Upgrade"));
    ui->pushButtonStartUpgrade->setEnabled(true);
    upgrading = false;
    // A module brought back from its bootloader is connected again at once;
    // one that is still there is found there again by the new connection.
    if (rescuing) {
        rescuing = false;
        emit reconnectRequested();
    }
}

void updatesettingpage::offerRescue(const QString &portName)
{
    if (upgrading || upgrade->isRunning())
        return;
    waitingPort = portName;
    QString file = lastFirmware;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        file = newestDownloadedFirmware();
    if (!file.isEmpty())
        firmwarePath = file;
    UpgradeLog::appendPlain(
        ui->textEdit, tr("The module on %1 is waiting in its bootloader: an upgrade did not finish.").arg(portName));
    if (!firmwarePath.isEmpty() && QFileInfo(firmwarePath).isFile()) {
        UpgradeLog::appendPlain(ui->textEdit, tr("Firmware File: ") + firmwarePath);
        UpgradeLog::appendPlain(ui->textEdit, tr("Press \"Start Upgrade\" to flash it and bring the module back."));
    } else {
        UpgradeLog::appendPlain(ui->textEdit, tr("Choose its firmware with \"Open Firmware\", then press \"Start"
                                                 " Upgrade\" to bring the module back."));
    }
}

void updatesettingpage::updateFirmware()
{
    // One loader run per process: the dialog's own run would meet this one on the port.
    if (upgrading || upgrade->isRunning())
        return;
    BootflashDialog dialog(nullptr);
    dialog.setLink(link);
    dialog.setCurrentVersion(currentVersion);
    dialog.setLatest(quint16(qBound(0, latestVersion, 0xFFFF)), latestName, latestSize, latestSha256,
                     updateContent);
    DialogPlacement::centreOn(&dialog, this);
    dialog.exec();
    if (!dialog.downloadedFirmware().isEmpty())
        lastFirmware = dialog.downloadedFirmware();
}

void updatesettingpage::updateSoftware()
{
    const QString updater = QStringLiteral("Updater");
    if (ProgramFiles::startCompanionProgram(updater))
        return;
    // Without an updater beside the program, the click still answers: how this copy is updated.
    QString how;
    if (!ProgramFiles::locateCompanionProgram(updater).isEmpty()) {
        how = tr("The updater beside this program did not start. Install a newer copy by hand.");
    } else if (ProgramFiles::isInstalledLayout()) {
        how = tr("This copy was installed as a package: update it with the system's package manager, for example"
                 " \"sudo apt update && sudo apt install --only-upgrade overlaydesk\".");
    } else {
        how = tr("This copy runs from %1 and has no updater beside it: update it with a newer build (fetch the"
                 " newer sources and build again) or by installing the newer package.")
                  .arg(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    }
    QMessageBox notice(QMessageBox::Information, tr("Notice"), how, QMessageBox::Ok, this);
    notice.setObjectName(QStringLiteral("updateSoftwareNotice"));
    notice.setTextInteractionFlags(Qt::TextSelectableByMouse);
    notice.exec();
}

void updatesettingpage::readPackages()
{
    // Beside the program only, and only a regular file of a list's size: read
    // on the user-interface thread at every refresh.
    const QString path = ProgramFiles::locateBesideProgram(QStringLiteral("Packages.xml"));
    QByteArray xml;
    if (!path.isEmpty()
        && RegularFile::readWhole(path, UpdateConfigReader::MaxPackagesBytes, &xml) == RegularFile::Read::Ok) {
        if (const auto version = UpdateConfigReader::packagesVersion(xml)) {
            ui->labelSoftwareVersion->setText(*version);
            return;
        }
    }
    // No list (a build tree, the demo) or none that can be read: the program knows its own version.
    ui->labelSoftwareVersion->setText(QStringLiteral(QOR_VERSION));
}

void updatesettingpage::showOnlineState(const UpdateConfig &config, bool newer)
{
    updateContent.clear();
    latestVersion = config.version;
    qCDebug(updateCheckLog).noquote() << QStringLiteral("firmwareVersion:%1").arg(latestVersion);
    qCDebug(updateCheckLog).noquote() << QStringLiteral("currentFirmwareVersion:%1").arg(currentVersion);

    const bool connected = link && link->isConnected();
    if (newer) {
        if (connected)
            ui->labelUpdateFirmware->setText(tr("New firmware available!"));
        latestName = *config.fileName;
        latestSize = *config.fileSize;
        latestSha256 = config.fileSha256.value_or(QByteArray());
        if (config.filePath)
            latestPath = *config.filePath;
        updateContent = config.notes;
    } else if (connected) {
        ui->labelUpdateFirmware->setText(tr("No Update"));
    }
}
