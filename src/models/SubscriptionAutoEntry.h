// The two automatic servers of the server list, one for Wi-Fi and one for LTE. The proxy-core configuration feed
// carries, besides one configuration per server, load-balancing configurations: those whose routing declares
// balancers. The first such configuration of each kind becomes an entry; the entries are kept in the user's
// preferences until the next feed replaces them.
#pragma once

#include "base/Enumeration.h"
#include "base/Json.h"
#include "models/Server.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavik {

class KeyValueStore;

namespace SubscriptionAutoEntry {
enum class Kind { wifi, lte };
} // namespace SubscriptionAutoEntry

template <> struct EnumerationCases<SubscriptionAutoEntry::Kind> {
    static constexpr std::array cases {
        std::pair {SubscriptionAutoEntry::Kind::wifi, std::string_view("wifi")},
        std::pair {SubscriptionAutoEntry::Kind::lte, std::string_view("lte")},
    };
};

namespace SubscriptionAutoEntry {

// One usable outbound of a configuration.
struct Endpoint {
    // Empty when the outbound has none.
    QString tag;
    // As written.
    QString host;
    // 443 when missing or not an integer.
    qint64 port = 443;

    bool operator==(const Endpoint&) const = default;
};

struct Entry {
    Kind kind = Kind::wifi;
    // The configuration's "remarks", empty when missing.
    QString remark;
    // The whole configuration, as compact JSON, handed to the tunnel service as it stands.
    QString xrayJson;
    // The endpoints' distinct hosts, in outbound order; never empty for an entry built from a feed.
    QStringList hosts;
    // The port of the first endpoint, whose host is the first of hosts.
    qint64 firstPort = 443;

    bool operator==(const Entry&) const = default;

    static constexpr auto fields = std::tuple {
        json::field("kind", &Entry::kind),
        json::field("remark", &Entry::remark),
        json::field("xrayJson", &Entry::xrayJson),
        json::field("hosts", &Entry::hosts),
        json::field("firstPort", &Entry::firstPort),
    };
};

inline const QString kAutoEntries = QStringLiteral("subscription_auto_entries_v1");

// The Wi-Fi entry first when there is one, then the LTE entry when there is one.
QList<Entry> entries(const QList<QJsonObject>& fromConfigs);
// Whether a configuration of the feed is an automatic one rather than a server's own.
bool isAutomaticConfiguration(const QJsonObject& config);
QList<Endpoint> endpoints(const QJsonObject& in);
// None for an outbound that leads nowhere (freedom, blackhole, dns, loopback) or names no usable address.
std::optional<Endpoint> endpoint(const QJsonObject& fromOutbound);

// Whether the text holds two regional-indicator symbols in a row: a country flag.
bool containsFlagEmoji(const QString& text);

// The record that stands for an entry in lists and selections, with the id "auto-wifi" or "auto-lte".
Server server(const Entry& autoEntry);

// Empty when nothing usable is stored.
QList<Entry> loadAutoEntries(const KeyValueStore& preferences);
void saveAutoEntries(KeyValueStore& preferences, const QList<Entry>& entries);
std::optional<Entry> autoEntry(Kind kind, const KeyValueStore& preferences);

} // namespace SubscriptionAutoEntry

} // namespace tavik
