#include "mainwidget.h"

#include "appsettings.h"
#include "basicsettingpage.h"
#include "contentwidget.h"
#include "diagnosticssources.h"
#include "dialogplacement.h"
#include "languagetexts.h"
#include "linkstatus.h"
#include "portcheckwindow.h"
#include "portwatcher.h"
#include "programfiles.h"
#include "statuswidget.h"
#include "titlewidget.h"
#include "toolwidget.h"
#include "vuzivevovadu.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

namespace {
constexpr int cornerRadius = 5;
constexpr int startWithoutPaintMs = 1000;

QPainterPath roundedOutline(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}
} // namespace

mainWidget::mainWidget(QWidget *parent)
    : QWidget(parent)
{
    // First: a settings file past its bound is set aside here, before anything reads it.
    const QString settingsNotice = AppSettings::startNotice();
    languageNumber = AppSettings::language();
    translator = new QTranslator(this);
    const QString file = AppSettings::translationFile(languageNumber);
    if (!file.isEmpty())
        (void)translator->load(file);  // a missing file leaves the built-in English
    QCoreApplication::installTranslator(translator);

    setFixedSize(850, 600);
    setWindowFlags(Qt::FramelessWindowHint);

    title = new titleWidget(this);
    title->setObjectName(QStringLiteral("titleBar"));
    connect(title, &titleWidget::showMin, this, &mainWidget::showMin);
    connect(title, &titleWidget::showMenu, this, &mainWidget::showLanguage);
    connect(title, &titleWidget::showFeedback, this, &mainWidget::showFeedback);

    tool = new toolWidget(this);
    tool->setObjectName(QStringLiteral("toolBar"));
    tool->setFocus();

    status = new statusWidget(this);
    status->setObjectName(QStringLiteral("statusBar"));
    QPalette white = status->palette();
    white.setColor(QPalette::All, QPalette::WindowText, Qt::white);
    status->setPalette(white);

    link = new VUZIVEVovadu;

    // Out of 8-bit range (e.g. 257) must not wrap onto a real language for the pages.
    const quint8 pageLanguage = (languageNumber >= 0 && languageNumber <= 255) ? quint8(languageNumber) : quint8(255);
    content = new contentWidget(this, link, pageLanguage);
    content->setObjectName(QStringLiteral("pageContainer"));

    qRegisterMetaType<QStringList>("StringList");

    connect(tool, &toolWidget::askCommrtThreadUpdateDevices, link, &VUZIVEVovadu::refreshDevices,
            Qt::QueuedConnection);
    connect(link, &VUZIVEVovadu::updatePortNames, tool, &toolWidget::updatePortCombo, Qt::QueuedConnection);
    connect(tool, &toolWidget::serialConnect, link, &VUZIVEVovadu::connectCom, Qt::QueuedConnection);
    connect(tool, &toolWidget::serialDisconnect, link, &VUZIVEVovadu::disconnectCom, Qt::QueuedConnection);
    connect(tool->portBox(), &QComboBox::currentTextChanged, link, &VUZIVEVovadu::portNameChanged,
            Qt::QueuedConnection);
    connect(link, &VUZIVEVovadu::statusChangedText, status,
            qOverload<quint16>(&statusWidget::statusTextChanged), Qt::QueuedConnection);
    connect(link, &VUZIVEVovadu::portError, status, &statusWidget::showPortFailure, Qt::QueuedConnection);
    connect(status, &statusWidget::portCheckRequested, this,
            [this] { PortCheckWindow::showFor(link->portName(), this); });
    connect(link, &VUZIVEVovadu::portLost, tool, &toolWidget::onPortLost, Qt::QueuedConnection);
    connect(link, &VUZIVEVovadu::noAnswer, status, &statusWidget::showNoAnswer, Qt::QueuedConnection);
    connect(link, &VUZIVEVovadu::bootloaderWaiting, status, &statusWidget::showBootloaderWaiting,
            Qt::QueuedConnection);
    connect(link, &VUZIVEVovadu::parametersChanged, content, &contentWidget::updateAllPages,
            Qt::QueuedConnection);
    // telemetryChanged() stays unconnected: the page shows no telemetry, and a
    // listener would have the link wake this thread whenever it changes.
    connect(link, &VUZIVEVovadu::parametersUploadedOk, content->basicPage(), &BasicSettingPage::clearSpinBoxStyle,
            Qt::QueuedConnection);

    diagnostics = new DiagnosticsSources(link, this);

    portWatcher = new PortWatcher(this);
    connect(portWatcher, &PortWatcher::portsChanged, tool, &toolWidget::followPorts);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(tool);
    layout->addWidget(content);
    content->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(status);

    connect(tool->pageList(), &QListWidget::currentItemChanged, content, &contentWidget::changePage);
    connect(content, &contentWidget::noticeStatusChanged, status,
            qOverload<QString>(&statusWidget::statusTextChanged));
    // The tool bar first: the status bar then shows "Unconnected" until the
    // queued disconnect reports "Disconnected".
    connect(content, &contentWidget::displayCloseCOMPort, tool, &toolWidget::onDisplayCloseCOMPort);
    connect(content, &contentWidget::displayCloseCOMPort, status, &statusWidget::onDisplayCloseCOMPort);
    connect(content, &contentWidget::noticeStatusChanged, diagnostics, &DiagnosticsSources::noteStatusText);
    connect(content, &contentWidget::displayCloseCOMPort, diagnostics,
            [this] { diagnostics->noteStatus(quint16(LinkStatus::Unconnected)); });
    connect(content, &contentWidget::diagnosticsRequested, this, &mainWidget::showDiagnostics);
    connect(content, &contentWidget::reconnectRequested, tool, &toolWidget::connectAgain);

    if (!settingsNotice.isEmpty()) {
        qWarning().noquote() << settingsNotice;
        // Not exec(): the window comes up and works with the defaults meanwhile.
        auto *box = new QMessageBox(QMessageBox::Warning, tr("Notice"), settingsNotice, QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("settingsNotice"));
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QTimer::singleShot(0, box, [box] { box->open(); });
    }
}

