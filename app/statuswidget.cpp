#include "statuswidget.h"

#include "linkstatus.h"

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
    switch (LinkStatus(text)) {
    case LinkStatus::FlashSaved:
        statusLabel->setText(tr("Save Flash OK"));
        break;
    case LinkStatus::FlashFailed:
        statusLabel->setText(tr("Save Flash Error"));
        break;
    case LinkStatus::ParamsUploading:
        statusLabel->setText(tr("Parameters Uploading..."));
        break;
    case LinkStatus::ParamsUploaded:
        statusLabel->setText(tr("Parameters Uploaded"));
        break;
    case LinkStatus::Connected:
        statusLabel->setText(tr("Connected"));
        break;
    case LinkStatus::Unconnected:
        statusLabel->setText(tr("Unconnected"));
        break;
    case LinkStatus::Disconnected:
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
