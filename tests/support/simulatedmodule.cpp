/*
 * Owns the responders behind one OsdSimulator. The constructor creates the application responder,
 * the bootloader responder or both, per the flags, and registers them in that order. When both
 * exist, they are linked so flashed images drive the application. runOneAtATime() gives every
 * existing responder one shared ModuleMode. start() and stop() keep the started flag that
 * isStarted() reports.
 */
#include "simulatedmodule.h"

#include "simulatedfirmware.h"

SimulatedModule::SimulatedModule(Protocols protocols, const OsdParameters &parameters, quint8 firmwareVersion)
{
    if (protocols & Application) {
        application = std::make_shared<ModuleResponder>(parameters, firmwareVersion);
        sim.addResponder(application);
    }
    if (protocols & Bootloader) {
        loader = std::make_shared<BootloaderResponder>();
        sim.addResponder(loader);
    }
    if (application && loader)
        SimulatedFirmware::runFlashedImages(*loader, application);
}

ModuleResponder &SimulatedModule::module()
{
    // A responder the flags did not create ends the test at once instead of yielding a null
    // reference.
    if (!application)
        qFatal("this simulated module has no application firmware");
    return *application;
}

BootloaderResponder &SimulatedModule::bootloader()
{
    if (!loader)
        qFatal("this simulated module has no bootloader");
    return *loader;
}

void SimulatedModule::addResponder(std::shared_ptr<SimResponder> responder)
{
    sim.addResponder(std::move(responder));
}

void SimulatedModule::runOneAtATime(ModuleMode::Running start)
{
    mode = std::make_shared<ModuleMode>(start);
    if (application)
        application->setMode(mode);
    if (loader)
        loader->setMode(mode);
}

ModuleMode::Running SimulatedModule::running() const
{
    // Before runOneAtATime() no shared mode exists, so both responders answer and Application is
    // reported.
    return mode ? mode->running() : ModuleMode::Running::Application;
}

bool SimulatedModule::start(int portNumber, OsdSimulator::Options delivery)
{
    delivery.portNumber = portNumber;
    // Cleared first so an earlier failure's message does not outlive a later successful start.
    error.clear();
    started = sim.start(delivery, &error);
    return started;
}

void SimulatedModule::stop()
{
    sim.stop();
    started = false;
}
