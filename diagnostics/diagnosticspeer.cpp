/*
 * On Linux, takes the peer's uid from SO_PEERCRED and accepts only this process's uid; no
 * descriptor, or a failed or short answer, means no. Elsewhere every peer passes.
 */
#include "diagnosticspeer.h"

#include <QLocalSocket>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace DiagnosticsPeer {

bool isSameUser(const QLocalSocket &socket)
{
#ifdef Q_OS_LINUX
    ucred peer{};
    socklen_t length = sizeof peer;
    const qintptr descriptor = socket.socketDescriptor();
    return descriptor >= 0 && ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0
           && length == sizeof peer && peer.uid == ::getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

} // namespace DiagnosticsPeer
