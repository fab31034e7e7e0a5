// The share link chosen for the selected server, where it is kept, and the exact rules that say whether a link
// belongs to a server, whether it can work on a restricted network, and which links of a subscription a server
// takes. Nothing here touches the network.
#pragma once

#include "models/Server.h"
#include "models/SubscriptionAutoEntry.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tavik {

class KeyValueStore;

namespace StoredLink {
// Standard-suite keys.
inline const QString kConnectionString = QStringLiteral("vpn_connection_string");
inline const QString kConnectionStringServerId = QStringLiteral("vpn_connection_string_server_id");
// Read as a second choice and removed, never written.
inline const QString kConnectionStringXhttp = QStringLiteral("vpn_connection_string_xhttp");
inline const QString kCurrentKeyId = QStringLiteral("vpn_current_key_id");
} // namespace StoredLink

// The automatic servers and their links.
inline const QString kAutoWifiServerId = QStringLiteral("auto-wifi");
inline const QString kAutoLteServerId = QStringLiteral("auto-lte");
inline const QString kAutoLinkScheme = QStringLiteral("tavik-auto://");
// The kind of an automatic link: exactly "tavik-auto://wifi" or "tavik-auto://lte".
std::optional<SubscriptionAutoEntry::Kind> automaticLinkKind(const QString& link);

// Stores the link, else the alternative when one is given, else the empty text. The server id is kept only beside
// a non-empty link; a key id that is not given leaves the stored one.
void storeConnectionString(KeyValueStore& preferences, const QString& link,
    const std::optional<QString>& xhttpAlternative, std::optional<qint64> keyId,
    const std::optional<QString>& serverId);

// The stored link when non-empty, else the second stored link as it stands (possibly empty), else none.
std::optional<QString> savedConnectionString(const KeyValueStore& preferences);

// True when the stored link exists, is not empty and was stored for this server.
bool hasStoredLinkFor(const KeyValueStore& preferences, const QString& serverId);

// Any link fits no server; an automatic server takes only its own automatic link; any other server takes the links
// of its protocol family.
bool linkMatchesServer(const QString& link, const std::optional<Server>& server);

// A restricted network lets through only links with XHTTP mode extras, or VLESS over TCP with REALITY and Vision.
bool isLinkUsable(const QString& link, bool restricted);
bool isTCPRealityVisionLink(const QString& link);

struct SubscriptionLinkPair {
    std::optional<QString> primary;
    std::optional<QString> xhttp;

    bool isEmpty() const { return !primary && !xhttp; }
    bool operator==(const SubscriptionLinkPair&) const = default;
};

// The server's own links among a subscription's share links: its primary link and its XHTTP-family link.
SubscriptionLinkPair subscriptionLinks(const Server& forServer, const QStringList& in);

// A server or city name without a trailing "-2" counter and then a trailing "-node" or "_node" in any letter case,
// with spaces and tabs trimmed, letter case kept. The one rule and the one memo behind both the link choice and the
// display names; safe to call from any thread.
QString normalizedCityName(const QString& name);

} // namespace tavik
