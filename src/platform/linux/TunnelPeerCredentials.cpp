/*
 * Reads the peer's uid from the kernel and compares it with this process's effective uid; an
 * unknown peer is refused.
 */
#include "platform/linux/TunnelPeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace tavik {

std::optional<uid_t> tunnelPeerUser(qintptr socketDescriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    // The zeroed struct would read as uid 0, which is root, so a failed call must give none.
    if (socketDescriptor < 0 || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof(credentials))
        return std::nullopt;
    return credentials.uid;
}

bool tunnelPeerAllowed(std::optional<uid_t> peer, uid_t self)
{
    return peer.has_value() && *peer == self;
}

bool tunnelPeerIsSameUser(qintptr socketDescriptor)
{
    return tunnelPeerAllowed(tunnelPeerUser(socketDescriptor), ::geteuid());
}

} // namespace tavik
