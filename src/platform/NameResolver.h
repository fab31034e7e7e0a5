// The system's name resolver. Lookups leave the main thread.
#pragma once

#include "base/Task.h"

#include <QHostAddress>
#include <QList>
#include <QString>

#include <stop_token>

namespace tavik {

class NameResolver {
public:
    virtual ~NameResolver() = default;
    // The IPv4 addresses of a host, in the resolver's order; empty when it has none or the lookup failed.
    virtual Task<QList<QHostAddress>> lookupIPv4(QString host, std::stop_token stop) = 0;
};

} // namespace tavik
