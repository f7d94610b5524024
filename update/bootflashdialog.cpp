/*
 * Runs the firmware update from one dialog: OnlineCheck reports what the server offers, a reply
 * from UpdateServer streams the firmware into a FirmwareReceiver, and an UpgradeSession flashes
 * the kept file. The State value decides what the single action button does next, and each path
 * that finishes or abandons work sets it back together with the button's text. The serial link
 * gives up its port just before a run starts and gets it back through connectCom when the run ends
 * or the dialog is destroyed during one. The module's version is kept in tenths and the offered
 * versions in hundredths, and UpdateConfigReader::isNewer compares the two.
 */
#include "bootflashdialog.h"
#include "ui_bootflashdialog.h"

#include "devicestate.h"
#include "firmwarereceiver.h"
#include "onlinecheck.h"
#include "programfiles.h"
#include "updateconfig.h"
#include "updateserver.h"
#include "upgradelog.h"
#include "upgradeprogressview.h"
#include "upgradesession.h"
#include "vuzivevovadu.h"

#include <QBitmap>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Radius in pixels of the rounded corners that resizeEvent cuts out of the frameless window.
constexpr int CornerRadius = 8;

// Shows a version kept in hundredths with two decimals, e.g. 123 gives "1.23".
QString hundredths(int version)
{
    return QString::number(version / 100.0, 'f', 2);
}

// The check's NoUsableFirmware failure and a download's SizeRefused failure both use this text, so
// both name the same byte limit.
QString noUsableFirmwareText()
{
    return BootflashDialog::tr("The description does not name a firmware file of 1 to %1 bytes.")
        .arg(UpdateServer::MaxFirmwareBytes);
}

} // namespace

BootflashDialog::BootflashDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::BootflashDialog)
{
    // The heading is made bold and two points larger than the form's label font. The window is
    // frameless, so resizeEvent's mask provides its outline.
    ui->setupUi(this);
    QFont heading = ui->label->font();
    heading.setBold(true);
    heading.setPointSize(heading.pointSize() + 2);
    ui->label->setFont(heading);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    connect(ui->pushButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->pushButtonRefresh, &QPushButton::clicked, this, &BootflashDialog::refreshXml);
    connect(ui->pushButtonDownloadFirmware, &QPushButton::clicked, this, &BootflashDialog::downloadFirmware);
    // Hidden until a download starts; the session's progress view shows it again during a run.
    ui->progressBar->hide();
    // Parented to the dialog, but the destructor deletes it explicitly so that the run is stopped
    // before the widgets its signals update go away.
    upgrade = new UpgradeSession(this);
    connect(upgrade, &UpgradeSession::lineReported, ui->textEdit,
            [this](const QString &line) { UpgradeLog::appendLine(ui->textEdit, line); });
    connect(upgrade, &UpgradeSession::progressChanged, this, [this] {
        UpgradeProgressView::show(ui->progressBar, ui->labelUpgradeSummary, ui->textEdit, *upgrade);
    });
    connect(upgrade, &UpgradeSession::ended, this, &BootflashDialog::upgradeEnded);
    manager = new QNetworkAccessManager(this);
    onlineCheck = new OnlineCheck(manager, this);
    connect(onlineCheck, &OnlineCheck::described, this, &BootflashDialog::showCheck);
    // Each known failure adds its own explanation under the generic server error; any other
    // failure shows that error alone.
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
    // Nothing can be downloaded until a check or setLatest offers newer firmware.
    ui->pushButtonDownloadFirmware->setEnabled(false);
}

BootflashDialog::~BootflashDialog()
{
    // Drops any check or download first, which also removes a partial firmware file.
    abandonRequest();
    // Closed during a run: stop it and wait for the worker (the session does),
    // then give the port back to the link as the end of a run always does.
    const bool wasRunning = upgrade->isRunning();
    // Whether a run was active is read before the delete, because deleting the session stops the
    // run.
    delete upgrade;
    // Either sign of a run reconnects the link, since upgradeEnded, which otherwise does it, will
    // not be called after this point.
    if ((wasRunning || state == State::Upgrading) && link)
        link->connectCom();
    // Deleted last, after the session whose signals write into these widgets.
    delete ui;
}

void BootflashDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The mask depends on the size, so it is rebuilt on every resize: color0 pixels are cut away
    // and the color1 rounded rectangle stays visible.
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
    // Only the old link's connections to this dialog are dropped, so a replaced link no longer
    // drives followModuleVersion. A null link is accepted and simply follows nothing.
    if (link)
        disconnect(link, nullptr, this, nullptr);
    link = newLink;
    // The module's version as it answers now: after an upgrade it comes back with the new one.
    if (link)
        connect(link, &VUZIVEVovadu::parametersChanged, this, &BootflashDialog::followModuleVersion);
}

