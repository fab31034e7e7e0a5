/*
 * Finds the route for a request by trying the table in the order of adding; the first whose
 * pattern and method both fit wins.
 */
#include "sandbox/service/Router.h"

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype maxSegment = 128;

std::optional<QStringList> matchPattern(const QString& pattern, const QString& path)
{
    // The leading slash yields an empty first part on both sides. A trailing slash adds a part, so
    // "/a/" does not fit "/a".
    const QStringList want = pattern.split(u'/');
    const QStringList have = path.split(u'/');
    if (want.size() != have.size())
        return std::nullopt;
    QStringList params;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i] == u"{}"_s) {
            if (have[i].isEmpty() || have[i].size() > maxSegment)
                return std::nullopt;
            params.append(have[i]);
        } else if (want[i] != have[i]) {
            return std::nullopt;
        }
    }
    return params;
}
} // namespace

bool pathMatches(const QString& pattern, const QString& path)
{
    return matchPattern(pattern, path).has_value();
}

void Router::add(Route route)
{
    m_routes.push_back(std::move(route));
}

std::optional<Router::Match> Router::match(QByteArrayView method, const QString& path, bool* pathKnown) const
{
    if (pathKnown)
        *pathKnown = false;
    for (const Route& route : m_routes) {
        auto params = matchPattern(route.pattern, path);
        if (!params)
            continue;
        // Set before the method is compared, so a caller can tell a wrong method from an unknown
        // path.
        if (pathKnown)
            *pathKnown = true;
        // The match points into m_routes, so a later add may leave it dangling.
        if (route.method == method)
            return Match {&route, *params};
    }
    return std::nullopt;
}

} // namespace tavik::sandbox
