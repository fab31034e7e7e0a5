/*
 * Takes Hysteria2 share links apart and finds the link that belongs to a server's address. parse
 * gives up early on a wrong scheme, a missing host or empty credentials, then reads the query
 * items into a map from which the optional fields are filled. hysteriaLink parses each link in
 * turn until one matches, so links that do not parse are passed over.
 */
#include "models/HysteriaLink.h"

#include "models/LinkComponents.h"
#include "models/ServerProtocol.h"

#include <QHash>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

QString decodedOrEmpty(const std::optional<QString>& encoded)
{
    // A broken percent encoding ends up the same as a missing user: empty.
    return encoded ? percentDecoded(*encoded).value_or(QString()) : QString();
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimmedOfSpacesAndTabs(QStringView piece)
{
    while (!piece.isEmpty() && isSpaceOrTab(piece.front()))
        piece = piece.sliced(1);
    while (!piece.isEmpty() && isSpaceOrTab(piece.back()))
        piece.chop(1);
    return piece.toString();
}

} // namespace

std::optional<HysteriaLink> HysteriaLink::parse(const QString& link)
{
    if (!isHysteria2Link(link))
        return std::nullopt;
    const auto components = LinkComponents::parse(link);
    if (!components || !components->host || components->host->isEmpty())
        return std::nullopt;

    HysteriaLink parsed;
    parsed.host = *components->host;
    parsed.auth = decodedOrEmpty(components->percentEncodedUser);
    if (components->percentEncodedPassword) {
        // "user" and "pass" give "user:pass". A password that does not decode is left out together
        // with its colon.
        if (auto password = percentDecoded(*components->percentEncodedPassword))
            parsed.auth += u':' + *password;
    }
    if (parsed.auth.isEmpty())
        return std::nullopt;

    QHash<QString, QString> items;
    // Names are stored in lower case, so the lookups below must use lower case too. Of several
    // items with the same name the last non-empty one wins, since insert replaces the value.
    for (const LinkQueryItem& item : components->queryItems.value_or(QList<LinkQueryItem>()))
        if (item.value && !item.value->isEmpty())
            items.insert(item.name.toLower(), *item.value);
    const auto item = [&](const QString& name) -> std::optional<QString> {
        const auto found = items.constFind(name);
        return found == items.constEnd() ? std::nullopt : std::optional(*found);
    };

    parsed.port = components->port.value_or(443);
    parsed.sni = item(u"sni"_s);
    if (!parsed.sni)
        parsed.sni = item(u"peer"_s);
    parsed.obfsType = item(u"obfs"_s);
    parsed.obfsPassword = item(u"obfs-password"_s);
    parsed.pinnedPeerCertSha256 = item(u"pinsha256"_s);
    // "h3, ,h2" gives "h3" and "h2": the middle piece is only a blank and is dropped after
    // trimming. The pieces are views into text shared with items, which must not change during the
    // loop.
    for (QStringView piece : QStringView(items.value(u"alpn"_s)).split(u',', Qt::SkipEmptyParts)) {
        QString trimmed = trimmedOfSpacesAndTabs(piece);
        if (!trimmed.isEmpty())
            parsed.alpn.append(trimmed);
    }
    return parsed;
}

std::optional<QString> hysteriaLink(const QString& forHost, std::optional<qint64> port, const QStringList& in)
{
    const QString host = forHost.toLower();
    for (const QString& link : in) {
        const auto parsed = HysteriaLink::parse(link);
        if (parsed && parsed->host.toLower() == host && (!port || parsed->port == *port))
            return link;
    }
    return std::nullopt;
}

} // namespace tavik
