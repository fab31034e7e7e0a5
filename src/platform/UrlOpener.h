// Opening something outside the application. A link goes to the application that the desktop picks for it, and
// only a link of a kind that a user expects to leave for: a web page, an e-mail address, Telegram, or one of the
// product's own links. Anything else, a local file above all, is refused whoever asks, since links come from
// notifications and the service as well as from the application itself. A local file is only ever previewed, and
// only one that the application wrote itself.
#pragma once

#include "base/Error.h"

#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace tavik {

// The schemes of the product's own links.
inline constexpr std::array<QStringView, 2> ownUrlSchemes = {u"tavikvpnapp", u"vpn"};

// The links that may leave the application: http and https with a host, mailto with an address, tg, and the
// product's own schemes. Relative and malformed links never do.
bool mayLeaveApplication(const QUrl& url);

class UrlOpener {
public:
    static constexpr QStringView errorDomain = u"TavikUrlOpener";
    enum Code : qint64 {
        // The link or the file is not one that may be opened outside the application.
        refused = 1,
        // The desktop could not open it.
        failed = 2,
    };

    virtual ~UrlOpener() = default;

    // None once the desktop took the link; the error otherwise, which is also told on the console.
    std::optional<Error> open(const QUrl& url);

    // Shows a file that the application itself wrote, in a viewer or the desktop's opener. A file anywhere else is
    // refused. None once shown; the error otherwise.
    virtual std::optional<Error> preview(const QString& path) = 0;

protected:
    // Hands a link that may leave over to the desktop; false when the desktop would not take it.
    virtual bool launch(const QUrl& url) = 0;
};

} // namespace tavik
