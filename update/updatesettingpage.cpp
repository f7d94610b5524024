#include "updatesettingpage.h"

#include "bootflashdialog.h"
#include "clickedlabel.h"
#include "devicestate.h"
#include "helpfolder.h"
#include "onlinecheck.h"
#include "programfiles.h"
#include "upgradesession.h"
#include "vuzivevovadu.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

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
    , link(link)
{
    buildForm();

    docBase = HelpFolder::locate(language) + QLatin1Char('/');
    const QString helpFile = docBase + QStringLiteral("info.html");

    webViewUpgrade->setStyleSheet(QStringLiteral("background-color:transparent"));
    QFont helpFont = webViewUpgrade->document()->defaultFont();
    helpFont.setFamily(QStringLiteral("Arial"));
    webViewUpgrade->document()->setDefaultFont(helpFont);
    // The view starts empty (a text browser has no "about:blank" to load).
    if (QFileInfo(helpFile).isFile())
        webViewUpgrade->setSource(QUrl::fromLocalFile(helpFile));

    connect(pushButtonOpenFile, &QPushButton::clicked, this, &updatesettingpage::openFirmwareFile);
    connect(pushButtonStartUpgrade, &QPushButton::clicked, this, &updatesettingpage::startUpgrade);
    connect(labelUpdateFirmware, &ClickedLabel::clicked, this, &updatesettingpage::updateFirmware);
    connect(labelSoftwareUpdateOnline, &ClickedLabel::clicked, this, &updatesettingpage::updateSoftware);

    upgrade = new UpgradeSession(this);
    connect(upgrade, &UpgradeSession::lineReported, textEdit,
            [this](const QString &line) { UpgradeLog::appendLine(textEdit, line); });
    connect(upgrade, &UpgradeSession::progressReported, textEdit,
            [this](int percent) { progress.show(textEdit, percent); });
    connect(upgrade, &UpgradeSession::ended, this, &updatesettingpage::upgradeEnded);
    onlineCheck = new OnlineCheck(new QNetworkAccessManager(this), this);
    connect(onlineCheck, &OnlineCheck::described, this, &updatesettingpage::showOnlineState);
    connect(onlineCheck, &OnlineCheck::described, this, &updatesettingpage::onlineCheckFinished);
    // A check that failed says nothing about the server's firmware: the last good one still stands.
    connect(onlineCheck, &OnlineCheck::failed, this, &updatesettingpage::onlineCheckFinished);
}

updatesettingpage::~updatesettingpage()
{
    delete onlineCheck;
    // Stops a run still going and waits for its worker; its last reports die with the page.
    delete upgrade;
}

