#include "updatesettingpage.h"

#include "clickedlabel.h"
#include "devicestate.h"
#include "startup.h"
#include "vuzivevovadu.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr quint8 qorOsdDeviceType = 6;
}

updatesettingpage::updatesettingpage(QWidget *parent, VUZIVEVovadu *link, quint8 language)
    : QWidget(parent)
    , link(link)
{
    buildForm();

    QString folder;
    if (language == 0)
        folder = QStringLiteral("doc/en_US/");
    else if (language == 1)
        folder = QStringLiteral("doc/zh_CN/");
    // The help lives under the working directory; a program started from
    // elsewhere finds it beside itself.
    const QString helpFile = Startup::locateBesideProgram(folder + QStringLiteral("info.html"));
    docBase = helpFile.isEmpty() ? QDir::currentPath() + QLatin1Char('/') + folder
                                 : QFileInfo(helpFile).absolutePath() + QLatin1Char('/');

    webViewUpgrade->setStyleSheet(QStringLiteral("background-color:transparent"));
    QFont helpFont = webViewUpgrade->document()->defaultFont();
    helpFont.setFamily(QStringLiteral("Arial"));
    webViewUpgrade->document()->setDefaultFont(helpFont);
    // The view starts empty (a text browser has no "about:blank" to load).
    if (!helpFile.isEmpty())
        webViewUpgrade->setSource(QUrl::fromLocalFile(docBase + QStringLiteral("info.html")));
}

void updatesettingpage::buildForm()
{
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    groupBoxUpgradeNote = new QGroupBox(this);
    named(groupBoxUpgradeNote, "groupBoxUpgradeNote");
    groupBoxUpgradeNote->setFixedWidth(271);
    webViewUpgrade = new QTextBrowser(groupBoxUpgradeNote);
    named(webViewUpgrade, "webViewUpgrade");
    webViewUpgrade->setFrameShape(QFrame::NoFrame);
    webViewUpgrade->setOpenExternalLinks(true);
    auto *noteLayout = new QVBoxLayout(groupBoxUpgradeNote);
    noteLayout->addWidget(webViewUpgrade);

    groupBoxDeviceInfo = new QGroupBox(tr("Device"), this);
    named(groupBoxDeviceInfo, "groupBoxDeviceInfo");
    label_3 = new QLabel(tr("Device Type:"), groupBoxDeviceInfo);
    named(label_3, "label_3");
    labelDeviceId = new QLabel(tr("----------------------"), groupBoxDeviceInfo);
    named(labelDeviceId, "labelDeviceId");
    auto *deviceLayout = new QHBoxLayout(groupBoxDeviceInfo);
    deviceLayout->setContentsMargins(10, 16, 10, 8);
    deviceLayout->addWidget(label_3);
    deviceLayout->addWidget(labelDeviceId);
    deviceLayout->addStretch();

    groupBoxFirmwareInfo = new QGroupBox(tr("Firmware"), this);
    named(groupBoxFirmwareInfo, "groupBoxFirmwareInfo");
    label_10 = new QLabel(tr("Current version:"), groupBoxFirmwareInfo);
    named(label_10, "label_10");
    label_11 = new QLabel(tr("-----------------"), groupBoxFirmwareInfo);
    named(label_11, "label_11");
    labelUpdateFirmware = new ClickedLabel(groupBoxFirmwareInfo);
    named(labelUpdateFirmware, "labelUpdateFirmware");
    labelUpdateFirmware->setText(tr("No updates"));
    labelUpdateFirmware->setCursor(Qt::PointingHandCursor);
    textEdit = new QTextEdit(groupBoxFirmwareInfo);
    named(textEdit, "textEdit");
    textEdit->setReadOnly(true);
    pushButtonOpenFile = new QPushButton(tr("Open Firmware"), groupBoxFirmwareInfo);
    named(pushButtonOpenFile, "pushButtonOpenFile");
    pushButtonStartUpgrade = new QPushButton(tr("Start Upgrade"), groupBoxFirmwareInfo);
    named(pushButtonStartUpgrade, "pushButtonStartUpgrade");
    groupBoxFirmwareInfo->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #222222; border-radius: 4px; min-width: 80px; min-height: 25px;"
        " color: black; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #b9ccdd, stop:1 #0b75b3); }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f4f4, stop:1 #d0d0d0); }"
        "QPushButton:pressed { border: 2px solid black; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 #d0d0d0, stop:1 #f4f4f4); }"));
    auto *firmwareLayout = new QGridLayout(groupBoxFirmwareInfo);
    firmwareLayout->setContentsMargins(10, 16, 10, 8);
    firmwareLayout->addWidget(label_10, 0, 0);
    firmwareLayout->addWidget(label_11, 0, 1);
    firmwareLayout->addWidget(labelUpdateFirmware, 0, 2, Qt::AlignRight);
    firmwareLayout->addWidget(textEdit, 1, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pushButtonOpenFile);
    buttons->addWidget(pushButtonStartUpgrade);
    firmwareLayout->addLayout(buttons, 2, 0, 1, 3);
    firmwareLayout->setColumnStretch(1, 1);

    groupBoxSoftwareInfo = new QGroupBox(tr("Software Info"), this);
    named(groupBoxSoftwareInfo, "groupBoxSoftwareInfo");
    label = new QLabel(tr("Software Version:"), groupBoxSoftwareInfo);
    named(label, "label");
    labelSoftwareVersion = new QLabel(tr("-----------------"), groupBoxSoftwareInfo);
    named(labelSoftwareVersion, "labelSoftwareVersion");
    labelSoftwareUpdateOnline = new ClickedLabel(groupBoxSoftwareInfo);
    named(labelSoftwareUpdateOnline, "labelSoftwareUpdateOnline");
    labelSoftwareUpdateOnline->setText(tr("Update Online"));
    labelSoftwareUpdateOnline->setCursor(Qt::PointingHandCursor);
    // The maker's notice sits on the group's light background, where black text reads.
    label_9 = new QLabel(tr("Copyright (C) VORLANE. All rights reserved."), groupBoxSoftwareInfo);
    named(label_9, "label_9");
    QPalette footer = label_9->palette();
    footer.setColor(QPalette::WindowText, Qt::black);
    label_9->setPalette(footer);
    auto *softwareLayout = new QGridLayout(groupBoxSoftwareInfo);
    softwareLayout->setContentsMargins(10, 16, 10, 8);
    softwareLayout->addWidget(label, 0, 0);
    softwareLayout->addWidget(labelSoftwareVersion, 0, 1);
    softwareLayout->addWidget(labelSoftwareUpdateOnline, 0, 2, Qt::AlignRight);
    softwareLayout->addWidget(label_9, 1, 0, 1, 3);
    softwareLayout->setColumnStretch(1, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(groupBoxDeviceInfo);
    right->addWidget(groupBoxFirmwareInfo, 1);
    right->addWidget(groupBoxSoftwareInfo);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(groupBoxUpgradeNote);
    layout->addLayout(right, 1);
}

void updatesettingpage::refreshInformation()
{
    currentVersion = deviceState().firmwareVersion();
    if (link && link->deviceType() == qorOsdDeviceType)
        labelDeviceId->setText(QStringLiteral("QOR OSD"));
    label_11->setText(QString::number(currentVersion / 10.0, 'f', 2));
    if (!link || !link->isConnected())
        labelUpdateFirmware->setText(tr("Online Upgrade"));
}
