/*
 * The feedback form: a subject from the combo box, a contact line, the text, up to kMaxFiles files
 * and kMaxPictures pictures, and an optional diagnostics archive from a DiagnosticsRequest, all
 * handed to one GLFtpObject on submit. totalBytes is the sum of every attached size, the
 * diagnostics included; each add checks it against kMaxTotalBytes, and submit counts it afresh.
 * fileList/fileSizes and pictureList/pictureSizes/pictureThumbnails are parallel lists sharing
 * indices, and each change ends by redrawing the three fixed widget slots. The upload object's
 * error and finish signals are forwarded as this widget's own.
 */
#include "gluserfeedbackclient.h"
#include "ui_gluserfeedbackclient.h"

#include "glftpobject.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextDocument>
#include <QToolTip>

GLUserFeedbackClient::GLUserFeedbackClient(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::GLUserFeedbackClient)
    , chooseFile([](QWidget *owner, const QString &caption, const QString &filter) {
        return QFileDialog::getOpenFileName(owner, caption, QString(), filter);
    })
{
    ui->setupUi(this);
    // Index i of each array is the i-th slot on screen; deleteFileN and deletePicN pass index N-1,
    // and the refresh functions fill slots from 0.
    groupBoxPic[0] = ui->groupBoxPic1;
    groupBoxPic[1] = ui->groupBoxPic2;
    groupBoxPic[2] = ui->groupBoxPic3;
    labelPic[0] = ui->labelPic1;
    labelPic[1] = ui->labelPic2;
    labelPic[2] = ui->labelPic3;
    pushButtonDeletePic[0] = ui->pushButtonDeletePic1;
    pushButtonDeletePic[1] = ui->pushButtonDeletePic2;
    pushButtonDeletePic[2] = ui->pushButtonDeletePic3;
    labelFileName[0] = ui->labelFileName1;
    labelFileName[1] = ui->labelFileName2;
    labelFileName[2] = ui->labelFileName3;
    pushButtonDelete[0] = ui->pushButtonDelete1;
    pushButtonDelete[1] = ui->pushButtonDelete2;
    pushButtonDelete[2] = ui->pushButtonDelete3;

    // One upload object for the form's lifetime; each submission reuses it, and its beginUpload
    // abandons one still running.
    ftp = new GLFtpObject(this);
    totalBytes = 0;
    askDiagnostics = new DiagnosticsRequest(this);

    connect(ui->pushButtonSubmit, &QPushButton::clicked, this, &GLUserFeedbackClient::submitFeedback);
    connect(ui->pushButtonAddFile, &QPushButton::clicked, this, &GLUserFeedbackClient::addFiles);
    connect(pushButtonDelete[0], &QPushButton::clicked, this, &GLUserFeedbackClient::deleteFile1);
    connect(pushButtonDelete[1], &QPushButton::clicked, this, &GLUserFeedbackClient::deleteFile2);
    connect(pushButtonDelete[2], &QPushButton::clicked, this, &GLUserFeedbackClient::deleteFile3);
    connect(ui->pushButtonAddPic, &QPushButton::clicked, this, &GLUserFeedbackClient::addPics);
    connect(pushButtonDeletePic[0], &QPushButton::clicked, this, &GLUserFeedbackClient::deletePic1);
    connect(pushButtonDeletePic[1], &QPushButton::clicked, this, &GLUserFeedbackClient::deletePic2);
    connect(pushButtonDeletePic[2], &QPushButton::clicked, this, &GLUserFeedbackClient::deletePic3);
    connect(ftp, &GLFtpObject::noticeStateDisplay, this, &GLUserFeedbackClient::stateDisplay);
    connect(ftp, &GLFtpObject::uploadError, this, &GLUserFeedbackClient::uploadError);
    connect(ftp, &GLFtpObject::uploadFinished, this, &GLUserFeedbackClient::uploadFinished);
    connect(ui->textEdit, &QTextEdit::textChanged, this, &GLUserFeedbackClient::textEditChanged);
    connect(ui->lineEdit, &QLineEdit::textChanged, this, &GLUserFeedbackClient::lineEditChanged);
    connect(ui->checkBoxDiagnostics, &QCheckBox::toggled, this, &GLUserFeedbackClient::onDiagnosticsToggled);
    connect(askDiagnostics, &DiagnosticsRequest::finished, this, &GLUserFeedbackClient::diagnosticsArrived);
    // Runs after the toggled connection, so if the form file had the box ticked, unticking it here
    // goes through dropDiagnostics.
    ui->checkBoxDiagnostics->setChecked(false);
    ui->labelDiagnostics->hide();

    // Nothing is attached and nothing written yet: no slot or row shows, and
    // there is nothing to submit.
    refreshPictureSlots();
    refreshFileRows();
    updateSubmitEnabled(ui->lineEdit->text());
}

