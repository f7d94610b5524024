#ifndef SIMRESPONDER_H
#define SIMRESPONDER_H

#include <QByteArray>

// One protocol of the simulated module. The pseudo-terminal hands every chunk
// it receives, as it arrives, to each responder in turn; a responder keeps its
// own position across chunks, skips bytes that are not its protocol and returns
// the bytes to send back (empty for none). Runs on the simulator's thread.
class SimResponder
{
public:
    virtual ~SimResponder() = default;
    virtual QByteArray feed(const QByteArray &bytes) = 0;
    // True once a feed() has asked for the line to go away, as an adapter
    // pulled out would; the simulator then closes the pty after its replies.
    virtual bool unplugRequested() const { return false; }
    // How long the work started by the last feed() keeps the module busy, in
    // ms (0: not at all), and forgets it. A busy module hears nothing: the
    // simulator drops the bytes that arrive meanwhile and sends the reply
    // when the work is done, as a controller stalled by its flash would.
    virtual int takeBusyMs() { return 0; }
};

#endif
