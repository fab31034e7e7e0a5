// IPv4 addresses for the tunnel: the tunnel service is given addresses, never host names, for its server, its
// fallback link and the hosts of the automatic entries. The system's resolver is asked first; where it gives nothing,
// or an address in a reserved range, two DNS-over-HTTPS JSON resolvers are asked, one after the other. Nothing is
// cached and nothing here fails: every failure falls through to the next source.
#pragma once

#include "base/Task.h"
#include "platform/Http.h"
#include "platform/NameResolver.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>

namespace tavik {

class AddressResolution {
public:
    static constexpr Duration dohTimeout = std::chrono::seconds(5);

    // The resolvers are HTTPS origins whose host is an IPv4 literal: the first is asked at "/dns-query", the
    // second at "/resolve".
    AddressResolution(HttpSession& http, NameResolver& resolver, QString primaryOrigin, QString secondaryOrigin);

    // The first public IPv4 answer of the resolvers, in their order.
    Task<std::optional<QString>> resolveViaDoH(QString host, std::stop_token stop);
    // The best IPv4 text for a server given its address (a name or a literal) and its share link; the address
    // itself when nothing better is found.
    Task<QString> resolvePublicIPv4(QString address, QString link, std::stop_token stop);
    // Host to IPv4 text for each host that could be resolved, each host looked up once.
    Task<QMap<QString, QString>> resolveAutoServerIPs(QStringList hosts, std::stop_token stop);

private:
    HttpSession& m_http;
    NameResolver& m_resolver;
    QString m_primaryOrigin;
    QString m_secondaryOrigin;
};

} // namespace tavik
