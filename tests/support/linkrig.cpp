#include "linkrig.h"

#include "connectandsettle.h"

LinkRig::LinkRig(SimulatedModule::Protocols protocols, const OsdParameters &parameters, quint8 firmwareVersion)
    : sim(protocols, parameters, firmwareVersion)
    , vuzive(std::make_unique<VUZIVEVovadu>())
{
    if (!folder.isValid())
        error = QStringLiteral("no temporary port folder");
}

LinkRig::~LinkRig()
{
    vuzive.reset();  // stops and waits for the poll loop
    sim.stop();
}

bool LinkRig::startModule(int portNumber, OsdSimulator::Options delivery)
{
    if (!folder.isValid())
        return false;
    delivery.portFolder = folder.path();
    if (!sim.start(portNumber, delivery)) {
        error = sim.errorString();
        return false;
    }
    return true;
}

void LinkRig::startLink()
{
    vuzive->start();
    if (sim.isStarted())
        vuzive->portNameChanged(sim.portName());
}

bool LinkRig::connectLink(int patienceMs)
{
    const ModuleResponder *application = nullptr;
    if (sim.hasApplication())
        application = &sim.module();
    return connectAndSettle(*vuzive, sim.portName(), patienceMs, application, &error);
}