void updatesettingpage::buildForm()
{
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    groupBoxUpgradeNote = new QGroupBox(this);
    named(groupBoxUpgradeNote, "groupBoxUpgradeNote");
    groupBoxUpgradeNote->setFixedWidth(271);
    webViewUpgrade = new QTextBrowser(groupBoxUpgradeNote);
    named(webViewUpgrade, "webViewUpgrade");
    webViewUpgrade->setFrameShape(QFrame::NoFrame);
    webViewUpgrade->setOpenExternalLinks(true);
    auto *noteLayout = new QVBoxLayout(groupBoxUpgradeNote);
    noteLayout->addWidget(webViewUpgrade);

    groupBoxDeviceInfo = new QGroupBox(tr("Device"), this);
    named(groupBoxDeviceInfo, "groupBoxDeviceInfo");
    label_3 = new QLabel(tr("Device Type:"), groupBoxDeviceInfo);
    named(label_3, "label_3");
    labelDeviceId = new QLabel(tr("----------------------"), groupBoxDeviceInfo);
    named(labelDeviceId, "labelDeviceId");
    auto *deviceLayout = new QHBoxLayout(groupBoxDeviceInfo);
    deviceLayout->setContentsMargins(10, 16, 10, 8);
    deviceLayout->addWidget(label_3);
    deviceLayout->addWidget(labelDeviceId);
    deviceLayout->addStretch();

    groupBoxFirmwareInfo = new QGroupBox(tr("Firmware"), this);
    named(groupBoxFirmwareInfo, "groupBoxFirmwareInfo");
    label_10 = new QLabel(tr("Current version:"), groupBoxFirmwareInfo);
    named(label_10, "label_10");
    label_11 = new QLabel(tr("-----------------"), groupBoxFirmwareInfo);
    named(label_11, "label_11");
    labelUpdateFirmware = new ClickedLabel(groupBoxFirmwareInfo);
    named(labelUpdateFirmware, "labelUpdateFirmware");
    labelUpdateFirmware->setText(tr("No updates"));
    labelUpdateFirmware->setCursor(Qt::PointingHandCursor);
    textEdit = new QTextEdit(groupBoxFirmwareInfo);
    named(textEdit, "textEdit");
    textEdit->setReadOnly(true);
    pushButtonOpenFile = new QPushButton(tr("Open Firmware"), groupBoxFirmwareInfo);
    named(pushButtonOpenFile, "pushButtonOpenFile");
    pushButtonStartUpgrade = new QPushButton(tr("Start Upgrade"), groupBoxFirmwareInfo);
    named(pushButtonStartUpgrade, "pushButtonStartUpgrade");
    groupBoxFirmwareInfo->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #222222; border-radius: 4px; min-width: 80px; min-height: 25px;"
        " color: black; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #b9ccdd, stop:1 #0b75b3); }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f4f4, stop:1 #d0d0d0); }"
        "QPushButton:pressed { border: 2px solid black; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #d0d0d0, stop:1 #f4f4f4); }"));
    auto *firmwareLayout = new QGridLayout(groupBoxFirmwareInfo);
    firmwareLayout->setContentsMargins(10, 16, 10, 8);
    firmwareLayout->addWidget(label_10, 0, 0);
    firmwareLayout->addWidget(label_11, 0, 1);
    firmwareLayout->addWidget(labelUpdateFirmware, 0, 2, Qt::AlignRight);
    firmwareLayout->addWidget(textEdit, 1, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pushButtonOpenFile);
    buttons->addWidget(pushButtonStartUpgrade);
    firmwareLayout->addLayout(buttons, 2, 0, 1, 3);
    firmwareLayout->setColumnStretch(1, 1);

    groupBoxSoftwareInfo = new QGroupBox(tr("Software Info"), this);
    named(groupBoxSoftwareInfo, "groupBoxSoftwareInfo");
    label = new QLabel(tr("Software Version:"), groupBoxSoftwareInfo);
    named(label, "label");
    labelSoftwareVersion = new QLabel(tr("-----------------"), groupBoxSoftwareInfo);
    named(labelSoftwareVersion, "labelSoftwareVersion");
    labelSoftwareUpdateOnline = new ClickedLabel(groupBoxSoftwareInfo);
    named(labelSoftwareUpdateOnline, "labelSoftwareUpdateOnline");
    labelSoftwareUpdateOnline->setText(tr("Update Online"));
    labelSoftwareUpdateOnline->setCursor(Qt::PointingHandCursor);
    // The maker's notice sits on the group's light background, where black text reads.
    label_9 = new QLabel(tr("Copyright (C) VORLANE. All rights reserved."), groupBoxSoftwareInfo);
    named(label_9, "label_9");
    QPalette footer = label_9->palette();
    footer.setColor(QPalette::WindowText, Qt::black);
    label_9->setPalette(footer);
    auto *softwareLayout = new QGridLayout(groupBoxSoftwareInfo);
    softwareLayout->setContentsMargins(10, 16, 10, 8);
    softwareLayout->addWidget(label, 0, 0);
    softwareLayout->addWidget(labelSoftwareVersion, 0, 1);
    softwareLayout->addWidget(labelSoftwareUpdateOnline, 0, 2, Qt::AlignRight);
    softwareLayout->addWidget(label_9, 1, 0, 1, 3);
    softwareLayout->setColumnStretch(1, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(groupBoxDeviceInfo);
    right->addWidget(groupBoxFirmwareInfo, 1);
    right->addWidget(groupBoxSoftwareInfo);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(groupBoxUpgradeNote);
    layout->addLayout(right, 1);
}

