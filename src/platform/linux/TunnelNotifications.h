// The cross-process notifications of this machine: the tunnel service posts them on its socket, and the client
// hands them on.
#pragma once

#include "platform/CrossProcessNotifications.h"
#include "platform/linux/TunnelClient.h"

namespace tavik {

class TunnelNotifications : public CrossProcessNotifications {
    Q_OBJECT

public:
    explicit TunnelNotifications(TunnelClient& client);
};

} // namespace tavik
