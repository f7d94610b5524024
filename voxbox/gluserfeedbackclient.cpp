#include "gluserfeedbackclient.h"

#include "glftpobject.h"
#include "groupstyle.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QToolTip>

namespace {

const char *const kDeleteStyle =
    "QPushButton{color: white;font: bold 1pt;border:none;border-radius:0px;"
    "border-image:url(:/images/images/delete_gray.png);}"
    "QPushButton:hover{border-image:url(:/images/images/delete_red.png);}";

QString richText(const QString &text, const char *style)
{
    return QStringLiteral("<html><head/><body><p><span style=\"%1\">%2</span></p></body></html>")
        .arg(QLatin1String(style), text.toHtmlEscaped());
}

QFont arial(int pointSize = -1)
{
    QFont font(QStringLiteral("Arial"));
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

QPushButton *deleteButton(QWidget *parent, int x, int y)
{
    auto *button = new QPushButton(parent);
    button->setGeometry(x, y, 14, 14);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QLatin1String(kDeleteStyle));
    button->hide();
    return button;
}

} // namespace

GLUserFeedbackClient::GLUserFeedbackClient(QWidget *parent)
    : QWidget(parent)
    , chooseFile([](QWidget *owner, const QString &caption, const QString &filter) {
        return QFileDialog::getOpenFileName(owner, caption, QString(), filter);
    })
{
    buildWidgets();
    ftp = new GLFtpObject(this);
    totalBytes = 0;

    connect(pushButtonSubmit, &QPushButton::clicked, this, &GLUserFeedbackClient::submitFeedback);
    connect(pushButtonAddFile, &QPushButton::clicked, this, &GLUserFeedbackClient::addFiles);
    connect(pushButtonDelete[0], &QPushButton::clicked, this, &GLUserFeedbackClient::deleteFile1);
    connect(pushButtonDelete[1], &QPushButton::clicked, this, &GLUserFeedbackClient::deleteFile2);
    connect(pushButtonDelete[2], &QPushButton::clicked, this, &GLUserFeedbackClient::deleteFile3);
    connect(pushButtonAddPic, &QPushButton::clicked, this, &GLUserFeedbackClient::addPics);
    connect(pushButtonDeletePic[0], &QPushButton::clicked, this, &GLUserFeedbackClient::deletePic1);
    connect(pushButtonDeletePic[1], &QPushButton::clicked, this, &GLUserFeedbackClient::deletePic2);
    connect(pushButtonDeletePic[2], &QPushButton::clicked, this, &GLUserFeedbackClient::deletePic3);
    connect(ftp, &GLFtpObject::noticeStateDisplay, this, &GLUserFeedbackClient::stateDisplay);
    connect(ftp, &GLFtpObject::uploadError, this, &GLUserFeedbackClient::uploadError);
    connect(ftp, &GLFtpObject::uploadFinished, this, &GLUserFeedbackClient::uploadFinished);
    connect(textEdit, &QTextEdit::textChanged, this, &GLUserFeedbackClient::textEditChanged);
    connect(lineEdit, &QLineEdit::textChanged, this, &GLUserFeedbackClient::lineEditChanged);

    pushButtonSubmit->setEnabled(false);
}

