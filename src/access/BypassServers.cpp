#include "access/BypassServers.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>

namespace tavik {

using namespace Qt::StringLiterals;

QList<Server> latencyOrder(const QList<Server>& servers, const PingLookup& ping)
{
    const auto key = [&ping](const Server& server) {
        if (auto measured = ping ? ping(server.id) : std::nullopt)
            return *measured;
        return server.pingMs.value_or(std::numeric_limits<qint64>::max());
    };
    QList<std::tuple<qint64, qsizetype>> keyed;
    for (qsizetype i = 0; i < servers.size(); ++i)
        keyed.append({key(servers[i]), i});
    // The index breaks ties, so equal keys keep the input order.
    std::sort(keyed.begin(), keyed.end());
    QList<Server> ordered;
    for (const auto& [unused, index] : keyed)
        ordered.append(servers[index]);
    return ordered;
}

QList<Server> orderServers(const QList<Server>& servers, const QStringList& byStoredOrder, const PingLookup& ping)
{
    if (byStoredOrder.isEmpty())
        return latencyOrder(servers, ping);
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < byStoredOrder.size(); ++i)
        if (!position.contains(byStoredOrder[i]))
            position.insert(byStoredOrder[i], i);
    QList<std::tuple<qsizetype, qsizetype>> kept;
    for (qsizetype i = 0; i < servers.size(); ++i)
        if (position.contains(servers[i].id))
            kept.append({position.value(servers[i].id), i});
    if (kept.isEmpty())
        return latencyOrder(servers, ping);
    std::sort(kept.begin(), kept.end());
    QList<Server> ordered;
    for (const auto& [unused, index] : kept)
        ordered.append(servers[index]);
    return ordered;
}

int methodRank(const QString& label)
{
    // Digits and white space of any script, as the labels may be written.
    static const std::array patterns {
        QRegularExpression(u"(\\d+)\\s*способ"_s,
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption),
        QRegularExpression(u"способ\\s*(\\d+)"_s,
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption),
        QRegularExpression(u"method\\s*(\\d+)"_s,
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption),
        QRegularExpression(u"(\\d+)\\s*method"_s,
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption),
    };
    for (const QRegularExpression& pattern : patterns) {
        const auto match = pattern.match(label);
        if (!match.hasMatch())
            continue;
        const QString number = match.captured(1);
        if (number == u"1"_s)
            return 0;
        if (number == u"3"_s)
            return 1;
        return 2;
    }
    return 2;
}

QList<Server> filterServerCandidates(const QList<Server>& servers, const std::optional<QString>& autoLTEHost,
    const QHash<QString, QString>& labels, const QString& excludedAddress)
{
    struct Ranked {
        int sameHost;
        int method;
        qsizetype index;
        Server server;
    };
    QList<Ranked> kept;
    for (qsizetype i = 0; i < servers.size(); ++i) {
        const Server& server = servers[i];
        const QString endpoint = server.ipAddress + u':' + QString::number(server.port.value_or(443));
        const QString label = labels.value(endpoint, server.name);
        if ((!excludedAddress.isEmpty() && server.ipAddress == excludedAddress)
            || label.contains(u"Крым"_s, Qt::CaseInsensitive) || label.contains(u"Crimea"_s, Qt::CaseInsensitive))
            continue;
        const bool onAutoHost = autoLTEHost && !autoLTEHost->isEmpty() && *autoLTEHost == server.ipAddress;
        kept.append({onAutoHost ? 1 : 0, methodRank(label), i, server});
    }
    std::sort(kept.begin(), kept.end(), [](const Ranked& a, const Ranked& b) {
        return std::tie(a.sameHost, a.method, a.index) < std::tie(b.sameHost, b.method, b.index);
    });
    QList<Server> ordered;
    for (Ranked& each : kept)
        ordered.append(std::move(each.server));
    return ordered;
}

} // namespace tavik
