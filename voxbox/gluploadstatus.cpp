#include "gluploadstatus.h"

#include "groupstyle.h"

#include <QGroupBox>
#include <QLabel>
#include <QMovie>
#include <QPushButton>

namespace {

const char *const kParagraph = "<p align=\"center\" style=\"margin:0px;\"><span style=\"font-size:12pt; "
                               "font-weight:600; color:%1;\">%2</span></p>";

QString paragraph(const char *colour, const QString &text)
{
    return QString::fromLatin1(kParagraph).arg(QLatin1String(colour), text.toHtmlEscaped());
}

QLabel *messageLabel(QWidget *parent, const char *name, const QRect &geometry, const QString &html)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setFont(QFont(QStringLiteral("Arial"), 9));
    label->setAlignment(Qt::AlignCenter);
    label->setText(QStringLiteral("<html><head/><body>") + html + QStringLiteral("</body></html>"));
    label->hide();
    return label;
}

} // namespace

GLUploadStatus::GLUploadStatus(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GLUploadStatus"));
    resize(602, 342);
    setWindowTitle(tr("Form"));

    groupBox = new QGroupBox(this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setGeometry(5, 2, 591, 334);
    groupBox->setStyleSheet(groupStyleSheet(QStringLiteral("2ex")));

    pushButtonReturn = new QPushButton(groupBox);
    pushButtonReturn->setObjectName(QStringLiteral("pushButtonReturn"));
    pushButtonReturn->setGeometry(460, 290, 121, 31);
    pushButtonReturn->setFont(QFont(QStringLiteral("Arial"), 10));
    pushButtonReturn->setText(tr("Return"));

    labelWait = new QLabel(groupBox);
    labelWait->setObjectName(QStringLiteral("labelWait"));
    labelWait->setGeometry(270, 70, 48, 48);

    labelPic = new QLabel(groupBox);
    labelPic->setObjectName(QStringLiteral("labelPic"));
    labelPic->setGeometry(230, 20, 125, 125);

    labelText1 = messageLabel(groupBox, "labelText1", QRect(150, 150, 281, 51),
                              paragraph("#00007f", tr("Being submitted, please wait...")));
    labelText2 = messageLabel(groupBox, "labelText2", QRect(80, 150, 441, 51),
                              paragraph("#ff0000", tr("Submit error, please check your network, try again later...")));
    labelText3 = messageLabel(groupBox, "labelText3", QRect(100, 180, 401, 51),
                              paragraph("#00007f", tr("Your problem has submitted sucessfully! "))
                                  + paragraph("#00007f", tr("We will find a solution as quickly as possible."))
                                  + paragraph("#00007f", QString()));

    // The one-paragraph messages may take a second line rather than being cut
    // off (fonts wider than Arial, longer translations); the success message
    // already has two paragraphs and no room for a third line.
    labelText1->setWordWrap(true);
    labelText2->setWordWrap(true);

    labelDetail = new QLabel(groupBox);
    labelDetail->setObjectName(QStringLiteral("labelDetail"));
    labelDetail->setGeometry(40, 205, 511, 80);
    labelDetail->setFont(QFont(QStringLiteral("Arial"), 9));
    labelDetail->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    labelDetail->setTextFormat(Qt::PlainText);
    labelDetail->setWordWrap(true);
    labelDetail->setStyleSheet(QStringLiteral("color:#555555;"));
    labelDetail->hide();

    connect(pushButtonReturn, &QPushButton::clicked, this, &GLUploadStatus::returnToClient);
    labelWait->setContentsMargins(0, 0, 0, 0);
    movie = new QMovie(QStringLiteral(":/images/images/loading.gif"), QByteArray(), this);
    labelWait->setMovie(movie);
}

void GLUploadStatus::showWaiting()
{
    movie->start();
    labelWait->show();
    labelPic->hide();
    labelText1->show();
    labelText2->hide();
    labelText3->hide();
    labelDetail->hide();
}

void GLUploadStatus::stopWaiting()
{
    movie->stop();
    labelWait->hide();
}

void GLUploadStatus::showResult(const QString &picturePath, QLabel *message)
{
    stopWaiting();
    resultPicture = QPixmap(picturePath);
    labelPic->setPixmap(resultPicture);
    labelPic->setFixedSize(resultPicture.size());
    labelPic->show();
    labelText1->hide();
    labelText2->setVisible(message == labelText2);
    labelText3->setVisible(message == labelText3);
    labelDetail->hide();
}

void GLUploadStatus::showSuccess()
{
    showResult(QStringLiteral(":/images/images/smile.png"), labelText3);
}

void GLUploadStatus::showError(const QString &detail)
{
    showResult(QStringLiteral(":/images/images/cry.png"), labelText2);
    labelDetail->setText(detail);
    labelDetail->setVisible(!detail.isEmpty());
}
