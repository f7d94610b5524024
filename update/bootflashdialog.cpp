#include "bootflashdialog.h"

#include "firmwarereceiver.h"
#include "onlinecheck.h"
#include "programfiles.h"
#include "updateconfig.h"
#include "updateserver.h"
#include "upgradelog.h"
#include "upgradesession.h"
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
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

enum : quint8 { NothingDownloaded = 0, FirmwareDownloaded = 1, UpgradeActive = 2 };

constexpr int CornerRadius = 8;

QString hundredths(int version)
{
    return QString::number(version / 100.0, 'f', 2);
}

QString noUsableFirmwareText()
{
    return BootflashDialog::tr("The description does not name a firmware file of 1 to %1 bytes.")
        .arg(UpdateServer::MaxFirmwareBytes);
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
    upgrade = new UpgradeSession(this);
    connect(upgrade, &UpgradeSession::lineReported, textEdit,
            [this](const QString &line) { UpgradeLog::appendLine(textEdit, line); });
    connect(upgrade, &UpgradeSession::progressReported, progressBar,
            [this](int percent) { progressBar->setValue(qBound(0, percent, 100)); });
    connect(upgrade, &UpgradeSession::ended, this, &BootflashDialog::upgradeEnded);
    manager = new QNetworkAccessManager(this);
    onlineCheck = new OnlineCheck(manager, this);
    connect(onlineCheck, &OnlineCheck::described, this, &BootflashDialog::showCheck);
    connect(onlineCheck, &OnlineCheck::failed, this, [this](OnlineCheck::Failure failure) {
        if (failure == OnlineCheck::Failure::NoUsableFirmware)
            checkFailed(noUsableFirmwareText());
        else if (failure == OnlineCheck::Failure::MalformedDigest)
            checkFailed(tr("The description's sha256 is not 64 hexadecimal digits."));
        else if (failure == OnlineCheck::Failure::FilesDisagree)
            checkFailed(tr("The description names more than one firmware file, size or sha256."));
        else
            checkFailed();
    });
    pushButtonDownloadFirmware->setEnabled(false);
}

BootflashDialog::~BootflashDialog()
{
    abandonRequest();
    // Closed during a run: stop it and wait for the worker (the session does),
    // then give the port back to the link as the end of a run always does.
    const bool wasRunning = upgrade->isRunning();
    delete upgrade;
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

void BootflashDialog::setLatest(quint16 version, const QString &name, qint64 size, const QByteArray &sha256,
                                const QString &notes)
{
    latestVersion = version;
    latestName = name;
    latestSize = size;
    latestSha256 = sha256;
    updateContent = notes;
    if (version > 99) {
        pushButtonDownloadFirmware->setEnabled(true);
        showLatest(version);
    } else {
        textEdit->clear();
        pushButtonDownloadFirmware->setEnabled(false);
    }
}

void BootflashDialog::refreshXml()
{
    abandonRequest();
    pushButtonDownloadFirmware->setText(tr("Download"));
    dialogState = NothingDownloaded;
    textEdit->setText(tr("Checking for firmware updates..."));

    if (QFileInfo(UpdateServer::configUrl().path()).fileName().isEmpty()) {
        textEdit->setText(tr("State error:#001!"));
        return;
    }
    if (!onlineCheck->start(currentVersion))
        checkFailed();
}

void BootflashDialog::downloadFirmware()
{
    if (dialogState == FirmwareDownloaded) {
        startLoader();
        return;
    }
    if (dialogState == UpgradeActive) {
        upgrade->stop();
        return;
    }

    abandonRequest();
    const QUrl url = UpdateServer::firmwareUrl(latestName);
    const QString localName = QFileInfo(url.path()).fileName();
    if (localName.isEmpty()) {
        textEdit->append(tr("Download firmware file name error!"));
        return;
    }
    const QString home = ProgramFiles::firmwareHome();
    if (home.isEmpty()) {
        UpgradeLog::appendPlain(textEdit, tr("There is no folder for downloads (HOME is not set)."));
        return;
    }
    const QDir here(home);
    const QString folder = QStringLiteral("firmware");
    if (!QFileInfo(here.filePath(folder)).isDir() && !here.mkdir(folder)) {
        textEdit->append(tr("Do not exsit right file folder!"));
        return;
    }
    downloadingPath = here.absoluteFilePath(folder + QLatin1Char('/') + localName);
    firmwareFile = std::make_unique<FirmwareReceiver>(downloadingPath, latestSize, latestSha256);
    if (!firmwareFile->open()) {
        if (firmwareFile->failure() == FirmwareReceiver::Failure::CannotWrite) {
            textEdit->append(tr("Firmware file open failed!"));
            UpgradeLog::appendPlain(textEdit, firmwareFile->fileError());
        } else
            reportDownloadFailure(QString());
        firmwareFile.reset();
        return;
    }
    pushButtonDownloadFirmware->setEnabled(false);
    reply = UpdateServer::get(manager, url, UpdateServer::downloadTimeoutMs(), UpdateServer::downloadDeadlineMs());
    connect(reply, &QNetworkReply::finished, this, &BootflashDialog::httpFinished);
    connect(reply, &QNetworkReply::readyRead, this, &BootflashDialog::httpReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &BootflashDialog::updateDataReadProgress);
    connect(reply, &QNetworkReply::metaDataChanged, this, &BootflashDialog::firmwareHeadersArrived);
    progressBar->setRange(0, 0);
    progressBar->show();
}

// Drops the check or the download in flight and whatever it wrote so far.
void BootflashDialog::abandonRequest()
{
    onlineCheck->abandon();
    UpdateServer::abandon(reply, this);
    if (firmwareFile) {
        firmwareFile.reset();  // never kept: the partial file goes with it
        pushButtonDownloadFirmware->setEnabled(true);  // the download can be tried again
    }
    progressBar->hide();
}

void BootflashDialog::httpReadyRead()
{
    if (!reply || !reply->isOpen() || !firmwareFile)
        return;  // none, or aborted
    const QByteArray bytes = reply->readAll();
    if (!UpdateServer::answeredOk(reply))
        return;  // an error page is not firmware
    if (!firmwareFile->take(bytes))
        reply->abort();
}

// A length the server announces that is not the description's size ends the
// download before its body.
void BootflashDialog::firmwareHeadersArrived()
{
    if (!reply || !firmwareFile || !UpdateServer::answeredOk(reply))
        return;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && !firmwareFile->checkContentLength(length.toLongLong()))
        reply->abort();
}

