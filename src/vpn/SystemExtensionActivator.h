// Whether the system's VPN service is there to run the application's tunnel. The activator asks for it once at
// start-up and again whenever a connect finds it not active, keeps the outcome as a state, tells every change of
// state, and lets any number of callers wait until the service is active.
#pragma once

#include "base/Error.h"
#include "base/Task.h"
#include "base/TaskScope.h"
#include "platform/ApplicationLocation.h"
#include "platform/ExtensionActivation.h"

#include <QObject>
#include <QString>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <variant>
#include <vector>

namespace tavik {

// The activation error's domain and codes.
inline const QString systemExtensionErrorDomain = QStringLiteral("SystemExtensionActivationError");
enum class SystemExtensionActivationError : qint64 {
    notInApplicationsFolder = 1,
    awaitingUserApproval = 2,
    willCompleteAfterReboot = 3,
    frameworkUnavailable = 4,
    failed = 5,
};
Error activationError(SystemExtensionActivationError code, qint64 systemCode = 0, const QString& message = {});

class SystemExtensionActivator : public QObject {
    Q_OBJECT

public:
    struct State {
        enum class Kind { idle, activating, awaitingUserApproval, activated, needsReboot, failed };
        Kind kind = Kind::idle;
        // For failed: the localised description of the activation error.
        QString failure;
        friend bool operator==(const State&, const State&) = default;
        // The case's name; a failure as failed("the failure").
        QString description() const;
    };

    // The identifier names the service's provider, as the tunnel configuration does, in the system log.
    SystemExtensionActivator(ExtensionActivation& activation, const ApplicationLocation& location,
        QString extensionIdentifier, QObject* parent = nullptr);
    // Callers still waiting end with Cancelled.
    ~SystemExtensionActivator() override;

    const State& state() const { return m_state; }
    // Asks for activation unless a request is outstanding.
    void activate();
    // Returns once the service is active; throws the activation Error otherwise.
    Task<> ensureActivated(std::stop_token stop = {});
    // Shows the user where to let the service run.
    void openSystemSettings();
    // The service went away after it was found active: the next connect asks again, and waits for it.
    void serviceWentAway();

Q_SIGNALS:
    // "TavikSystemExtensionStateDidChange": only real changes are told, with the state's description.
    void stateDidChange(const tavik::SystemExtensionActivator::State& state, const QString& description);
    // The settings page: what the user does so that the service runs, and the command it has the user run (empty
    // when it has none).
    void settingsPageRequested(const QString& instructions, const QString& command);

private:
    // One suspended caller of ensureActivated; it is resumed once, by the end of the request or by its stop.
    struct Waiter {
        std::coroutine_handle<> handle;
        bool finished = false;
        std::exception_ptr failure;
    };
    class WaitForRequest;

    void setState(State state);
    void submitRequest();
    Task<> runRequest(std::stop_token stop);
    void finishedActivated();
    void needsUserApproval();
    void failed(const Error& systemError);
    // Resumes every waiter, in the order they came, normally when failure is null.
    void resumeWaiters(const std::exception_ptr& failure);

    ExtensionActivation& m_activation;
    const ApplicationLocation& m_location;
    QString m_extensionIdentifier;
    State m_state;
    std::vector<std::shared_ptr<Waiter>> m_waiters;
    // A request is under way.
    bool m_requestOutstanding = false;
    TaskScope m_requests;
};

} // namespace tavik