void BootflashDialog::followModuleVersion()
{
    // Reports that arrive while the link is disconnected are ignored, and so is a report that
    // repeats the shown version.
    if (!link || !link->isConnected())
        return;
    const quint16 version = deviceState().firmwareVersion();
    if (version == currentVersion)
        return;
    setCurrentVersion(version);
    withdrawOfferNoLongerNewer();
}

// Firmware the module already runs is no longer offered. The module's answer
// may come before or after the run's end reaches this dialog: both ask.
void BootflashDialog::withdrawOfferNoLongerNewer()
{
    // Applies only while nothing is downloaded: once a file is downloaded, Start Upgrade stays
    // available for it.
    if (state == State::NothingDownloaded && !UpdateConfigReader::isNewer(offeredVersion, currentVersion))
        ui->pushButtonDownloadFirmware->setEnabled(false);
}

void BootflashDialog::setCurrentVersion(quint16 version)
{
    currentVersion = version;
    // The label shows the tenths value with two decimals, e.g. 12 gives "1.20".
    ui->label_3->setText(QString::number(version / 10.0, 'f', 2));
}

void BootflashDialog::setLatest(quint16 version, const QString &name, qint64 size, const QByteArray &sha256,
                                const QString &notes)
{
    // Both fields take the same value here, while showCheck later moves only offeredVersion.
    latestVersion = version;
    offeredVersion = version;
    latestName = name;
    latestSize = size;
    latestSha256 = sha256;
    updateContent = notes;
    // Versions of 99 or below count as unknown, e.g. 0, and they clear the text. Known versions
    // are offered only when they are newer than what the module runs.
    if (version > 99 && UpdateConfigReader::isNewer(version, currentVersion)) {
        ui->pushButtonDownloadFirmware->setEnabled(true);
        showLatest(version);
    } else if (version > 99) {
        // What the module runs already, as after an upgrade: nothing to download.
        ui->textEdit->setText(tr("No updates available!"));
        ui->pushButtonDownloadFirmware->setEnabled(false);
    } else {
        ui->textEdit->clear();
        ui->pushButtonDownloadFirmware->setEnabled(false);
    }
}

void BootflashDialog::refreshXml()
{
    // The run holds the port until it ends: the button stays Stop Upgrade till then.
    if (state == State::Upgrading)
        return;
    // Any earlier check or download is dropped before a new check, so their answers cannot land in
    // the new state.
    abandonRequest();
    ui->pushButtonDownloadFirmware->setText(tr("Download"));
    // A file that was downloaded but not yet flashed is no longer offered to Start Upgrade after a
    // refresh; it must be downloaded again.
    state = State::NothingDownloaded;
    ui->textEdit->setText(tr("Checking for firmware updates..."));

    // Without a file name in the configuration URL the dialog reports an error and makes no
    // request.
    if (QFileInfo(UpdateServer::configUrl().path()).fileName().isEmpty()) {
        ui->textEdit->setText(tr("State error:#001!"));
        return;
    }
    // A check that cannot even start gets the generic failure with no detail.
    if (!onlineCheck->start(currentVersion))
        checkFailed();
}

void BootflashDialog::downloadFirmware()
{
    // The same button does three jobs: with a file downloaded it flashes it, during a run it asks
    // the session to stop, and otherwise it downloads. Stopping leaves the state at Upgrading
    // until upgradeEnded arrives.
    switch (state) {
    case State::FirmwareDownloaded:
        startLoader();
        return;
    case State::Upgrading:
        upgrade->stop();
        return;
    case State::NothingDownloaded:
        break;
    }

    abandonRequest();
    const QUrl url = UpdateServer::firmwareUrl(latestName);
    // The local name is the last path segment of the firmware URL, so a URL that ends in a slash
    // yields an empty name and is refused.
    const QString localName = QFileInfo(url.path()).fileName();
    if (localName.isEmpty()) {
        ui->textEdit->append(tr("Download firmware file name error!"));
        return;
    }
    const QString home = ProgramFiles::firmwareHome();
    if (home.isEmpty()) {
        UpgradeLog::appendPlain(ui->textEdit, tr("There is no folder for downloads (HOME is not set)."));
        return;
    }
    const QDir here(home);
    const QString folder = QStringLiteral("firmware");
    // mkdir is tried only when no directory exists under that name, so an existing plain file
    // named "firmware" fails here.
    if (!QFileInfo(here.filePath(folder)).isDir() && !here.mkdir(folder)) {
        ui->textEdit->append(tr("Do not exsit right file folder!"));
        return;
    }
    downloadingPath = here.absoluteFilePath(folder + QLatin1Char('/') + localName);
    // The version is taken now, so a later check that changes offeredVersion cannot relabel the
    // file being fetched.
    downloadingVersion = offeredVersion;
    firmwareFile = std::make_unique<FirmwareReceiver>(downloadingPath, latestSize, latestSha256);
    // open refuses an announced size outside 1 to MaxFirmwareBytes as SizeRefused, and
    // reportDownloadFailure words that case; a file that cannot be created shows the file error
    // itself.
    if (!firmwareFile->open()) {
        if (firmwareFile->failure() == FirmwareReceiver::Failure::CannotWrite) {
            ui->textEdit->append(tr("Firmware file open failed!"));
            UpgradeLog::appendPlain(ui->textEdit, firmwareFile->fileError());
        } else
            reportDownloadFailure(QString());
        firmwareFile.reset();
        return;
    }
    // Re-enabled by httpFinished on either outcome, or by abandonRequest.
    ui->pushButtonDownloadFirmware->setEnabled(false);
    // The two limits passed here are a bound on silence and an overall deadline; httpFinished
    // reports either one as a timeout.
    reply = UpdateServer::get(manager, url, UpdateServer::downloadTimeoutMs(), UpdateServer::downloadDeadlineMs());
    connect(reply, &QNetworkReply::finished, this, &BootflashDialog::httpFinished);
    connect(reply, &QNetworkReply::readyRead, this, &BootflashDialog::httpReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &BootflashDialog::updateDataReadProgress);
    connect(reply, &QNetworkReply::metaDataChanged, this, &BootflashDialog::firmwareHeadersArrived);
    // A range of 0 to 0 shows a busy bar until updateDataReadProgress sets a real maximum.
    ui->progressBar->setRange(0, 0);
    ui->progressBar->show();
}