GLUserFeedbackClient::~GLUserFeedbackClient() = default;

// Thresholds are inclusive and use binary units: 500 gives "(500 B)", 1536 gives "(1.50KB)",
// 2097152 gives "(2.00 MB)".
QString GLUserFeedbackClient::sizeText(qint64 bytes)
{
    if (bytes >= 1048576)
        return QStringLiteral("(%1 MB)").arg(bytes / 1048576.0, 0, 'f', 2);
    if (bytes >= 1024)
        return QStringLiteral("(%1KB)").arg(bytes / 1024.0, 0, 'f', 2);
    return QStringLiteral("(%1 B)").arg(bytes);
}

void GLUserFeedbackClient::submitFeedback()
{
    // An empty result means the upload has started; any other text is the reason nothing was sent.
    const QString refusal = submit();
    if (!refusal.isEmpty())
        showNotice(refusal);
}

QString GLUserFeedbackClient::submit()
{
    // The files go as they are now, within the limits that held when they
    // were added: a file that has grown is counted afresh, and each is sent
    // with the size counted here even if it grows further during the upload.
    const QStringList paths = fileList + pictureList;
    QList<qint64> sizes;
    // The diagnostics archive is already in memory, so its size starts the sum.
    qint64 total = diagnosticsBytes.size();
    for (int i = 0; i < paths.size(); ++i) {
        qint64 size = 0;
        // Every path is checked again now, not trusted from the time it was added.
        const AttachmentFile::Status status = AttachmentFile::probe(paths.at(i), &size);
        if (status != AttachmentFile::Ok)
            return refusalText(status, paths.at(i));
        // Files come first in paths, so an index at or past fileList.size() is a picture; with two
        // files and one picture, index 2 is that picture and alone meets the per-picture limit.
        if (i >= fileList.size() && size > kMaxPictureBytes)
            return tr("Each picture size must less than 1M bytes!");
        total += size;
        sizes.append(size);
    }
    if (total > kMaxTotalBytes)
        return tr("File size must less than 5M bytes!");

    // The text sent is "<subject>: <contact>", a CRLF, then the body.
    const QString advice = ui->comboBox->currentText() + QStringLiteral(": ") + ui->lineEdit->text()
                           + QStringLiteral("\r\n") + ui->textEdit->toPlainText();
    ftp->setAdviceText(advice);
    ftp->setAttachments(paths, sizes);
    ftp->setMemoryAttachment(diagnosticsFile, diagnosticsBytes);
    // Every refusal before this point has left the form and the upload object untouched; here the
    // upload object opens the files itself and can still refuse one, named by refusedAttachment().
    const AttachmentFile::Status status = ftp->beginUpload();
    if (status != AttachmentFile::Ok)
        return refusalText(status, ftp->refusedAttachment());

    // The counted sizes replace the ones from when the files were added, split at fileList.size(),
    // only once the upload has really begun, so later limits use them.
    fileSizes = sizes.mid(0, fileList.size());
    pictureSizes = sizes.mid(fileList.size());
    totalBytes = total;
    refreshFileRows();
    // The main window answers by showing the status page.
    emit startUpload();
    return QString();
}

QString GLUserFeedbackClient::refusalText(AttachmentFile::Status status, const QString &path) const
{
    // Paths are shown with the platform's separators.
    const QString name = QDir::toNativeSeparators(path);
    switch (status) {
    case AttachmentFile::Missing:
        return tr("Cannot find the file %1.").arg(name);
    case AttachmentFile::NotRegular:
        return tr("Cannot attach %1: it is not a regular file.").arg(name);
    case AttachmentFile::Unreadable:
        return tr("Cannot read the file %1.").arg(name);
    case AttachmentFile::Shrunk:
        return tr("The file %1 changed while it was being checked. Please submit again.").arg(name);
    // Ok maps to the empty string, the same value that means no refusal.
    case AttachmentFile::Ok:
        break;
    }
    return QString();
}