void GLUserFeedbackClient::buildWidgets()
{
    setObjectName(QStringLiteral("GLUserFeedbackClient"));
    resize(602, 342);
    setStyleSheet(QString());
    const QString groupStyle = groupStyleSheet(QStringLiteral("1ex"));

    groupBox = new QGroupBox(this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setGeometry(5, 5, 591, 331);
    groupBox->setStyleSheet(groupStyle);

    pushButtonSubmit = new QPushButton(groupBox);
    pushButtonSubmit->setObjectName(QStringLiteral("pushButtonSubmit"));
    pushButtonSubmit->setGeometry(470, 290, 111, 31);
    pushButtonSubmit->setFont(arial(10));
    pushButtonSubmit->setIcon(QIcon(QStringLiteral(":/images/images/tubiao3.png")));
    pushButtonSubmit->setText(tr("Submit"));

    label = new QLabel(groupBox);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(10, 10, 461, 21);
    label->setFont(arial());
    label->setText(richText(tr("Do you have any questions or suggestions want to say to us?"),
                            " font-size:10pt; font-weight:600; color:#00007f;"));

    textEdit = new QTextEdit(groupBox);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setGeometry(10, 40, 571, 131);

    pushButtonAddFile = new QPushButton(groupBox);
    pushButtonAddFile->setObjectName(QStringLiteral("pushButtonAddFile"));
    pushButtonAddFile->setGeometry(470, 180, 111, 23);
    pushButtonAddFile->setFont(arial());
    pushButtonAddFile->setIcon(QIcon(QStringLiteral(":/images/images/tubiao1.png")));
    pushButtonAddFile->setText(tr("Add Files"));

    comboBox = new QComboBox(groupBox);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setGeometry(90, 180, 81, 22);
    comboBox->addItems({tr("QQ"), tr("MSN"), tr("Tel"), tr("Email"), tr("Other")});
    comboBox->setCurrentIndex(0);

    pushButtonAddPic = new QPushButton(groupBox);
    pushButtonAddPic->setObjectName(QStringLiteral("pushButtonAddPic"));
    pushButtonAddPic->setGeometry(350, 180, 111, 23);
    pushButtonAddPic->setFont(arial());
    pushButtonAddPic->setIcon(QIcon(QStringLiteral(":/images/images/tubiao2.png")));
    pushButtonAddPic->setText(tr("Add Pictures"));

    lineEdit = new QLineEdit(groupBox);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setGeometry(180, 180, 131, 20);

    label_2 = new QLabel(groupBox);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(10, 180, 81, 22);
    label_2->setFont(arial());
    label_2->setText(richText(tr("Your Contact:"), " font-weight:600; color:#00007f;"));

    for (int i = 0; i < kMaxPictures; ++i) {
        const QString n = QString::number(i + 1);
        groupBoxPic[i] = new QGroupBox(groupBox);
        groupBoxPic[i]->setObjectName(QStringLiteral("groupBoxPic") + n);
        groupBoxPic[i]->setGeometry(10 + 110 * i, 210, 100, 71);
        groupBoxPic[i]->setStyleSheet(groupStyle);
        labelPic[i] = new QLabel(groupBoxPic[i]);
        labelPic[i]->setObjectName(QStringLiteral("labelPic") + n);
        labelPic[i]->setGeometry(2, 6, 96, 63);
        labelPic[i]->setAlignment(Qt::AlignCenter);
        labelPic[i]->setText(QStringLiteral("TextLabel"));
        pushButtonDeletePic[i] = deleteButton(groupBoxPic[i], 83, 54);
        pushButtonDeletePic[i]->setObjectName(QStringLiteral("pushButtonDeletePic") + n);
        labelPic[i]->hide();
        groupBoxPic[i]->hide();
    }

    groupBoxFiles = new QGroupBox(groupBox);
    groupBoxFiles->setObjectName(QStringLiteral("groupBoxFiles"));
    groupBoxFiles->setGeometry(360, 210, 221, 71);
    groupBoxFiles->setStyleSheet(groupStyle);
    for (int i = 0; i < kMaxFiles; ++i) {
        const QString n = QString::number(i + 1);
        labelFileName[i] = new QLabel(groupBoxFiles);
        labelFileName[i]->setObjectName(QStringLiteral("labelFileName") + n);
        labelFileName[i]->setGeometry(10, 10 + 20 * i, 181, 16);
        labelFileName[i]->setWordWrap(false);
        labelFileName[i]->setText(QStringLiteral("TextLabel"));
        labelFileName[i]->hide();
        pushButtonDelete[i] = deleteButton(groupBoxFiles, 200, 10 + 20 * i);
        pushButtonDelete[i]->setObjectName(QStringLiteral("pushButtonDelete") + n);
    }
    groupBoxFiles->hide();

    labelTip = new QLabel(groupBox);
    labelTip->setObjectName(QStringLiteral("labelTip"));
    labelTip->setGeometry(10, 290, 331, 41);
    labelTip->setFont(arial());
    labelTip->setWordWrap(true);
    labelTip->setText(richText(
        tr("Please leave the contact information to help us quickly locate the reason of your promblem."),
        " color:#878787;"));
}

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
    qint64 total = 0;
    for (int i = 0; i < paths.size(); ++i) {
        qint64 size = 0;
        const AttachmentFile::Status status = AttachmentFile::probe(paths.at(i), &size);
        if (status != AttachmentFile::Ok)
            return refusalText(status, paths.at(i));
        if (i >= fileList.size() && size > kMaxPictureBytes)
            return tr("Each picture size must less than 1M bytes!");
        total += size;
        sizes.append(size);
    }
    if (total > kMaxTotalBytes)
        return tr("File size must less than 5M bytes!");

    const QString advice = comboBox->currentText() + QStringLiteral(": ") + lineEdit->text()
                           + QStringLiteral("\r\n") + textEdit->toPlainText();
    ftp->setAdviceText(advice);
    ftp->setAttachments(paths, sizes);
    const AttachmentFile::Status status = ftp->beginUpload();
    if (status != AttachmentFile::Ok)
        return refusalText(status, ftp->refusedAttachment());

    fileSizes = sizes.mid(0, fileList.size());
    pictureSizes = sizes.mid(fileList.size());
    totalBytes = total;
    refreshFileRows();
    emit startUpload();
    return QString();
}