// Drops the check or the download in flight and whatever it wrote so far.
void BootflashDialog::abandonRequest()
{
    // Safe to call with nothing in flight, as refreshXml and the destructor do.
    onlineCheck->abandon();
    UpdateServer::abandon(reply, this);
    if (firmwareFile) {
        firmwareFile.reset();  // never kept: the partial file goes with it
        ui->pushButtonDownloadFirmware->setEnabled(true);  // the download can be tried again
    }
    // Clears the progress left by a download or a finished run.
    UpgradeProgressView::reset(ui->progressBar, ui->labelUpgradeSummary);
}

void BootflashDialog::httpReadyRead()
{
    // After abort the reply is closed, so late readyRead signals do nothing.
    if (!reply || !reply->isOpen() || !firmwareFile)
        return;  // none, or aborted
    // The bytes are read even when the status is not OK, so that an error page is consumed here
    // and not handed to the receiver later in httpFinished.
    const QByteArray bytes = reply->readAll();
    if (!UpdateServer::answeredOk(reply))
        return;  // an error page is not firmware
    // A refusal has already recorded the reason and removed the partial file; aborting only ends
    // the transfer, and httpFinished then reports the receiver's failure.
    if (!firmwareFile->take(bytes))
        reply->abort();
}

// A length the server announces that is not the description's size ends the
// download before its body.
void BootflashDialog::firmwareHeadersArrived()
{
    if (!reply || !firmwareFile || !UpdateServer::answeredOk(reply))
        return;
    // A server that sends no Content-Length gives an invalid variant, and the size is then checked
    // only by take and finish.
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
    // QProgressBar takes int, so the maximum is capped at INT_MAX, and received is clamped so the
    // bar never goes past full.
    ui->progressBar->setMaximum(int(qMin<qint64>(whole, INT_MAX)));
    ui->progressBar->setValue(int(qMin(received, whole)));
}

// A check that failed offers nothing to download.
void BootflashDialog::checkFailed(const QString &detail)
{
    ui->textEdit->setText(tr("Server error: Can Not Check Update Information!"));
    if (!detail.isEmpty())
        UpgradeLog::appendPlain(ui->textEdit, detail);
    // Also withdraws an offer left from an earlier successful check.
    ui->pushButtonDownloadFirmware->setEnabled(false);
}

void BootflashDialog::httpFinished()
{
    if (!reply || !firmwareFile)
        return;
    // Takes any bytes still unread before finish checks the count and the digest.
    httpReadyRead();
    // transferError is set only when the server did not answer OK; receiver failures such as
    // TooLong are reported from the receiver and not from this text.
    const bool answered = UpdateServer::answeredOk(reply);
    QString transferError;
    if (!answered) {
        // Our own aborts are told by the receiver's failure; this one is the
        // silence bound or the deadline.
        transferError = reply->error() == QNetworkReply::OperationCanceledError
                            ? tr("The server did not send the firmware file in time.")
                            : reply->errorString();
    }
    // finish(false) records Transfer unless an earlier failure is already recorded, because the
    // receiver keeps the first reason.
    const bool complete = firmwareFile->finish(answered);
    // Deleted later because this runs inside the reply's own finished signal.
    reply->deleteLater();
    reply = nullptr;
    ui->progressBar->hide();
    // Enabled on both outcomes: to retry, or to Start Upgrade.
    ui->pushButtonDownloadFirmware->setEnabled(true);
    if (!complete) {
        reportDownloadFailure(transferError);
        firmwareFile.reset();
        return;
    }
    // A successful finish marked the file kept, so this reset does not remove it.
    firmwareFile.reset();
    // upgradePath and upgradeVersion change only after a complete download.
    upgradePath = downloadingPath;
    upgradeVersion = downloadingVersion;
    ui->textEdit->append(tr("Download firmware file OK!"));
    ui->pushButtonDownloadFirmware->setText(tr("Start Upgrade"));
    state = State::FirmwareDownloaded;
}

