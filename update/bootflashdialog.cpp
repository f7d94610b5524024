#include "bootflashdialog.h"

#include "bootflashlib.h"
#include "comportmap.h"
#include "updateconfig.h"
#include "updateserver.h"
#include "upgradelog.h"
#include "vuzivevovadu.h"

#include <QBitmap>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

enum : quint8 { ConfigDownload = 1, FirmwareDownload = 2 };
enum : quint8 { NothingDownloaded = 0, FirmwareDownloaded = 1, UpgradeActive = 2 };

constexpr int CornerRadius = 8;

QString hundredths(int version)
{
    return QString::number(version / 100.0, 'f', 2);
}

} // namespace

BootflashDialog::BootflashDialog(QWidget *parent)
    : QDialog(parent)
{
    buildForm();
    setWindowTitle(tr("Bootflash"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    connect(pushButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(pushButtonRefresh, &QPushButton::clicked, this, &BootflashDialog::refreshXml);
    connect(pushButtonDownloadFirmware, &QPushButton::clicked, this, &BootflashDialog::downloadFirmware);
    progressBar->hide();
    loader = BootflashLib::createClass();
    manager = new QNetworkAccessManager(this);
    pushButtonDownloadFirmware->setEnabled(false);
}

BootflashDialog::~BootflashDialog()
{
    abandonRequest();
    // Closed during a run: stop it and wait for the worker (destroyClass does),
    // then give the port back to the link as the end of a run always does.
    const bool wasRunning = loader->isRunning();
    if (wasRunning)
        loader->stop();
    BootflashLib::destroyClass(loader);
    if ((wasRunning || upgradeRunning) && link)
        link->connectCom();
}

void BootflashDialog::buildForm()
{
    setObjectName(QStringLiteral("BootflashDialog"));
    setFixedSize(440, 360);

    groupBox = new QGroupBox(this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    label = new QLabel(tr("Firmware Upgrade"), groupBox);
    label->setObjectName(QStringLiteral("label"));
    QFont heading = label->font();
    heading.setBold(true);
    heading.setPointSize(heading.pointSize() + 2);
    label->setFont(heading);
    pushButtonClose = new QPushButton(tr("Close"), groupBox);
    pushButtonClose->setObjectName(QStringLiteral("pushButtonClose"));
    label_2 = new QLabel(tr("Current Version:"), groupBox);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_3 = new QLabel(tr("--------"), groupBox);
    label_3->setObjectName(QStringLiteral("label_3"));
    textEdit = new QTextEdit(groupBox);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setReadOnly(true);
    progressBar = new QProgressBar(groupBox);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    pushButtonRefresh = new QPushButton(tr("Refresh"), groupBox);
    pushButtonRefresh->setObjectName(QStringLiteral("pushButtonRefresh"));
    pushButtonDownloadFirmware = new QPushButton(tr("DownLoad"), groupBox);
    pushButtonDownloadFirmware->setObjectName(QStringLiteral("pushButtonDownloadFirmware"));
    groupBox->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #222222; border-radius: 4px; min-width: 90px; min-height: 25px;"
        " color: black; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #b9ccdd, stop:1 #0b75b3); }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f4f4, stop:1 #d0d0d0); }"
        "QPushButton:disabled { color: #777777; background: #d8d8d8; }"));

    auto *top = new QHBoxLayout;
    top->addWidget(label);
    top->addStretch();
    top->addWidget(pushButtonClose);
    auto *version = new QHBoxLayout;
    version->addWidget(label_2);
    version->addWidget(label_3);
    version->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pushButtonRefresh);
    buttons->addWidget(pushButtonDownloadFirmware);
    auto *inner = new QVBoxLayout(groupBox);
    inner->addLayout(top);
    inner->addLayout(version);
    inner->addWidget(textEdit, 1);
    inner->addWidget(progressBar);
    inner->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(groupBox);
}

void BootflashDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    QBitmap mask(size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(rect(), CornerRadius, CornerRadius);
    painter.end();
    setMask(mask);
}

void BootflashDialog::setLink(VUZIVEVovadu *newLink)
{
    link = newLink;
}

void BootflashDialog::setCurrentVersion(quint16 version)
{
    currentVersion = version;
    label_3->setText(QString::number(version / 10.0, 'f', 2));
}

void BootflashDialog::setLatest(quint16 version, const QString &name, const QString &notes)
{
    latestVersion = version;
    latestName = name;
    updateContent = notes;
    if (version > 99) {
        pushButtonDownloadFirmware->setEnabled(true);
        textEdit->setText(tr("The latest firmware version: ") + hundredths(version));
        UpgradeLog::appendPlain(textEdit, tr("Update:") + QStringLiteral("\r\n") + notes);
    } else {
        textEdit->clear();
        pushButtonDownloadFirmware->setEnabled(false);
    }
}

void BootflashDialog::refreshXml()
{
    abandonRequest();
    downloadKind = ConfigDownload;
    pushButtonDownloadFirmware->setText(tr("Download"));
    dialogState = NothingDownloaded;
    textEdit->setText(tr("Checking for firmware updates..."));

    const QUrl url = UpdateServer::configUrl();
    if (QFileInfo(url.path()).fileName().isEmpty()) {
        textEdit->setText(tr("State error:#001!"));
        return;
    }
    configFile = UpdateServer::createConfigTempFile(this);
    if (!configFile)
        return;
    startRequest(url, UpdateServer::checkTimeoutMs());
}

void BootflashDialog::downloadFirmware()
{
    if (dialogState == FirmwareDownloaded) {
        startLoader();
        return;
    }
    if (dialogState == UpgradeActive) {
        loader->stop();
        return;
    }

    abandonRequest();
    downloadKind = FirmwareDownload;
    const QUrl url = UpdateServer::firmwareUrl(latestName);
    const QString localName = QFileInfo(url.path()).fileName();
    if (localName.isEmpty()) {
        textEdit->append(tr("Download firmware file name error!"));
        return;
    }
    const QDir here = QDir::current();
    const QString folder = QStringLiteral("firmware");
    if (!QFileInfo(here.filePath(folder)).isDir() && !here.mkdir(folder)) {
        textEdit->append(tr("Do not exsit right file folder!"));
        return;
    }
    downloadingPath = here.absoluteFilePath(folder + QLatin1Char('/') + localName);
    firmwareFile = new QSaveFile(downloadingPath, this);
    if (!firmwareFile->open(QIODevice::WriteOnly)) {
        textEdit->append(tr("Firmware file open failed!"));
        delete firmwareFile;
        firmwareFile = nullptr;
        return;
    }
    firmwareBytes = 0;
    pushButtonDownloadFirmware->setEnabled(false);
    startRequest(url, UpdateServer::downloadTimeoutMs());
    progressBar->setRange(0, 0);
    progressBar->show();
}

void BootflashDialog::startRequest(const QUrl &url, int timeoutMs)
{
    reply = UpdateServer::get(manager, url, timeoutMs);
    connect(reply, &QNetworkReply::finished, this, &BootflashDialog::httpFinished);
    connect(reply, &QNetworkReply::readyRead, this, &BootflashDialog::httpReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &BootflashDialog::updateDataReadProgress);
}

// Drops the request in flight and whatever it wrote so far.
void BootflashDialog::abandonRequest()
{
    UpdateServer::abandon(reply, this);
    delete configFile;
    configFile = nullptr;
    if (firmwareFile) {
        delete firmwareFile;  // never committed: the partial file goes with it
        firmwareFile = nullptr;
        pushButtonDownloadFirmware->setEnabled(true);  // the download can be tried again
    }
    progressBar->hide();
}

void BootflashDialog::httpReadyRead()
{
    if (!reply)
        return;
    if (configFile && downloadKind == ConfigDownload) {
        configFile->write(reply->readAll());
        if (configFile->size() > UpdateServer::MaxConfigBytes)
            reply->abort();
    } else if (firmwareFile && downloadKind == FirmwareDownload) {
        const QByteArray bytes = reply->readAll();
        firmwareBytes += bytes.size();
        firmwareFile->write(bytes);
    }
}

void BootflashDialog::updateDataReadProgress(qint64 received, qint64 total)
{
    if (downloadKind != FirmwareDownload || total <= 0)
        return;
    progressBar->setMaximum(int(qMin<qint64>(total, INT_MAX)));
    progressBar->setValue(int(qMin(received, total)));
}

void BootflashDialog::httpFinished()
{
    if (!reply)
        return;
    if (downloadKind == ConfigDownload && configFile)
        configFinished();
    else if (downloadKind == FirmwareDownload && firmwareFile)
        firmwareFinished();
}

void BootflashDialog::configFinished()
{
    bool complete = false;
    const QByteArray xml = UpdateServer::finishDescription(reply, configFile, &complete);
    if (!complete) {
        textEdit->setText(tr("Server error: Can Not Check Update Information!"));
        return;
    }
    parseUpdateConfig(xml);
}

void BootflashDialog::firmwareFinished()
{
    httpReadyRead();
    const bool complete = UpdateServer::succeeded(reply, firmwareBytes) && firmwareFile->commit();
    reply->deleteLater();
    reply = nullptr;
    delete firmwareFile;  // uncommitted: removes what was written
    firmwareFile = nullptr;
    progressBar->hide();
    pushButtonDownloadFirmware->setEnabled(true);
    if (!complete) {
        textEdit->append(tr("Download failed!"));
        return;
    }
    upgradePath = downloadingPath;
    textEdit->append(tr("Download firmware file OK!"));
    pushButtonDownloadFirmware->setText(tr("Start Upgrade"));
    dialogState = FirmwareDownloaded;
}

void BootflashDialog::parseUpdateConfig(const QByteArray &xml)
{
    updateContent.clear();
    const UpdateConfig config = UpdateConfigReader::parse(xml);
    if (!config.wellFormed)
        return;
    if (config.forThisProduct) {
        if (UpdateConfigReader::isNewer(config.version, currentVersion)) {
            textEdit->setText(tr("The latest firmware version: ") + hundredths(config.version));
            if (config.fileName)
                latestName = *config.fileName;
            if (config.fileSize)
                latestSize = *config.fileSize;
            if (config.filePath)
                latestPath = *config.filePath;
            updateContent = config.notes;
            UpgradeLog::appendPlain(textEdit, tr("Update:") + QStringLiteral("\r\n") + updateContent);
        } else {
            textEdit->setText(tr("No updates available!"));
        }
    }
    pushButtonDownloadFirmware->setEnabled(true);
}

void BootflashDialog::startLoader()
{
    loader->init(this);
    if (link)
        link->closePort();
    const QString portName = link ? link->portName() : QString();
    if (!portName.contains(QLatin1String("COM"))) {
        textEdit->append(tr("Port name error!"));
        return;
    }
    loader->start(ComPortMap::portNumber(portName), upgradePath);
    dialogState = UpgradeActive;
    pushButtonDownloadFirmware->setText(tr("Stop Upgrade"));
    setUpgradeRunning(true);
}

// While a run holds the port, a refresh must not hand the button back to Download.
void BootflashDialog::setUpgradeRunning(bool running)
{
    upgradeRunning = running;
    pushButtonRefresh->setEnabled(!running);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setVisible(running);
}

bool BootflashDialog::event(QEvent *event)
{
    if (event->type() != UpgradeEvent::EventType)
        return QDialog::event(event);

    const auto *report = static_cast<const UpgradeEvent *>(event);
    if (report->code == UpgradeCode::Progress) {
        progressBar->setValue(qBound(0, report->percent, 100));
        return true;
    }
    const QString line = UpgradeLog::lineFor(report->code, report->portNumber, report->reason);
    if (!line.isEmpty())
        UpgradeLog::appendLine(textEdit, line);
    if (report->code == UpgradeCode::Exit) {
        setUpgradeRunning(false);
        if (link)
            link->connectCom();
        dialogState = NothingDownloaded;
        pushButtonDownloadFirmware->setText(tr("Download"));
    }
    return true;
}
