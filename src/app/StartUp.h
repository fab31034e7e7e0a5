// What the application does as its window comes up, and each time it becomes the active one again: the old files
// go, the server names' translations and the catalogue are fetched, and the screens hear that the profile may have
// changed meanwhile.
#pragma once

#include "access/ServerDisplayNames.h"
#include "access/ServersCache.h"
#include "base/Notifications.h"
#include "base/TaskScope.h"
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
    };

    explicit StartUp(Services services, QObject* parent = nullptr);

    // Each time a window's content is shown. The fetches it starts run on their own and are not awaited.
    void windowShown();

private:
    void becameActive();

    Services m_services;
    TaskScope m_tasks;
};

} // namespace tavik