// Needs firmwareFile to be set. With Failure::None only "Download failed!" is shown, and Transfer
// uses the text passed in, which is empty when the server answered OK.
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
        // Both digests are shown as hexadecimal; the announced one is the 32 bytes from the
        // description.
        reason = tr("The file's SHA-256 digest is %1, the description's %2.")
                     .arg(QString::fromLatin1(firmwareFile->receivedDigest().toHex()),
                          QString::fromLatin1(firmwareFile->announcedDigest().toHex()));
        break;
    }
    if (!reason.isEmpty())
        UpgradeLog::appendPlain(ui->textEdit, reason);
    ui->textEdit->append(tr("Download failed!"));
}

void BootflashDialog::showLatest(int version)
{
    // The version is shown in hundredths, e.g. 150 gives "1.50".
    ui->textEdit->setText(tr("The latest firmware version: ") + hundredths(version));
    UpgradeLog::appendPlain(ui->textEdit,
                            tr("Update:") + QStringLiteral("\r\n") + UpdateConfigReader::shownNotes(updateContent));
}

void BootflashDialog::showCheck(const UpdateConfig &config, bool newer)
{
    // Cleared first so that a check finding nothing newer leaves no old notes behind.
    updateContent.clear();
    if (newer) {
        // fileName and fileSize are dereferenced only in the newer branch. A missing sha256
        // becomes empty, which FirmwareReceiver takes to mean no digest check.
        latestName = *config.fileName;
        latestSize = *config.fileSize;
        latestSha256 = config.fileSha256.value_or(QByteArray());
        if (config.filePath)
            latestPath = *config.filePath;
        updateContent = config.notes;
        // Only offeredVersion moves here; latestVersion keeps what setLatest last gave.
        offeredVersion = config.version;
        showLatest(config.version);
    } else {
        ui->textEdit->setText(tr("No updates available!"));
    }
    // Only newer firmware is offered: the last check's file is no longer the one to fetch.
    ui->pushButtonDownloadFirmware->setEnabled(newer);
}

void BootflashDialog::startLoader()
{
    // The versions go in first so that refusesFirmware and the run can compare the file against
    // the module.
    upgrade->setVersions(currentVersion, upgradeVersion);
    // What would refuse the run is found before the port is taken from the
    // link: the module stays connected.
    if (upgrade->refusesFirmware(upgradePath)) {
        // The same file would be refused again: only a new download can help.
        state = State::NothingDownloaded;
        ui->pushButtonDownloadFirmware->setText(tr("Download"));
        return;
    }
    const QString portName = link ? link->portName() : QString();
    // A missing link gives an empty name, which goes through the same check as a bad name.
    if (!UpgradeSession::acceptsPortName(portName)) {
        ui->textEdit->append(tr("Port name error!"));
        upgrade->refuse(UpgradeProgress::Refusal::PortName);
        return;
    }
    // The link closes its port before start so the session can open it; upgradeEnded or the
    // destructor reconnects it.
    if (link)
        link->closePort();
    upgrade->start(portName, upgradePath);
    state = State::Upgrading;
    ui->pushButtonDownloadFirmware->setText(tr("Stop Upgrade"));
    // Refresh is disabled so that a check cannot reset the button while the run holds the port.
    setUpgradeRunning(true);
}

// While a run holds the port, a refresh must not hand the button back to
// Download. The progress area keeps the run's end until the next refresh or download.
void BootflashDialog::setUpgradeRunning(bool running)
{
    // Only the refresh button changes here; the action button's text is set by startLoader and
    // upgradeEnded.
    ui->pushButtonRefresh->setEnabled(!running);
}

void BootflashDialog::upgradeEnded()
{
    setUpgradeRunning(false);
    // Given back on every end, whether the run finished, failed or was stopped.
    if (link)
        link->connectCom();
    state = State::NothingDownloaded;
    ui->pushButtonDownloadFirmware->setText(tr("Download"));
    // If the module already reports the flashed version, the offer is withdrawn here; otherwise
    // followModuleVersion withdraws it when the version arrives.
    withdrawOfferNoLongerNewer();
}
