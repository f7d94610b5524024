#ifndef DIAGNOSTICSPEER_H
#define DIAGNOSTICSPEER_H

class QLocalSocket;

// Who is at the other end of a connected local socket. On Linux the system
// says which user the peer runs as, so a socket that another user put in a
// shared temporary folder is never taken for overlaydesk's (nor another
// user's program for voxbox); elsewhere the socket's own access rights
// decide, and this says yes.
namespace DiagnosticsPeer {

bool isSameUser(const QLocalSocket &socket);

} // namespace DiagnosticsPeer

#endif
