// A Hysteria2 share link ("hysteria2://" or "hy2://") of the subscription, taken apart. A Hysteria2 server's record
// names only its address and port; the link of that address is how the client finds its credentials.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavik {

struct HysteriaLink {
    // The percent-decoded user information: the user, or user ":" password. Never empty.
    QString auth;
    // As written in the link, letter case kept. Never empty.
    QString host;
    // 443 when the link names none.
    qint64 port = 443;
    // "sni", else "peer".
    std::optional<QString> sni;
    std::optional<QString> obfsType;
    std::optional<QString> obfsPassword;
    std::optional<QString> pinnedPeerCertSha256;
    QStringList alpn;

    // None unless the text is a Hysteria2 link with a host and user information. Query item names are matched
    // without regard to letter case, and an item with an empty value counts as missing.
    static std::optional<HysteriaLink> parse(const QString& link);

    bool operator==(const HysteriaLink&) const = default;
};

// The first Hysteria2 link, as written, whose host is the given one (letter case aside) and, when a port is given,
// whose port is that one (443 for a link that names none).
std::optional<QString> hysteriaLink(const QString& forHost, std::optional<qint64> port, const QStringList& in);

} // namespace tavik
