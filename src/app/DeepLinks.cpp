/*
 * Turns the text of a link into one signal on the shared Notifications object. open() has
 * partsOf() cut the link into scheme, host and path, then matches these against the few known
 * forms; only the server form goes on to lastPathElement(). Nothing is kept between calls, and a
 * link that matches no form ends without a signal.
 */
#include "app/DeepLinks.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tavik {

namespace {

// The parts of a link that decide what it means, as the link writes them.
struct LinkParts {
    QString scheme;
    QString host;
    QString path;
};

std::optional<LinkParts> partsOf(const QString& link)
{
    // The pattern below is lenient, so the strict parse is what turns away malformed text such as
    // a stray percent sign.
    if (!QUrl(link, QUrl::StrictMode).isValid())
        return std::nullopt;
    static const QRegularExpression generic(uR"(^([A-Za-z][A-Za-z0-9+.\-]*):(?://([^/?#]*))?([^?#]*))"_s);
    const QRegularExpressionMatch match = generic.match(link);
    if (!match.hasMatch())
        return std::nullopt;
    QString authority = match.captured(2);
    // User info and port don't count: "user@site:443" becomes "site". With no @, lastIndexOf gives
    // -1 and mid(0) keeps everything.
    authority = authority.mid(authority.lastIndexOf(u'@') + 1);
    static const QRegularExpression port(uR"(:[0-9]*$)"_s);
    authority.remove(port);
    return LinkParts {match.captured(1).toLower(), authority, match.captured(3)};
}

// The last element of the path, decoded; empty when the path has none.
QString lastPathElement(const QString& path)
{
    // Split before decoding, so an encoded slash stays inside its element: "/a/b%2Fc/" gives
    // "b/c".
    const QStringList elements = path.split(u'/', Qt::SkipEmptyParts);
    return elements.isEmpty() ? QString() : QUrl::fromPercentEncoding(elements.last().toUtf8());
}

} // namespace

DeepLinks::DeepLinks(Notifications& notifications, QString siteHost)
    : m_notifications(notifications)
    , m_siteHost(std::move(siteHost))
{
}

void DeepLinks::open(const QString& link)
{
    const std::optional<LinkParts> parts = partsOf(link);
    if (!parts)
        return;
    const auto& [scheme, host, path] = *parts;
    if (scheme == u"https"_s) {
        // The empty test keeps a link without a host from matching an empty m_siteHost.
        if (!host.isEmpty() && host == m_siteHost && path == u"/open"_s)
            Q_EMIT m_notifications.refreshProfile();
    } else if (scheme == u"tavikvpnapp"_s) {
        if (host == u"telegram-linked"_s)
            Q_EMIT m_notifications.refreshProfile();
        else if (host == u"servers"_s)
            Q_EMIT m_notifications.openServerList();
        else if (host == u"connect"_s)
            Q_EMIT m_notifications.connectVPN();
        else if (host == u"server"_s) {
            const QString serverId = lastPathElement(path);
            if (!serverId.isEmpty())
                Q_EMIT m_notifications.selectServer(serverId);
        }
    } else if (scheme == u"vpn"_s && host == u"servers"_s) {
        Q_EMIT m_notifications.openServerList();
    }
}

} // namespace tavik
