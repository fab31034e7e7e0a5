// The server catalogue and its pings seen through the small interface the access configuration needs.
#pragma once

#include "access/AccessCatalogue.h"
#include "access/PingManager.h"
#include "access/ServersCache.h"

namespace tavik {

class CatalogueAccess final : public AccessCatalogue {
public:
    CatalogueAccess(ServersCache& catalogue, const PingManager& pings)
        : m_catalogue(catalogue)
        , m_pings(pings)
    {
    }

    QList<Server> servers() const override { return m_catalogue.servers(); }
    void rebuildServers() override { m_catalogue.rebuildServers(); }
    std::optional<qint64> pingResult(const QString& serverId) const override { return m_pings.pingResult(serverId); }

private:
    ServersCache& m_catalogue;
    const PingManager& m_pings;
};

} // namespace tavik
