// Who is at the other end of a local socket, as the kernel vouches for it. The tunnel service serves only its own
// user: another user's process must not read share links or steer the tunnel.
#pragma once

#include <QtGlobal>

#include <optional>
#include <sys/types.h>

namespace tavik {

// The user id of the peer of a connected Unix-domain socket; none when the kernel does not tell.
std::optional<uid_t> tunnelPeerUser(qintptr socketDescriptor);

// A peer may be served only when the kernel named it and it is the service's own user.
bool tunnelPeerAllowed(std::optional<uid_t> peer, uid_t self);

// Both of the above, for the running process.
bool tunnelPeerIsSameUser(qintptr socketDescriptor);

} // namespace tavik