void updatesettingpage::refreshInformation()
{
    currentVersion = deviceState().firmwareVersion();
    if (link && link->deviceType() == qorOsdDeviceType)
        labelDeviceId->setText(QStringLiteral("QOR OSD"));
    label_11->setText(QString::number(currentVersion / 10.0, 'f', 2));
    if (!link || !link->isConnected())
        labelUpdateFirmware->setText(tr("Online Upgrade"));

    readPackages();
    onlineCheck->start(currentVersion);
}

void updatesettingpage::openFirmwareFile()
{
    QString chosen;
    if (firmwareChooser()(this, &chosen))
        firmwarePath = chosen;
    UpgradeLog::appendPlain(textEdit, tr("Firmware File: ") + firmwarePath);
}

void updatesettingpage::startUpgrade()
{
    if (upgrading) {
        // The run's last progress reports still rewrite its one progress line.
        upgrade->stop();
        upgrading = false;
        pushButtonStartUpgrade->setText(tr("Start Upgrade"));
        // Until the run's last report the loader may still hold the port; a
        // second run must not start on top of it.
        pushButtonStartUpgrade->setEnabled(false);
        return;
    }

    progress.reset();
    textEdit->clear();
    if (!QFileInfo(firmwarePath).isFile()) {
        textEdit->append(tr("Firmware not exist!"));
        return;
    }
    if (link) {
        link->closePort();
        emit displayCloseCOMPort();
    }
    if (!upgrade->start(link ? link->portName() : QString(), firmwarePath)) {
        textEdit->append(tr("Port name error! Make sure you have select right port!"));
        return;
    }
    upgrading = true;
    pushButtonStartUpgrade->setText(tr("Cancel"));
}

void updatesettingpage::cancelUpgrade()
{
    upgrade->stop();
}

void updatesettingpage::upgradeEnded()
{
    progress.reset();
    pushButtonStartUpgrade->setText(tr("Start Upgrade"));
    pushButtonStartUpgrade->setEnabled(true);
    upgrading = false;
}

void updatesettingpage::updateFirmware()
{
    // One loader run per process: the dialog's own run would meet this one on the port.
    if (upgrading || upgrade->isRunning())
        return;
    BootflashDialog dialog(nullptr);
    dialog.setLink(link);
    dialog.setCurrentVersion(currentVersion);
    dialog.setLatest(quint16(qBound(0, latestVersion, 0xFFFF)), latestName, latestSize, updateContent);
    dialog.exec();
}

void updatesettingpage::updateSoftware()
{
    ProgramFiles::startCompanionProgram(QStringLiteral("Updater"));
}

void updatesettingpage::readPackages()
{
    const QString path = ProgramFiles::locateBesideProgram(QStringLiteral("Packages.xml"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (const auto version = UpdateConfigReader::packagesVersion(file.readAll()))
        labelSoftwareVersion->setText(*version);
}

void updatesettingpage::showOnlineState(const UpdateConfig &config, bool newer)
{
    updateContent.clear();
    latestVersion = config.version;
    qDebug().noquote() << QStringLiteral("firmwareVersion:%1").arg(latestVersion);
    qDebug().noquote() << QStringLiteral("currentFirmwareVersion:%1").arg(currentVersion);

    const bool connected = link && link->isConnected();
    if (newer) {
        if (connected)
            labelUpdateFirmware->setText(tr("New firmware available!"));
        latestName = *config.fileName;
        latestSize = *config.fileSize;
        if (config.filePath)
            latestPath = *config.filePath;
        updateContent = config.notes;
    } else if (connected) {
        labelUpdateFirmware->setText(tr("No Update"));
    }
}