void BootflashDialog::updateDataReadProgress(qint64 received, qint64 total)
{
    // Without a length from the server, the description's size is the whole.
    const qint64 whole = total > 0 ? total : latestSize;
    if (whole <= 0)
        return;
    progressBar->setMaximum(int(qMin<qint64>(whole, INT_MAX)));
    progressBar->setValue(int(qMin(received, whole)));
}

// A check that failed offers nothing to download.
void BootflashDialog::checkFailed(const QString &detail)
{
    textEdit->setText(tr("Server error: Can Not Check Update Information!"));
    if (!detail.isEmpty())
        UpgradeLog::appendPlain(textEdit, detail);
    pushButtonDownloadFirmware->setEnabled(false);
}

void BootflashDialog::httpFinished()
{
    if (!reply || !firmwareFile)
        return;
    httpReadyRead();
    const bool answered = UpdateServer::answeredOk(reply);
    QString transferError;
    if (!answered) {
        // Our own aborts are told by the receiver's failure; this one is the
        // silence bound or the deadline.
        transferError = reply->error() == QNetworkReply::OperationCanceledError
                            ? tr("The server did not send the firmware file in time.")
                            : reply->errorString();
    }
    const bool complete = firmwareFile->finish(answered);
    reply->deleteLater();
    reply = nullptr;
    progressBar->hide();
    pushButtonDownloadFirmware->setEnabled(true);
    if (!complete) {
        reportDownloadFailure(transferError);
        firmwareFile.reset();
        return;
    }
    firmwareFile.reset();
    upgradePath = downloadingPath;
    textEdit->append(tr("Download firmware file OK!"));
    pushButtonDownloadFirmware->setText(tr("Start Upgrade"));
    dialogState = FirmwareDownloaded;
}

void BootflashDialog::reportDownloadFailure(const QString &transferError)
{
    QString reason;
    switch (firmwareFile->failure()) {
    case FirmwareReceiver::Failure::None:
        break;
    case FirmwareReceiver::Failure::SizeRefused:
        reason = noUsableFirmwareText();
        break;
    case FirmwareReceiver::Failure::NotRegular:
        reason = tr("%1 is not a regular file and is not replaced: move it away and download again.")
                     .arg(QDir::toNativeSeparators(downloadingPath));
        break;
    case FirmwareReceiver::Failure::CannotWrite:
        reason = tr("Firmware file write failed: %1").arg(firmwareFile->fileError());
        break;
    case FirmwareReceiver::Failure::LengthMismatch:
        reason = tr("The server announced %1 bytes, the description %2.")
                     .arg(firmwareFile->contentLength())
                     .arg(firmwareFile->announced());
        break;
    case FirmwareReceiver::Failure::TooLong:
        reason = tr("More than the announced %1 bytes arrived.").arg(firmwareFile->announced());
        break;
    case FirmwareReceiver::Failure::TooShort:
        reason = tr("Only %1 of the announced %2 bytes arrived.")
                     .arg(firmwareFile->received())
                     .arg(firmwareFile->announced());
        break;
    case FirmwareReceiver::Failure::Transfer:
        reason = transferError;
        break;
    case FirmwareReceiver::Failure::DigestMismatch:
        reason = tr("The file's SHA-256 digest is %1, the description's %2.")
                     .arg(QString::fromLatin1(firmwareFile->receivedDigest().toHex()),
                          QString::fromLatin1(firmwareFile->announcedDigest().toHex()));
        break;
    }
    if (!reason.isEmpty())
        UpgradeLog::appendPlain(textEdit, reason);
    textEdit->append(tr("Download failed!"));
}

void BootflashDialog::showLatest(int version)
{
    textEdit->setText(tr("The latest firmware version: ") + hundredths(version));
    UpgradeLog::appendPlain(textEdit,
                            tr("Update:") + QStringLiteral("\r\n") + UpdateConfigReader::shownNotes(updateContent));
}

void BootflashDialog::showCheck(const UpdateConfig &config, bool newer)
{
    updateContent.clear();
    if (newer) {
        latestName = *config.fileName;
        latestSize = *config.fileSize;
        latestSha256 = config.fileSha256.value_or(QByteArray());
        if (config.filePath)
            latestPath = *config.filePath;
        updateContent = config.notes;
        showLatest(config.version);
    } else {
        textEdit->setText(tr("No updates available!"));
    }
    pushButtonDownloadFirmware->setEnabled(true);
}

void BootflashDialog::startLoader()
{
    if (link)
        link->closePort();
    if (!upgrade->start(link ? link->portName() : QString(), upgradePath)) {
        textEdit->append(tr("Port name error!"));
        return;
    }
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

void BootflashDialog::upgradeEnded()
{
    setUpgradeRunning(false);
    if (link)
        link->connectCom();
    dialogState = NothingDownloaded;
    pushButtonDownloadFirmware->setText(tr("Download"));
}
