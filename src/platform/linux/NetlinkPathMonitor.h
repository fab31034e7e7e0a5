// The network path, followed through the kernel's routing messages: a change of a link, an address or a route
// makes the path be read again from the default routes and the links, and told when it differs from the last one.
#pragma once

#include "base/Clock.h"
#include "platform/PathMonitor.h"
#include "platform/linux/DefaultRoutes.h"

#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <optional>

namespace tavik {

class NetlinkPathMonitor : public PathMonitor {
    Q_OBJECT

public:
    using LinkSource = std::function<QList<NetworkLink>()>;
    using RouteSource = std::function<QList<DefaultRoute>()>;

    explicit NetlinkPathMonitor(Clock& clock, LinkSource links = systemLinks, RouteSource routes = systemDefaultRoutes);
    ~NetlinkPathMonitor() override;

    // Where the kernel's messages cannot be had, the first path is still told, and no change after it.
    void start() override;

    // A change comes as a burst of messages (a link that comes up brings its addresses and routes); the path is
    // read once the burst has settled this long.
    static constexpr Duration settleTime = std::chrono::milliseconds(200);

private:
    void drain();
    void tell();

    Clock& m_clock;
    LinkSource m_links;
    RouteSource m_routes;
    int m_socket = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::shared_ptr<void> m_settling;
    std::optional<NetworkPath> m_told;
    bool m_started = false;
};

} // namespace tavik
