/*
 * Drives the status page's labels through three states. showWaiting runs the loading animation
 * with the first message. showSuccess and showError both go through showResult, which stops the
 * animation and shows a face picture with one of the two result messages; showError also fills a
 * detail line from detailText. errorShown is set by the first error and cleared only by
 * showWaiting or showSuccess, so a later failure of the same submission leaves the first one on
 * screen.
 */
#include "gluploadstatus.h"
#include "ui_gluploadstatus.h"

#include <QMovie>

GLUploadStatus::GLUploadStatus(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::GLUploadStatus)
{
    ui->setupUi(this);
    ui->labelText1->hide();
    ui->labelText2->hide();
    ui->labelText3->hide();
    ui->labelDetail->hide();

    connect(ui->pushButtonReturn, &QPushButton::clicked, this, &GLUploadStatus::returnToClient);
    ui->labelWait->setContentsMargins(0, 0, 0, 0);
    movie = new QMovie(QStringLiteral(":/images/images/loading.gif"), QByteArray(), this);
    ui->labelWait->setMovie(movie);
}

GLUploadStatus::~GLUploadStatus() = default;

void GLUploadStatus::showWaiting()
{
    errorShown = false;
    movie->start();
    ui->labelWait->show();
    ui->labelPic->hide();
    ui->labelText1->show();
    ui->labelText2->hide();
    ui->labelText3->hide();
    ui->labelDetail->hide();
}

void GLUploadStatus::stopWaiting()
{
    movie->stop();
    ui->labelWait->hide();
}

// The message argument picks which of labelText2 and labelText3 is visible; the picture label is
// fixed to the pixmap's own size, so the image is never scaled.
void GLUploadStatus::showResult(const QString &picturePath, QLabel *message)
{
    stopWaiting();
    resultPicture = QPixmap(picturePath);
    ui->labelPic->setPixmap(resultPicture);
    ui->labelPic->setFixedSize(resultPicture.size());
    ui->labelPic->show();
    ui->labelText1->hide();
    ui->labelText2->setVisible(message == ui->labelText2);
    ui->labelText3->setVisible(message == ui->labelText3);
    ui->labelDetail->hide();
}

void GLUploadStatus::showSuccess()
{
    errorShown = false;
    showResult(QStringLiteral(":/images/images/smile.png"), ui->labelText3);
}

// One line for the failed step, then a second line only when something was left stored: a Login
// failure whose leftovers were Removed gives two lines, while NoProgress never uses serverWords.
QString GLUploadStatus::detailText(const UploadFailure &failure)
{
    QString text;
    switch (failure.step) {
    case UploadFailure::Step::Connect:
        text = tr("Connecting to the server failed: %1").arg(failure.serverWords);
        break;
    case UploadFailure::Step::Login:
        text = tr("Login failed: %1").arg(failure.serverWords);
        break;
    case UploadFailure::Step::Store:
        text = tr("Storing a file failed: %1").arg(failure.serverWords);
        break;
    case UploadFailure::Step::MakeFolder:
        text = tr("Creating the folder failed: %1").arg(failure.serverWords);
        break;
    case UploadFailure::Step::NoProgress:
        text = tr("The server stopped answering.");
        break;
    }
    switch (failure.leftover) {
    case UploadFailure::Leftover::None:
        break;
    case UploadFailure::Leftover::Removed:
        text += QLatin1Char('\n') + tr("What was already stored on the server has been removed.");
        break;
    case UploadFailure::Leftover::Kept:
        text += QLatin1Char('\n')
                + tr("What was already stored could not be removed from the server: %1").arg(failure.leftoverWords);
        break;
    }
    return text;
}

void GLUploadStatus::showError(const UploadFailure &failure)
{
    if (errorShown)
        return;
    errorShown = true;
    showResult(QStringLiteral(":/images/images/cry.png"), ui->labelText2);
    // Set after showResult, because showResult hides the detail line.
    ui->labelDetail->setText(detailText(failure));
    ui->labelDetail->show();
}
