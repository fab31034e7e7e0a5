// The links that the application is asked to open, read as requests to its screens: each link that means something
// posts one in-process notification, and anything else, a malformed link above all, does nothing.
#pragma once

#include "base/Notifications.h"

#include <QString>

namespace tavik {

class DeepLinks {
public:
    // siteHost: the host of the service's web site, whose "/open" page sends the user back here.
    DeepLinks(Notifications& notifications, QString siteHost);

    // Posts at most one notification; the scheme counts in any case, the host and the path only exactly as written,
    // which is why this takes the link's text: a parsed link has lost the case of its host.
    void open(const QString& link);

private:
    Notifications& m_notifications;
    QString m_siteHost;
};

} // namespace tavik
