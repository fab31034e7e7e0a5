// Fakes of the smaller things the session asks of the system: the network path, the application's activity,
// notifications from the tunnel service, reachability over an interface, the VPN service's activation and the
// application's location.
#pragma once

#include "base/Error.h"
#include "platform/ApplicationActivity.h"
#include "platform/ApplicationLocation.h"
#include "platform/CrossProcessNotifications.h"
#include "platform/ExtensionActivation.h"
#include "platform/PathMonitor.h"
#include "platform/TlsReachability.h"

#include <QHash>
#include <QStringList>

#include <optional>

namespace tavik::test {

class FakePathMonitor : public PathMonitor {
public:
    void start() override { started = true; }
    void update(NetworkPath path) { Q_EMIT pathUpdated(path); }
    bool started = false;
};

class FakeApplicationActivity : public ApplicationActivity {
public:
    bool isActive() const override { return active; }
    void becomeActive()
    {
        active = true;
        Q_EMIT didBecomeActive();
    }
    void resignActive()
    {
        Q_EMIT willResignActive();
        active = false;
    }
    bool active = true;
};

class FakeCrossProcessNotifications : public CrossProcessNotifications {
public:
    void post(const QString& name) { Q_EMIT posted(name); }
};

class FakeTlsReachability : public TlsReachability {
public:
    Task<bool> reachable(
        QString host, quint16 port, InterfaceKind over, Duration timeout, std::stop_token stop) override;

    // Hosts that answer; every other host does not.
    QHash<QString, bool> hosts;
    QStringList asked;
};

class FakeExtensionActivation : public ExtensionActivation {
public:
    Task<Outcome> activate(std::stop_token stop) override;
    QString approvalInstructions() const override { return QStringLiteral("Enable the tunnel service."); }
    QString approvalCommand() const override { return QStringLiteral("enable-tunnel --now"); }

    Outcome outcome = Outcome::activated;
    // Thrown instead of an outcome when set.
    std::optional<Error> error;
    int calls = 0;
};

class FakeApplicationLocation : public ApplicationLocation {
public:
    bool isInApplicationsFolder() const override { return installed; }
    bool installed = true;
};

} // namespace tavik::test
