#include "appsettings.h"
#include "commandline.h"
#include "firstframestamp.h"
#include "languagetexts.h"
#include "mainwidget.h"
#include "singleinstance.h"
#include "startup.h"
#include "statuswidget.h"
#include "toolwidget.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

const char *const connectOption = "connect";

// What --connect asks for: the named port, when listed, is selected and
// connected as if the user had pressed Connect; an unlisted one is named on
// standard error and in the status bar together with the ports there are, and
// nothing is connected.
void connectAtStart(mainWidget &window, const QString &port)
{
    toolWidget *tool = window.findChild<toolWidget *>();
    const int index = tool ? tool->portBox()->findText(port) : -1;
    if (index < 0) {
        QStringList listed;
        for (int i = 0; tool && i < tool->portBox()->count(); ++i)
            listed << tool->portBox()->itemText(i);
        std::fprintf(stderr, "overlaydesk: %s is not among the ports (%s); not connected\n", qPrintable(port),
                     listed.isEmpty() ? "none" : qPrintable(listed.join(QStringLiteral(", "))));
        if (statusWidget *status = window.findChild<statusWidget *>())
            status->showPortNotListed(port, listed);
        return;
    }
    tool->portBox()->setCurrentIndex(index);
    tool->connectPort();
}

} // namespace

int main(int argc, char *argv[])
{
    CommandLine commandLine(QStringLiteral("Configures the QOR on-screen display module of a drone's video link:\n"
                                           "OSD layout, alarms, character font and firmware."));
    commandLine.addOption(QCommandLineOption(QLatin1String(connectOption),
                                             QStringLiteral("Connects to <port> (e.g. COM3) at start."),
                                             QStringLiteral("port")));
    commandLine.answerInformationRequests(argc, argv, QStringLiteral("overlaydesk"), QLatin1String(QOR_VERSION));
    Startup::registerResources();

    QApplication app(argc, argv);
    commandLine.process(app);
    SingleInstance instance(QStringLiteral("overlaydesk-QOR-OSD"));
    if (!instance.tryAcquire()) {
        const LanguageTexts::Notice running = LanguageTexts::alreadyRunning();
        QMessageBox notice(QMessageBox::Information, running.title, running.text, QMessageBox::Ok);
        // Scripted and unattended runs set QOR_UNATTENDED to a time in ms after
        // which the notice closes by itself.
        bool unattended = false;
        const int closeAfterMs = qEnvironmentVariableIntValue("QOR_UNATTENDED", &unattended);
        if (unattended)
            QTimer::singleShot(closeAfterMs, &notice, &QMessageBox::accept);
        notice.exec();
        return 0;
    }

    Startup::applyLookAndIdentity(app);

    auto *window = new mainWidget;
    window->setWindowTitle(QStringLiteral("QOR-OSD"));
    window->show();
    FirstFrameStamp::watch(window);
    QObject::connect(window, &mainWidget::startCompleted, &app, [&app] { Startup::applyWindowIcon(app); });
    if (commandLine.isSet(QLatin1String(connectOption))) {
        // Once the ports are listed, which comes after the first picture.
        const QString port = commandLine.value(QLatin1String(connectOption));
        QObject::connect(window, &mainWidget::startCompleted, window,
                         [window, port] { connectAtStart(*window, port); });
    }

    const int result = app.exec();
    delete window;  // saves "System/Port" and stops the link
    return result;
}
