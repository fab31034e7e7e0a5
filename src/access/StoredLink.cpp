/*
 * Picks the connection links that belong to a server and keeps the one in use in the preferences.
 * subscriptionLinks sorts a subscription's links into a primary and an XHTTP one;
 * storeConnectionString saves one link with the id of its server, and savedConnectionString and
 * hasStoredLinkFor read that record back. The remaining checks judge a link by its text alone,
 * without any request. Text taken from links and servers is lower-cased before hosts and remarks
 * are compared.
 */
#include "access/StoredLink.h"

#include "models/HysteriaLink.h"
#include "models/LinkComponents.h"
#include "platform/KeyValueStore.h"

#include <QCache>
#include <QMutex>
#include <QRegularExpression>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> automaticKind(const QString& link)
{
    if (link == kAutoLinkScheme + u"wifi"_s)
        return u"wifi"_s;
    if (link == kAutoLinkScheme + u"lte"_s)
        return u"lte"_s;
    return std::nullopt;
}

bool isXhttpFamily(const QString& link)
{
    return link.contains(u"type=xhttp"_s) || link.contains(u"type=splithttp"_s);
}

// Case-sensitive on purpose: panels write these parameters in lower case, and only those forms carry the modes.
bool hasModeExtras(const QString& link)
{
    return link.contains(u"extra="_s) || link.contains(u"mode=packet-up"_s) || link.contains(u"mode=stream-one"_s);
}

// The text between the first "@" and the first ":" after it.
QString hostBetweenAtAndColon(const QString& link)
{
    const qsizetype at = link.indexOf(u'@');
    if (at < 0)
        return {};
    const qsizetype colon = link.indexOf(u':', at + 1);
    if (colon < 0)
        return {};
    return link.mid(at + 1, colon - at - 1).toLower();
}

QString remarkOf(const QString& link)
{
    const qsizetype hash = link.indexOf(u'#');
    if (hash < 0)
        return {};
    // When percentDecoded yields nothing the remark counts as empty, and subscriptionLinks then
    // leaves the match by name out and goes by the host alone.
    return percentDecoded(QStringView(link).mid(hash + 1)).value_or(QString()).toLower();
}

bool isSameOrSubdomain(const QString& linkHost, const QString& serverHost)
{
    // Two empty hosts would compare as equal, and a link without a readable host would be given to
    // a server without an address.
    if (linkHost.isEmpty() || serverHost.isEmpty())
        return false;
    return linkHost == serverHost || linkHost.startsWith(serverHost + u'.') || serverHost.startsWith(linkHost + u'.');
}

// A server's names in lower case, prepared once per call of subscriptionLinks, because remarkOf
// lower-cases the remark and the search in it is case-sensitive.
struct ServerWords {
    QString normalizedName;
    QString name;
    QString country;
    QString city;
    QString countryCode;
};

bool remarkNames(const QString& remark, const ServerWords& words)
{
    // Empty words are skipped because every text contains the empty one, so a server without a
    // city would claim every remark.
    for (const QString* word : {&words.normalizedName, &words.name, &words.country, &words.city})
        if (!word->isEmpty() && remark.contains(*word))
            return true;
    // Unlike the names, the code has to stand as a word of its own, since "lv" also occurs in
    // "silver". An empty code would leave a pattern of bare word edges, which nearly any remark
    // satisfies.
    if (words.countryCode.isEmpty())
        return false;
    // The code is the service's text; escaped, it can only ever be matched as itself.
    // Word edges as Unicode has them: a letter of any script next to the code joins it into one word.
    const QRegularExpression wholeWord(u"\\b"_s + QRegularExpression::escape(words.countryCode) + u"\\b"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    return wholeWord.match(remark).hasMatch();
}

} // namespace

std::optional<SubscriptionAutoEntry::Kind> automaticLinkKind(const QString& link)
{
    using SubscriptionAutoEntry::Kind;
    for (const Kind kind : {Kind::wifi, Kind::lte})
        if (link == kAutoLinkScheme + rawValue(kind))
            return kind;
    return std::nullopt;
}

// One link is kept, the primary or, when that is empty, the XHTTP alternative, both under the same
// key. The server id is removed when none is given or the link is empty, so the id of an earlier
// link cannot be taken for this one's. Without a keyId the stored key id stays as it was.
void storeConnectionString(KeyValueStore& preferences, const QString& link,
    const std::optional<QString>& xhttpAlternative, std::optional<qint64> keyId, const std::optional<QString>& serverId)
{
    const QString value = !link.isEmpty() ? link : xhttpAlternative.value_or(QString());
    preferences.set(StoredLink::kConnectionString, value);
    if (serverId && !value.isEmpty())
        preferences.set(StoredLink::kConnectionStringServerId, *serverId);
    else
        preferences.remove(StoredLink::kConnectionStringServerId);
    // savedConnectionString falls back to this key when the main one is empty, so an old value
    // left here would return after an empty link was stored.
    preferences.remove(StoredLink::kConnectionStringXhttp);
    if (keyId)
        preferences.set(StoredLink::kCurrentKeyId, *keyId);
}

std::optional<QString> savedConnectionString(const KeyValueStore& preferences)
{
    if (auto link = preferences.string(StoredLink::kConnectionString); link && !link->isEmpty())
        return link;
    return preferences.string(StoredLink::kConnectionStringXhttp);
}

bool hasStoredLinkFor(const KeyValueStore& preferences, const QString& serverId)
{
    // Both halves are needed: a link stored without its server's id, or an id whose link is empty,
    // counts as nothing stored.
    return preferences.string(StoredLink::kConnectionStringServerId) == serverId
        && !savedConnectionString(preferences).value_or(QString()).isEmpty();
}

