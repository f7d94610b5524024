#ifndef BASICSETTINGPAGERIG_H
#define BASICSETTINGPAGERIG_H

#include "basicsettingpage.h"
#include "linkrig.h"

#include <QPointer>
#include <QSignalSpy>
#include <QStringList>

// The basic settings page shown offscreen, on a link to the simulated module
// published as COM4, with the page's notices recorded. A test may delete the
// page itself; whatever is left goes before the link.
class BasicSettingPageRig
{
public:
    // The module's parameters when a test starts.
    static OsdParameters moduleStart();

    BasicSettingPageRig();
    ~BasicSettingPageRig();

    // The module, the link's poll loop and the page. False with errorString().
    bool start();
    // Connects the link and fills the page from the parameters it brought, as
    // the main window does on parametersChanged(). False with errorString().
    bool connectLink(int patienceMs);
    QString errorString() const { return rig.errorString(); }

    ModuleResponder &module() { return rig.module(); }
    VUZIVEVovadu &link() { return rig.link(); }
    BasicSettingPage *page() const { return shown; }
    QStringList notices() const;  ///< the page's notices so far, in order

private:
    LinkRig rig;
    QPointer<BasicSettingPage> shown;
    std::unique_ptr<QSignalSpy> noticeSpy;
};

#endif
