// The table of endpoints: a method and a path pattern, who may call it, and the handler. A pattern's "{}" segment
// matches one segment of the path, which reaches the handler as data and nowhere else.
#pragma once

#include "sandbox/service/Exchange.h"
#include "sandbox/service/Replies.h"

#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <vector>

namespace tavik::sandbox {

struct Account;

enum class Access {
    // Anyone.
    open,
    // A valid bearer token; 401 without one.
    account,
    // A valid bearer token and a subscription that has not run out; 403 SUBSCRIPTION_EXPIRED otherwise.
    subscriber,
};

struct Call {
    const Request& request;
    // The endpoint path, without the API prefix and the query.
    QString path;
    QStringList params;
    QUrlQuery query;
    Body body;
    Account* account = nullptr;
    // The language the request asks for, in which the reply's messages are written.
    Language language = Language::russian;

    QString say(const Wording& wording) const { return wording.in(language); }
};

using Handler = std::function<Reply(Call&)>;

struct Route {
    QByteArray method;
    QString pattern;
    Access access = Access::open;
    Handler handler;
    // The largest body this endpoint takes; a larger one is answered 413.
    qsizetype maxBody = qsizetype(64) * 1024;
};

// Whether the path fits the pattern, segment by segment.
bool pathMatches(const QString& pattern, const QString& path);

class Router {
public:
    void add(Route route);

    struct Match {
        const Route* route = nullptr;
        QStringList params;
    };
    // The route for the method and path; none when nothing matches. pathKnown tells whether another method would.
    std::optional<Match> match(QByteArrayView method, const QString& path, bool* pathKnown = nullptr) const;

private:
    std::vector<Route> m_routes;
};

} // namespace tavik::sandbox
