#include "statuswidget.h"

#include <QHBoxLayout>
#include <QLabel>

statusWidget::statusWidget(QWidget *parent)
    : QWidget(parent)
{
    QFont font(QStringLiteral("Arial"));
    font.setWeight(QFont::Bold);
    setFont(font);

    statusLabel = new QLabel(tr("               "), this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setContentsMargins(5, 0, 0, 0);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(statusLabel);
    layout->addStretch();
    setFixedHeight(40);
}

QString statusWidget::text() const
{
    return statusLabel->text();
}

void statusWidget::statusTextChanged(quint16 text)
{
    switch (text) {
    case 1:
        statusLabel->setText(tr("Save Flash OK"));
        break;
    case 129:
        statusLabel->setText(tr("Save Flash Error"));
        break;
    case 251:
        statusLabel->setText(tr("Parameters Uploading..."));
        break;
    case 252:
        statusLabel->setText(tr("Parameters Uploaded"));
        break;
    case 253:
        statusLabel->setText(tr("Connected"));
        break;
    case 254:
        statusLabel->setText(tr("Unconnected"));
        break;
    case 255:
        statusLabel->setText(tr("Disconnected"));
        break;
    default:
        break;
    }
}

void statusWidget::statusTextChanged(QString str)
{
    statusLabel->setText(str);
}

void statusWidget::onDisplayCloseCOMPort()
{
    statusLabel->setText(tr("Unconnected"));
}