QString GLUserFeedbackClient::refusalText(AttachmentFile::Status status, const QString &path) const
{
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
    case AttachmentFile::Ok:
        break;
    }
    return QString();
}

void GLUserFeedbackClient::stateDisplay(QString)
{
}

void GLUserFeedbackClient::updateDataTransferProgress(qint64, qint64)
{
}

QString GLUserFeedbackClient::attach(const QString &path, bool isPicture)
{
    AttachmentFile file;
    const AttachmentFile::Status status = file.open(path);
    if (status != AttachmentFile::Ok)
        return refusalText(status, path);
    const qint64 size = file.size();
    if (isPicture && size > kMaxPictureBytes)
        return tr("Each picture size must less than 1M bytes!");
    if (totalBytes + size > kMaxTotalBytes)
        return tr("File size must less than 5M bytes!");
    if (pictureList.contains(path) || fileList.contains(path))
        return tr("This file has been added!");

    totalBytes += size;
    if (isPicture) {
        // Read now, from the file checked above, and kept: the slots are
        // redrawn later without opening the path again.
        QPixmap picture;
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

void GLUserFeedbackClient::showNotice(const QString &text)
{
    QMessageBox::information(this, tr("Notice"), text, QMessageBox::Ok);
}

void GLUserFeedbackClient::addPics()
{
    if (pictureList.size() >= kMaxPictures) {
        QToolTip::showText(pushButtonAddPic->mapToGlobal(QPoint(0, 0)) - QPoint(50, 40),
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
        QToolTip::showText(pushButtonAddFile->mapToGlobal(QPoint(0, 0)) - QPoint(50, 40),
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
    if (index >= paths.size())
        return;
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
    groupBoxFiles->setVisible(!fileList.isEmpty());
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
        const int room = labelFileName[i]->width() - metrics.horizontalAdvance(size);
        const QString shown = metrics.horizontalAdvance(name) >= room
                                  ? metrics.elidedText(name, Qt::ElideRight, room)
                                  : name;
        labelFileName[i]->setText(shown + size);
        labelFileName[i]->setToolTip(name);
    }
}

void GLUserFeedbackClient::updateSubmitEnabled(const QString &contact)
{
    pushButtonSubmit->setEnabled(!textEdit->toPlainText().isEmpty() && !contact.isEmpty());
}

void GLUserFeedbackClient::textEditChanged()
{
    updateSubmitEnabled(lineEdit->text());
}

void GLUserFeedbackClient::lineEditChanged(QString strText)
{
    updateSubmitEnabled(strText);
}
