// The server catalogue as the access configuration sees it, in a list.
#pragma once

#include "access/AccessCatalogue.h"

#include <QHash>

namespace tavik::test {

class FakeCatalogue : public AccessCatalogue {
public:
    QList<Server> servers() const override { return list; }
    void rebuildServers() override { ++rebuilds; }
    std::optional<qint64> pingResult(const QString& serverId) const override
    {
        return pings.contains(serverId) ? std::optional(pings.value(serverId)) : std::nullopt;
    }

    QList<Server> list;
    QHash<QString, qint64> pings;
    int rebuilds = 0;
};

} // namespace tavik::test