void GLUserFeedbackClient::stateDisplay(QString)
{
}

QString GLUserFeedbackClient::attach(const QString &path, bool isPicture)
{
    // The file is opened, not only probed, so the size checked is that of the open file whose
    // bytes become the thumbnail.
    AttachmentFile file;
    const AttachmentFile::Status status = file.open(path);
    if (status != AttachmentFile::Ok)
        return refusalText(status, path);
    const qint64 size = file.size();
    if (isPicture && size > kMaxPictureBytes)
        return tr("Each picture size must less than 1M bytes!");
    if (totalBytes + size > kMaxTotalBytes)
        return tr("File size must less than 5M bytes!");
    // Duplicates are checked last and across both lists: a path already listed as a file is
    // refused as a picture too, but an over-large duplicate gets the size message instead.
    if (pictureList.contains(path) || fileList.contains(path))
        return tr("This file has been added!");

    // The total grows only after every check has passed.
    totalBytes += size;
    if (isPicture) {
        // Read now, from the file checked above, and kept: the slots are
        // redrawn later without opening the path again.
        QPixmap picture;
        // Bytes that are not an image leave a null pixmap, which is still stored so the thumbnails
        // keep their indices.
        picture.loadFromData(file.device()->read(size));
        if (!picture.isNull())
            picture = picture.scaled(labelPic[0]->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        pictureList.append(path);
        pictureSizes.append(size);
        pictureThumbnails.append(picture);
        refreshPictureSlots();
    } else {
        fileList.append(path);
        fileSizes.append(size);
        refreshFileRows();
    }
    return QString();
}

QString GLUserFeedbackClient::attachPicture(const QString &path)
{
    return attach(path, true);
}

QString GLUserFeedbackClient::attachFile(const QString &path)
{
    return attach(path, false);
}

QString GLUserFeedbackClient::plainToolTip(const QString &text)
{
    // A tool tip is taken as rich text when it looks like markup; such a
    // text is escaped so that it shows as it is.
    return Qt::mightBeRichText(text) ? QStringLiteral("<qt>%1</qt>").arg(text.toHtmlEscaped()) : text;
}

void GLUserFeedbackClient::showNotice(const QString &text)
{
    // The text may carry a path, which is shown as it is, never as markup.
    QMessageBox box(QMessageBox::Information, tr("Notice"), text, QMessageBox::Ok, this);
    // Forced plain text so a path containing markup is shown as typed.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void GLUserFeedbackClient::addPics()
{
    // The limit is checked before the dialog opens, and the hint appears 50 pixels left of and 40
    // above the button's corner.
    if (pictureList.size() >= kMaxPictures) {
        QToolTip::showText(ui->pushButtonAddPic->mapToGlobal(QPoint(0, 0)) - QPoint(50, 40),
                           tr("Only support uploading 3 pictures!"));
        return;
    }
    const QString path = chooseFile(this, tr("Open Image"), tr("Image Files(*.jpg *.png *.gif *.bmp)"));
    if (path.isEmpty())
        return;
    const QString refusal = attachPicture(path);
    if (!refusal.isEmpty())
        showNotice(refusal);
}

void GLUserFeedbackClient::addFiles()
{
    if (fileList.size() >= kMaxFiles) {
        QToolTip::showText(ui->pushButtonAddFile->mapToGlobal(QPoint(0, 0)) - QPoint(50, 40),
                           tr("Only support uploading 3 attachments!"));
        return;
    }
    const QString path = chooseFile(nullptr, tr("Open File"), QString());
    if (path.isEmpty())
        return;
    const QString refusal = attachFile(path);
    if (!refusal.isEmpty())
        showNotice(refusal);
}

void GLUserFeedbackClient::removeAttachment(bool isPicture, int index)
{
    QStringList &paths = isPicture ? pictureList : fileList;
    QList<qint64> &sizes = isPicture ? pictureSizes : fileSizes;
    // A press on a slot past the end, such as deleteFile3 with two files, changes nothing.
    if (index >= paths.size())
        return;
    // takeAt removes the size and gives it back, so the total and the lists shrink together; later
    // entries move down one index.
    totalBytes -= sizes.takeAt(index);
    paths.removeAt(index);
    if (isPicture) {
        pictureThumbnails.removeAt(index);
        refreshPictureSlots();
    } else {
        refreshFileRows();
    }
}

void GLUserFeedbackClient::deleteFile1() { removeAttachment(false, 0); }
void GLUserFeedbackClient::deleteFile2() { removeAttachment(false, 1); }
void GLUserFeedbackClient::deleteFile3() { removeAttachment(false, 2); }
void GLUserFeedbackClient::deletePic1() { removeAttachment(true, 0); }
void GLUserFeedbackClient::deletePic2() { removeAttachment(true, 1); }
void GLUserFeedbackClient::deletePic3() { removeAttachment(true, 2); }

void GLUserFeedbackClient::refreshPictureSlots()
{
    // After the list shrinks, the remaining pictures fill slots from 0 and the last slot is
    // hidden.
    for (int i = 0; i < kMaxPictures; ++i) {
        const bool used = i < pictureList.size();
        groupBoxPic[i]->setVisible(used);
        labelPic[i]->setVisible(used);
        pushButtonDeletePic[i]->setVisible(used);
        if (used)
            labelPic[i]->setPixmap(pictureThumbnails.at(i));
    }
}

void GLUserFeedbackClient::refreshFileRows()
{
    // The whole file group hides when there are no files.
    ui->groupBoxFiles->setVisible(!fileList.isEmpty());
    const QFontMetrics metrics = fontMetrics();
    for (int i = 0; i < kMaxFiles; ++i) {
        const bool used = i < fileList.size();
        labelFileName[i]->setVisible(used);
        pushButtonDelete[i]->setVisible(used);
        if (!used)
            continue;
        const QString &path = fileList.at(i);
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        const QString size = sizeText(QFileInfo(path).size());
        // The name may use the label's width minus the size text; it is elided only when it would
        // not fit, and the tool tip keeps the full name.
        const int room = labelFileName[i]->width() - metrics.horizontalAdvance(size);
        const QString shown = metrics.horizontalAdvance(name) >= room
                                  ? metrics.elidedText(name, Qt::ElideRight, room)
                                  : name;
        labelFileName[i]->setText(shown + size);
        labelFileName[i]->setToolTip(plainToolTip(name));
    }
}

void GLUserFeedbackClient::updateSubmitEnabled(const QString &contact)
{
    // A disabled Submit says why, beside it where the eye is.
    QString missing;
    // The first missing item wins: text, then contact, then a diagnostics request in flight. When
    // nothing is missing, the button is enabled and the hint hidden.
    if (ui->textEdit->toPlainText().isEmpty())
        missing = tr("Write your question or suggestion first");
    else if (contact.isEmpty())
        missing = tr("Add a contact so we can answer you");
    else if (askDiagnostics->isRunning())
        missing = tr("Waiting for the diagnostics");
    ui->pushButtonSubmit->setEnabled(missing.isEmpty());
    ui->pushButtonSubmit->setToolTip(missing);
    ui->labelSubmitHint->setText(missing);
    ui->labelSubmitHint->setVisible(!missing.isEmpty());
}

void GLUserFeedbackClient::clear()
{
    // Takes the diagnostics bytes out of the total and unticks the box before everything else is
    // reset.
    dropDiagnostics();
    fileList.clear();
    pictureList.clear();
    fileSizes.clear();
    pictureSizes.clear();
    pictureThumbnails.clear();
    totalBytes = 0;
    refreshPictureSlots();
    refreshFileRows();
    ui->comboBox->setCurrentIndex(0);
    // Clearing the edits fires their change signals, which recompute the Submit state as well.
    ui->lineEdit->clear();
    ui->textEdit->clear();
    updateSubmitEnabled(ui->lineEdit->text());
}

void GLUserFeedbackClient::textEditChanged()
{
    updateSubmitEnabled(ui->lineEdit->text());
}

void GLUserFeedbackClient::lineEditChanged(QString strText)
{
    updateSubmitEnabled(strText);
}

void GLUserFeedbackClient::onDiagnosticsToggled(bool checked)
{
    if (!checked) {
        dropDiagnostics();
        return;
    }
    // Asked afresh each time the box is ticked: what is listed is what is sent.
    askDiagnostics->start();
    showDiagnosticsRow(tr("Asking overlaydesk for its diagnostics..."), false);
    updateSubmitEnabled(ui->lineEdit->text());
}

void GLUserFeedbackClient::diagnosticsArrived(const DiagnosticsRequest::Result &result)
{
    // A failed request unticks the box and shows why in the problem colour.
    if (!result.ok()) {
        dropDiagnostics(diagnosticsFailureText(result));
        return;
    }
    // The archive counts against the same total as the files and is refused whole when it would
    // pass the limit.
    if (totalBytes + result.archive.size() > kMaxTotalBytes) {
        dropDiagnostics(tr("File size must less than 5M bytes!"));
        return;
    }
    diagnosticsFile = result.fileName;
    diagnosticsBytes = result.archive;
    // dropDiagnostics later subtracts exactly this size, so the total stays balanced.
    totalBytes += diagnosticsBytes.size();
    // Listed as the file rows are: its name, then its size.
    const QString size = sizeText(diagnosticsBytes.size());
    const QFontMetrics metrics = ui->labelDiagnostics->fontMetrics();
    const int room = ui->labelDiagnostics->width() - metrics.horizontalAdvance(size);
    showDiagnosticsRow(metrics.elidedText(diagnosticsFile, Qt::ElideRight, room) + size, false);
    ui->labelDiagnostics->setToolTip(diagnosticsFile);
    updateSubmitEnabled(ui->lineEdit->text());
}

void GLUserFeedbackClient::dropDiagnostics(const QString &why)
{
    // Cancels any request in flight; with nothing held, the subtraction removes 0.
    askDiagnostics->cancel();
    totalBytes -= diagnosticsBytes.size();
    diagnosticsFile.clear();
    diagnosticsBytes.clear();
    // Blocked so that unticking does not call onDiagnosticsToggled(false), which would run this
    // function again.
    const QSignalBlocker quiet(ui->checkBoxDiagnostics);
    ui->checkBoxDiagnostics->setChecked(false);
    ui->labelDiagnostics->setToolTip(QString());
    // With no reason the row disappears; with one it stays visible so the user sees why the box
    // was unticked.
    if (why.isEmpty())
        ui->labelDiagnostics->hide();
    else
        showDiagnosticsRow(why, true);
    updateSubmitEnabled(ui->lineEdit->text());
}

void GLUserFeedbackClient::showDiagnosticsRow(const QString &text, bool problem)
{
    // Red for problems, dark blue for progress and the listed archive.
    ui->labelDiagnostics->setStyleSheet(problem ? QStringLiteral("color:#c00000;") : QStringLiteral("color:#00007f;"));
    ui->labelDiagnostics->setText(text);
    ui->labelDiagnostics->show();
}

QString GLUserFeedbackClient::diagnosticsFailureText(const DiagnosticsRequest::Result &result) const
{
    using Failure = DiagnosticsRequest::Failure;
    switch (result.failure) {
    case Failure::NoServer:
        return tr("overlaydesk is not running: start it, then tick the box again.");
    case Failure::NotOurs:
        return tr("The diagnostics channel belongs to another user: nothing was attached.");
    case Failure::TimedOut:
        return tr("overlaydesk did not send its diagnostics in time. Tick the box again to retry.");
    case Failure::TooLarge:
        return tr("overlaydesk's diagnostics are larger than 4 MB: nothing was attached.");
    case Failure::Garbage:
        return tr("What came back was not a diagnostics archive: nothing was attached.");
    case Failure::Refused:
        return tr("overlaydesk could not make its diagnostics: %1").arg(result.detail);
    case Failure::Broken:
        return tr("The connection to overlaydesk broke off. Tick the box again to retry.");
    // None yields an empty text; this function is reached only when the result is not ok.
    case Failure::None:
        break;
    }
    return QString();
}
