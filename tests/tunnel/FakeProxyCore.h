// A proxy core that runs nothing: it comes up at once or fails as told, its server answers or refuses as told, it
// counts what it is told, and can be made to end by itself.
#pragma once

#include "tunnel/ProxyCore.h"
#include "tunnel/TunnelErrors.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace tavik::test {

class FakeProxyCore : public tunnel::ProxyCore {
public:
    tunnel::CoreSettings nextSettings() override { return {10808, 10809, 0x7456, std::nullopt}; }
    bool hasGeoData() const override { return geoData; }
    bool speaks(const QString& transport) const override { return !unspoken.contains(transport); }

    Task<> start(QJsonObject configuration, tunnel::CoreSettings, std::stop_token) override
    {
        started.append(configuration);
        if (failNextStarts > 0) {
            --failNextStarts;
            throw tunnel::tunnelError(tunnel::coreDidNotStart, QStringLiteral("did not listen"));
        }
        running = true;
        co_return;
    }
    Task<> reachServer(tunnel::CoreSettings, std::stop_token) override
    {
        ++reachChecks;
        if (serverRefuses)
            throw tunnel::tunnelError(tunnel::serverUnreachable, QStringLiteral("did not answer"));
        co_return;
    }
    void stop() override
    {
        if (running)
            ++stops;
        running = false;
    }
    Task<tunnel::TrafficCounts> counts(std::stop_token) override { co_return traffic; }

    void crash()
    {
        running = false;
        Q_EMIT ended(tunnel::tunnelError(tunnel::coreStopped, QStringLiteral("ended")));
    }

    QList<QJsonObject> started;
    int failNextStarts = 0;
    int reachChecks = 0;
    bool serverRefuses = false;
    int stops = 0;
    bool running = false;
    bool geoData = false;
    QStringList unspoken;
    tunnel::TrafficCounts traffic;
};

} // namespace tavik::test
