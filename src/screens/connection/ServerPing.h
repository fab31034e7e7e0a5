// How the server list shows a latency: the best one over a set of servers (a measurement wins over the time the
// service reported), its text and the tone of its dot.
#pragma once

#include "models/Server.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace tavik {

struct FastestServer {
    qint64 milliseconds = 0;
    QString serverId;
};

// The server with the smallest latency, each one's measurement, else the service's own figure; none without any.
std::optional<FastestServer> fastestServer(const QList<Server>& servers, const QHash<QString, qint64>& measured);
// The smallest latency over the servers.
std::optional<qint64> bestPing(const QList<Server>& servers, const QHash<QString, qint64>& measured);

// "— ms" for none, "87 ms" below a second, else seconds with one decimal in the locale's form ("1.5 s", "1,5 s").
QString pingLabelText(std::optional<qint64> milliseconds, const QLocale& locale = QLocale());

// The tone of the dot: "none", "positive" below 120 ms, "pending" below 250 ms, else "critical".
QString pingTone(std::optional<qint64> milliseconds);

// What a screen reader says of the latency.
QString pingAccessibleName(std::optional<qint64> milliseconds);

} // namespace tavik