// With no server given, every link matches. An automatic server takes only the automatic link of
// its own kind, and any other server refuses both of those. Beyond that only the protocol is
// compared, so a link of a different server with the same protocol passes; hasStoredLinkFor is the
// check by id.
bool linkMatchesServer(const QString& link, const std::optional<Server>& server)
{
    if (!server)
        return true;
    const std::optional<QString> kind = automaticKind(link);
    if (server->id == kAutoWifiServerId)
        return kind == u"wifi"_s;
    if (server->id == kAutoLteServerId)
        return kind == u"lte"_s;
    return !kind && protocolForLink(link) == server->serverProtocol();
}

bool isTCPRealityVisionLink(const QString& link)
{
    const QString lower = link.toLower();
    if (!lower.startsWith(u"vless://"_s) || !lower.contains(u"security=reality"_s)
        || !lower.contains(u"flow=xtls-rprx-vision"_s))
        return false;
    // Only these transports are ruled out, so a link with type=tcp passes, and so does one that
    // gives no type.
    for (const auto transport : {u"type=xhttp", u"type=splithttp", u"type=grpc", u"type=ws"})
        if (lower.contains(transport))
            return false;
    return true;
}

bool isLinkUsable(const QString& link, bool restricted)
{
    if (link.isEmpty())
        return false;
    // Off restricted networks any non-empty link will do; on them it needs the mode parameters or
    // the TCP form.
    if (!restricted)
        return true;
    return hasModeExtras(link) || isTCPRealityVisionLink(link);
}

QString normalizedCityName(const QString& name)
{
    // Room for every city of a large catalogue, so that redrawing the list does not run the patterns again.
    static QMutex lock;
    static QCache<QString, QString> memo(16384);
    {
        // QCache owns its objects and may delete them at a later insert, so the text is copied
        // while the lock is held. The patterns run without the lock; two threads may then work out
        // the same name, and the second insert replaces an equal value.
        const QMutexLocker locker(&lock);
        if (const QString* known = memo.object(name))
            return *known;
    }
    static const QRegularExpression counter(u"-\\d+$"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression nodeSuffix(
        u"[-_]node$"_s, QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString result = name;
    // The counter goes before the node suffix, and each at most once: "Riga-node-2" becomes
    // "Riga-node" and then "Riga", whereas "Riga-2-node" ends as "Riga-2".
    result.remove(counter);
    result.remove(nodeSuffix);
    // Spaces and tabs go; a line break stays.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = result.size();
    while (start < end && blank(result.at(start)))
        ++start;
    while (end > start && blank(result.at(end - 1)))
        --end;
    result = result.mid(start, end - start);
    const QMutexLocker locker(&lock);
    memo.insert(name, new QString(result));
    return result;
}

SubscriptionLinkPair subscriptionLinks(const Server& forServer, const QStringList& in)
{
    // Hysteria and gRPC servers get a single link, found by address and port, and have no XHTTP
    // alternative; only the other servers go through the matching by host and remark below.
    if (forServer.transport.value_or(QString()).toLower() == u"hysteria"_s)
        return {hysteriaLink(forServer.ipAddress, forServer.port, in), std::nullopt};
    if (forServer.serverProtocol() == ServerProtocol::grpc)
        return {grpcLink(forServer.ipAddress, forServer.port, in), std::nullopt};

    const QString serverHost = forServer.ipAddress.toLower();
    const ServerWords words {
        .normalizedName = normalizedCityName(forServer.name).toLower(),
        .name = forServer.name.toLower(),
        .country = forServer.country.toLower(),
        .city = forServer.city.value_or(QString()).toLower(),
        .countryCode = forServer.countryCode.toLower(),
    };
    const bool bypass = forServer.isMobileBypass();

    SubscriptionLinkPair found;
    for (const QString& link : in) {
        // These links belong to the two cases above. One on the same host is not of the XHTTP
        // family and could otherwise be taken as the primary.
        if (link.contains(u"type=grpc"_s) || link.contains(u"serviceName="_s) || isHysteria2Link(link))
            continue;
        const QString linkHost = hostBetweenAtAndColon(link);
        const QString remark = remarkOf(link);
        // The LTE mark restricts the match by name only: a link with the remark "Riga LTE" is not
        // given by name to an ordinary Riga server, but an equal host still brings it in.
        const bool lteLink = remark.contains(u"lte"_s) || link.contains(u"mode=packet-up"_s);
        const bool belongs = isSameOrSubdomain(linkHost, serverHost)
            || (lteLink == bypass && !remark.isEmpty() && remarkNames(remark, words));
        if (!belongs)
            continue;

        if (isXhttpFamily(link)) {
            // A bypass server keeps its first XHTTP link unless a later one adds the modes that restricted
            // networks need; any other server takes the last one.
            if (!found.xhttp || !bypass || (hasModeExtras(link) && !hasModeExtras(*found.xhttp)))
                found.xhttp = link;
        } else if (!found.primary && (!bypass || (lteLink && isTCPRealityVisionLink(link)))) {
            // The first fitting link stays the primary. A bypass server accepts only an LTE link
            // in the TCP Reality Vision form, so its primary may remain empty.
            found.primary = link;
        }
        // Later XHTTP links are weighed only while the primary is missing. For an ordinary server
        // the order X1, X2, primary yields X2, but X1, primary, X2 yields X1.
        if (found.primary && found.xhttp)
            break;
    }
    return found;
}

} // namespace tavik
