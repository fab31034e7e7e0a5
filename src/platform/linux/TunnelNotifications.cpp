/*
 * Connects the client's notificationPosted to the inherited posted, keeping no state of its own.
 */
#include "platform/linux/TunnelNotifications.h"

namespace tavik {

TunnelNotifications::TunnelNotifications(TunnelClient& client)
{
    connect(&client, &TunnelClient::notificationPosted, this, &CrossProcessNotifications::posted);
}

} // namespace tavik
