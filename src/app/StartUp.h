// What the application does as its window comes up, and each time it becomes the active one again: the old files
// go, the server names' translations and the catalogue are fetched, and the screens hear that the profile may have
// changed meanwhile. Signed out, only what needs no session token is asked for: the catalogue waits for the
// sign-in, and nobody is told to reload a profile there is none of.
#pragma once

#include "access/ServerDisplayNames.h"
#include "access/ServersCache.h"
#include "base/Notifications.h"
#include "base/TaskScope.h"
#include "models/KeychainManager.h"
#include "platform/ApplicationActivity.h"
#include "platform/KeyValueStore.h"

#include <QObject>

namespace tavik {

class StartUp : public QObject {
    Q_OBJECT
public:
    struct Services {
        AppGroup& group;
        KeyValueStore& preferences;
        ServerDisplayNames& displayNames;
        ServersCache& catalogue;
        ApplicationActivity& activity;
        Notifications& notifications;
        KeychainManager& keychain;
    };

    explicit StartUp(Services services, QObject* parent = nullptr);

    // Each time a window's content is shown. The fetches it starts run on their own and are not awaited.
    void windowShown();
    // After a sign-in: the catalogue refresh that waited for it, if one did.
    void signedIn();

private:
    void becameActive();
    // Whether a session token is there for the requests that need one; a blank one counts as none, as the API
    // client refuses to send it.
    bool hasSession();
    // Refreshes the catalogue now, or once there is a session.
    void refreshCatalogue();

    Services m_services;
    bool m_catalogueWaits = false;
    TaskScope m_tasks;
};

} // namespace tavik
