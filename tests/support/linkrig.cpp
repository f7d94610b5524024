/*
 * Builds the rig in member order: port folder, then simulated module, then link thread. The
 * destructor stops the link and then the module by hand. startModule() publishes the module in the
 * rig's own folder. startLink() starts polling and names the port once the module is up.
 * connectLink() waits until the link settles.
 */
#include "linkrig.h"

#include "connectandsettle.h"

LinkRig::LinkRig(SimulatedModule::Protocols protocols, const OsdParameters &parameters, quint8 firmwareVersion)
    : sim(protocols, parameters, firmwareVersion)
    , linkThread(std::make_unique<VUZIVEVovadu>())
{
    if (!folder.isValid())
        error = QStringLiteral("no temporary port folder");
}

LinkRig::~LinkRig()
{
    linkThread.reset();  // stops and waits for the poll loop
    // Stopped after the link, so the poll loop no longer runs when the module's line goes away.
    sim.stop();
}

bool LinkRig::startModule(int portNumber, OsdSimulator::Options delivery)
{
    if (!folder.isValid())
        return false;
    // Any folder the caller set is replaced, so the module publishes only in the rig's folder.
    delivery.portFolder = folder.path();
    if (!sim.start(portNumber, delivery)) {
        error = sim.errorString();
        return false;
    }
    return true;
}

void LinkRig::startLink()
{
    linkThread->start();
    if (sim.isStarted())
        linkThread->portNameChanged(sim.portName());
}

bool LinkRig::connectLink(int patienceMs)
{
    // A bootloader-only module passes null here instead of an application responder.
    const ModuleResponder *application = nullptr;
    if (sim.hasApplication())
        application = &sim.module();
    return connectAndSettle(*linkThread, sim.portName(), patienceMs, application, &error);
}
