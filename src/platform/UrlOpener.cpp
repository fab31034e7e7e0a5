#include "platform/UrlOpener.h"

#include "base/Console.h"

#include <algorithm>

namespace tavik {

using namespace Qt::StringLiterals;

bool mayLeaveApplication(const QUrl& url)
{
    if (!url.isValid() || url.isRelative())
        return false;
    // QUrl keeps the scheme in lower case already, so "HTTPS:" is "https:" here.
    const QString scheme = url.scheme();
    if (scheme == u"https" || scheme == u"http")
        return !url.host().isEmpty();
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    if (scheme == u"tg")
        return true;
    return std::ranges::find(ownUrlSchemes, QStringView(scheme)) != ownUrlSchemes.end();
}

std::optional<Error> UrlOpener::open(const QUrl& url)
{
    if (!mayLeaveApplication(url)) {
        // The scheme alone is named: the rest of a link may be personal.
        const QString kind = url.isValid() && !url.isRelative() ? u"\"%1:\""_s.arg(url.scheme()) : u"malformed"_s;
        Error refusal(errorDomain.toString(), refused, u"Not opening a %1 link outside the application"_s.arg(kind));
        consoleLine(u"⚠️ "_s + refusal.description());
        return refusal;
    }
    if (!launch(url)) {
        Error failure(errorDomain.toString(), failed, u"The desktop could not open a \"%1:\" link"_s.arg(url.scheme()));
        consoleLine(u"⚠️ "_s + failure.description());
        return failure;
    }
    return std::nullopt;
}

} // namespace tavik
