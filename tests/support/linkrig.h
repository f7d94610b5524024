#ifndef LINKRIG_H
#define LINKRIG_H

#include "portfolder.h"
#include "simulatedmodule.h"
#include "vuzivevovadu.h"

#include <QString>

// The whole pseudo-terminal rig: a port folder of its own (QOR_COM_DIR), the
// simulated module publishing its port there, and the program's link to it.
// Each part starts when asked, so a test can set faults, time-outs and signal
// spies first. Torn down in the safe order: the link is stopped and waited
// for, then the module, then the folder.
class LinkRig
{
public:
    explicit LinkRig(SimulatedModule::Protocols protocols = SimulatedModule::Application,
                     const OsdParameters &parameters = OsdParameters(), quint8 firmwareVersion = 12);
    ~LinkRig();

    LinkRig(const LinkRig &) = delete;
    LinkRig &operator=(const LinkRig &) = delete;

    PortFolder &ports() { return folder; }
    SimulatedModule &simulated() { return sim; }
    ModuleResponder &module() { return sim.module(); }
    VUZIVEVovadu &link() { return *linkThread; }

    // Publishes the module as COM<portNumber> in the rig's folder, with the
    // delivery faults of `delivery`. False with errorString() on failure.
    bool startModule(int portNumber, OsdSimulator::Options delivery = OsdSimulator::Options());
    // Starts the link's poll loop and, once the module is up, names its port.
    void startLink();
    // Connects the started link to the module and waits until it has settled
    // (see connectAndSettle()). False with errorString() when it does not.
    bool connectLink(int patienceMs = 30000);

    QString errorString() const { return error; }

private:
    PortFolder folder;
    SimulatedModule sim;
    std::unique_ptr<VUZIVEVovadu> linkThread;
    QString error;
};

#endif
