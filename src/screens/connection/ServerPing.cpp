/*
 * Picks the lowest latency from a list of servers and turns a latency into a label, a tone and a
 * spoken name. The functions keep no state; an empty optional means that no latency is known, and
 * bestPing hands it on as such for the other functions to word.
 */
#include "screens/connection/ServerPing.h"

#include "base/Localization.h"

namespace tavik {

using namespace Qt::StringLiterals;

std::optional<FastestServer> fastestServer(const QList<Server>& servers, const QHash<QString, qint64>& measured)
{
    std::optional<FastestServer> best;
    for (const Server& server : servers) {
        const auto found = measured.constFind(server.id);
        const std::optional<qint64> value = found != measured.constEnd() ? std::optional(*found) : server.pingMs;
        // Strictly less, so the earlier server in the list wins a tie. A server that reports 40
        // but was measured at 90 counts as 90 and loses to a later one at 60; a server with
        // neither figure is passed over.
        if (value && (!best || *value < best->milliseconds))
            best = FastestServer {*value, server.id};
    }
    return best;
}

std::optional<qint64> bestPing(const QList<Server>& servers, const QHash<QString, qint64>& measured)
{
    const std::optional<FastestServer> fastest = fastestServer(servers, measured);
    return fastest ? std::optional(fastest->milliseconds) : std::nullopt;
}

QString pingLabelText(std::optional<qint64> milliseconds, const QLocale& locale)
{
    if (!milliseconds)
        return u"— ms"_s;
    if (*milliseconds < 1000)
        return QString::number(*milliseconds) + u" ms"_s;
    // 1000 is the first value told in seconds, as "1.0 s" in an English locale.
    return locale.toString(double(*milliseconds) / 1000.0, 'f', 1) + u" s"_s;
}

QString pingTone(std::optional<qint64> milliseconds)
{
    if (!milliseconds)
        return u"none"_s;
    if (*milliseconds < 120)
        return u"positive"_s;
    if (*milliseconds < 250)
        return u"pending"_s;
    return u"critical"_s;
}

QString pingAccessibleName(std::optional<qint64> milliseconds)
{
    if (!milliseconds)
        return localized("Ping unavailable");
    return localized("Ping %lld milliseconds").arg(*milliseconds);
}

} // namespace tavik
