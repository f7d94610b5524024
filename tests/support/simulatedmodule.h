#ifndef SIMULATEDMODULE_H
#define SIMULATEDMODULE_H

#include "bootloaderresponder.h"
#include "moduleresponder.h"
#include "osdsimulator.h"

#include <QFlags>
#include <QString>
#include <memory>

// The simulated module in this process: its application firmware, its
// bootloader or both answering on one pseudo-terminal published as COM<n>.
// The responders are there from construction, so faults, parameters and flash
// timing (bootloader().setEraseMsPerKiB(), ...) can be set before the line
// starts, the adapter's latency through the delivery options of start();
// stopping joins the simulator's thread, after which the bootloader's image
// can be read. With both, a simulated firmware (SimulatedFirmware::file())
// flashed to the bootloader changes the version the application reports. By
// default both answer at once; runOneAtATime() makes it a real module's.
class SimulatedModule
{
public:
    enum Protocol {
        Application = 0x1,  ///< ModuleResponder: parameters, telemetry, characters
        Bootloader = 0x2,   ///< BootloaderResponder: the flash loader's frames
    };
    Q_DECLARE_FLAGS(Protocols, Protocol)

    explicit SimulatedModule(Protocols protocols = Application, const OsdParameters &parameters = OsdParameters(),
                             quint8 firmwareVersion = 12);

    SimulatedModule(const SimulatedModule &) = delete;
    SimulatedModule &operator=(const SimulatedModule &) = delete;

    bool hasApplication() const { return bool(application); }
    ModuleResponder &module();          ///< with Application only
    BootloaderResponder &bootloader();  ///< with Bootloader only
    OsdSimulator &simulator() { return sim; }  ///< for sendRaw(), vanish(), publishedPath()
    // A further responder, fed after the module's own; before start().
    void addResponder(std::shared_ptr<SimResponder> responder);
    // The module runs its application or its bootloader, never both (see
    // ModuleMode and BootloaderResponder); before start().
    void runOneAtATime(ModuleMode::Running start = ModuleMode::Running::Application);
    // Which one runs now; Application when both answer at once.
    ModuleMode::Running running() const;

    // Publishes the line as COM<portNumber>, in delivery.portFolder or else in
    // QOR_COM_DIR, with the delivery faults of `delivery` (its port number is
    // not used). False with errorString() on failure.
    bool start(int portNumber, OsdSimulator::Options delivery = OsdSimulator::Options());
    void stop();
    bool isStarted() const { return started; }

    QString portName() const { return sim.portName(); }  ///< "COM<n>"
    QString errorString() const { return error; }

private:
    std::shared_ptr<ModuleResponder> application;
    std::shared_ptr<BootloaderResponder> loader;
    std::shared_ptr<ModuleMode> mode;
    OsdSimulator sim;
    bool started = false;
    QString error;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SimulatedModule::Protocols)

#endif