void mainWidget::completeStart()
{
    if (startDone)
        return;
    startDone = true;
    content->completeStart();
    link->start(QThread::InheritPriority);
    QString channelError;
    if (!diagnostics->startChannel(&channelError))
        qWarning().noquote() << "voxbox cannot ask for diagnostics:" << channelError;
    // Listing the ports reads every terminal device of the machine: the
    // longest step of the start, and no part of the first picture.
    restorePort();
    emit startCompleted();
}

void mainWidget::restorePort()
{
    link->portNames();  // the list its refresh compares with
    // The box shows the very ports the watcher starts from: one that comes
    // meanwhile is then a change the watcher reports, never one it already knows.
    const QList<ComPortMap::PortDetails> ports = portWatcher->start();
    QStringList names;
    for (const ComPortMap::PortDetails &port : ports)
        names << port.name;
    QComboBox *portBox = tool->portBox();
    portBox->clear();
    for (const QString &name : std::as_const(names))
        portBox->addItem(name);
    tool->describePorts(ports);

    // Only the port of exactly the saved name: COM1 must not pick COM10.
    const QString saved = AppSettings::port();
    if (!saved.contains(QStringLiteral("COM")))
        return;
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i) == saved) {
            portBox->setCurrentIndex(i);
            link->portNameChanged(saved);
        }
    }
}

mainWidget::~mainWidget()
{
    // Deferred deletion would never run once the event loop has ended, leaving
    // the poll thread unwaited: stop it and wait for it. The object itself
    // stays until the end: the pages hold it, and a notice below runs events.
    link->stop();
    link->wait();
    if (!startDone) {
        // Closed before the ports were listed: no port was chosen, the saved one stays.
        delete link;
        return;
    }

    const QString port = link->portName();
    const QString saved = AppSettings::port();
    // Nothing is lost when the file already holds this port (or there is none to keep).
    if (!AppSettings::setPort(port) && !port.isEmpty() && port != saved) {
        const QString file = AppSettings::filePath();
        showNotice(file.isEmpty()
                       ? tr("The port %1 will not be remembered: there is no folder for the settings (HOME is not "
                            "set).")
                             .arg(port)
                       : tr("The port %1 will not be remembered: the settings file %2 cannot be written.")
                             .arg(port, QDir::toNativeSeparators(file)));
    }
    delete link;
}

void mainWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setMask(QRegion(roundedOutline(rect()).toFillPolygon().toPolygon()));
}

void mainWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window shown where nothing of it is exposed gets no paint: the ports
    // are listed all the same.
    if (!startDone)
        QTimer::singleShot(startWithoutPaintMs, this, &mainWidget::completeStart);
}

void mainWidget::paintEvent(QPaintEvent *)
{
    if (!startScheduled) {
        // Queued: after this frame has been drawn and handed to the window system.
        startScheduled = true;
        QTimer::singleShot(0, this, &mainWidget::completeStart);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QBrush(QPixmap(QStringLiteral("://images/frame.png"))));
    painter.drawPath(roundedOutline(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
}

void mainWidget::showMin()
{
    showMinimized();
}

void mainWidget::showLanguage()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("languageMenu"));
    // Each language by its own name, whatever the language running.
    QAction *english = menu.addAction(QStringLiteral("English"));
    QAction *chinese = menu.addAction(QStringLiteral("中文"));
    english->setCheckable(true);
    chinese->setCheckable(true);
    english->setChecked(languageNumber == AppSettings::English);
    chinese->setChecked(languageNumber == AppSettings::Chinese);
    connect(english, &QAction::triggered, this, &mainWidget::langChangeToEn);
    connect(chinese, &QAction::triggered, this, &mainWidget::langChangeToZh);
    menu.addSeparator();
    QAction *saveDiagnostics = menu.addAction(tr("Save diagnostics..."));
    saveDiagnostics->setObjectName(QStringLiteral("actionSaveDiagnostics"));
    connect(saveDiagnostics, &QAction::triggered, this, &mainWidget::showDiagnostics);
    menu.exec(mapToGlobal(QPoint(languageMenuX, languageMenuY)));
}

void mainWidget::showFeedback()
{
    // A missing feedback program is not reported.
    ProgramFiles::startCompanionProgram(QStringLiteral("voxbox"));
}

void mainWidget::showDiagnostics()
{
    diagnostics->openWindow(this);
}

void mainWidget::showNotice(const QString &text)
{
    // Names a port and a folder: shown as text, never as markup.
    QMessageBox box(QMessageBox::Warning, tr("Notice"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    DialogPlacement::centreOn(&box, this);
    box.exec();
}

void mainWidget::showRestartNotice(int language, const QString &text)
{
    // In the language chosen: that is the one the user reads next.
    static const char *const title = QT_TR_NOOP("Info");
    QMessageBox box(QMessageBox::Information, LanguageTexts::translatedIn(language, "mainWidget", title), text,
                    QMessageBox::Ok);
    DialogPlacement::centreOn(&box, this);
    box.exec();
}

bool mainWidget::storeLanguage(int language)
{
    if (AppSettings::setLanguage(language))
        return true;
    // Never "Please restart" for a choice that a restart would not find.
    const QString file = AppSettings::filePath();
    showNotice(file.isEmpty()
                   ? tr("The language was not changed: there is no folder for the settings (HOME is not set).")
                   : tr("The language was not changed: the settings file %1 cannot be written.")
                         .arg(QDir::toNativeSeparators(file)));
    return false;
}

void mainWidget::langChangeToEn()
{
    if (!storeLanguage(AppSettings::English))
        return;
    static const char *const restart = QT_TR_NOOP("<font color = 'black'>Please restart the application!</font>");
    showRestartNotice(AppSettings::English, LanguageTexts::translatedIn(AppSettings::English, "mainWidget", restart));
}

void mainWidget::langChangeToZh()
{
    if (!storeLanguage(AppSettings::Chinese))
        return;
    // Always in Chinese, whatever the running language.
    showRestartNotice(AppSettings::Chinese, QStringLiteral("<font color = 'red'>请重启应用程序!</font>"));
}
