#ifndef STAGE_H
#define STAGE_H

#include "appsettings.h"
#include "osdparameters.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class PortFolder;
class SimulatedModule;
class UpdateServerProcess;
class mainWidget;

// What one scene plays against, built afresh for every picture: a port folder
// of its own with the simulated module (application and bootloader) as COM1,
// the update server when the scene needs one, a fresh sys.ini beside the
// program naming the language and COM1, and overlaydesk's main window, shown
// (object name "mainWidget"). Torn down in the safe order: the window (which
// stops the link), the server, the module, the folder.
class Stage
{
public:
    struct Setup
    {
        OsdParameters parameters = demoParameters();  ///< what the module holds
        quint8 firmwareVersion = 12;   ///< tenths: what the module reports
        // The demo's update server offering offeredVersion with releaseNotes.
        // Without it the online check is refused at once (nothing leaves the machine).
        bool updateServer = false;
        quint8 offeredVersion = 13;    ///< tenths
        QStringList releaseNotes = demoReleaseNotes();
        // The module runs its application or its bootloader, one at a time, as
        // a real one; with this it waits in its bootloader, its firmware
        // incomplete (an upgrade did not finish).
        bool inBootloader = false;
    };

    // The values the demo's module starts with (tools/demo.sh).
    static OsdParameters demoParameters();
    static QStringList demoReleaseNotes();

    Stage(const Setup &setup, AppSettings::Language language);
    ~Stage();

    Stage(const Stage &) = delete;
    Stage &operator=(const Stage &) = delete;

    // Builds everything and shows the window. False with errorString().
    bool setUp();
    QString errorString() const { return error; }

    const Setup &setup() const { return settings; }
    AppSettings::Language language() const { return lang; }
    bool hasWindow() const { return bool(desk); }
    mainWidget &window() { return *desk; }
    SimulatedModule &module() { return *sim; }

    // Runs `input` from the event loop, outside the step that asks for it: an
    // input that opens a modal window (whose exec() runs an event loop of its
    // own until the window closes) then holds up no step. Counted until it
    // returns, so that the stage is never torn down under it.
    void post(std::function<void()> input);
    int inputsInProgress() const { return pendingInputs; }

private:
    bool fail(const QString &why);
    bool checkLanguage();

    Setup settings;
    AppSettings::Language lang;
    QString error;
    QByteArray previousUpdateUrl;
    bool hadUpdateUrl = false;
    int pendingInputs = 0;

    std::unique_ptr<PortFolder> ports;
    std::unique_ptr<SimulatedModule> sim;
    std::unique_ptr<UpdateServerProcess> server;
    std::unique_ptr<mainWidget> desk;
    QObject inputs;  ///< posted inputs die with it; declared last, so it goes first
};

#endif
