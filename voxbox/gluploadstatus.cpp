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
    showResult(QStringLiteral(":/images/images/smile.png"), ui->labelText3);
}

void GLUploadStatus::showError(const QString &detail)
{
    showResult(QStringLiteral(":/images/images/cry.png"), ui->labelText2);
    ui->labelDetail->setText(detail);
    ui->labelDetail->setVisible(!detail.isEmpty());
}
