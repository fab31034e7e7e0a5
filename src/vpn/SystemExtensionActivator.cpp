#include "vpn/SystemExtensionActivator.h"

#include "BuildSettings.h"
#include "base/Localization.h"

#include <QHash>
#include <QLoggingCategory>

#include <optional>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// The system log of the activation.
const QLoggingCategory& extensionLog()
{
    static const QByteArray name = (settings::reverseDomain + u".SystemExtension"_s).toUtf8();
    static const QLoggingCategory category(name.constData());
    return category;
}

// What the system's own codes of a failed request mean, in words a support request can quote.
QString friendlyMessage(const Error& systemError)
{
    static const QHash<qint64, QString> messages {
        {2, u"missing entitlement (com.apple.developer.system-extension.install)"_s},
        {3, u"app is not in /Applications"_s},
        {4, u"extension not found in Contents/Library/SystemExtensions"_s},
        {8, u"code signature invalid (Developer ID / notarization)"_s},
        {9, u"validation failed"_s},
        {10, u"forbidden by system policy (MDM)"_s},
        {11, u"request canceled"_s},
        {12, u"request superseded"_s},
        {13, u"authorization required"_s},
    };
    return messages.value(systemError.code(), systemError.description());
}

} // namespace

Error activationError(SystemExtensionActivationError code, qint64 systemCode, const QString& message)
{
    QString description;
    switch (code) {
    case SystemExtensionActivationError::notInApplicationsFolder:
        description = localized("sysext.error.not_in_applications");
        break;
    case SystemExtensionActivationError::awaitingUserApproval:
        description = localized("sysext.error.needs_approval");
        break;
    case SystemExtensionActivationError::willCompleteAfterReboot:
        description = localized("sysext.error.reboot");
        break;
    case SystemExtensionActivationError::frameworkUnavailable:
        description = localized("sysext.error.framework");
        break;
    case SystemExtensionActivationError::failed:
        description = localized("sysext.error.failed").arg(QString::number(systemCode), message);
        break;
    }
    return Error(systemExtensionErrorDomain, qint64(code), description);
}

// Suspends an ensureActivated caller until the request ends or its stop is asked for, whichever comes first.
class SystemExtensionActivator::WaitForRequest {
public:
    WaitForRequest(SystemExtensionActivator& activator, std::shared_ptr<Waiter> waiter, std::stop_token stop)
        : m_activator(activator)
        , m_waiter(std::move(waiter))
        , m_stop(std::move(stop))
    {
    }

    // A request that ended before the caller came to wait leaves nothing to wait for.
    bool await_ready() const { return m_waiter->finished || m_stop.stop_requested(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_waiter->handle = handle;
        m_onStop.emplace(m_stop, [this] { cancel(); });
    }

    void await_resume()
    {
        m_onStop.reset();
        if (!m_waiter->finished)
            withdraw();
        if (m_waiter->failure)
            std::rethrow_exception(m_waiter->failure);
    }

private:
    void withdraw()
    {
        std::erase(m_activator.m_waiters, m_waiter);
        m_waiter->finished = true;
        m_waiter->failure = std::make_exception_ptr(Cancelled());
    }

    void cancel()
    {
        if (m_waiter->finished)
            return;
        withdraw();
        m_waiter->handle.resume();
    }

    SystemExtensionActivator& m_activator;
    std::shared_ptr<Waiter> m_waiter;
    std::stop_token m_stop;
    std::optional<std::stop_callback<std::function<void()>>> m_onStop;
};

SystemExtensionActivator::SystemExtensionActivator(
    ExtensionActivation& activation, const ApplicationLocation& location, QString extensionIdentifier, QObject* parent)
    : QObject(parent)
    , m_activation(activation)
    , m_location(location)
    , m_extensionIdentifier(std::move(extensionIdentifier))
{
}

SystemExtensionActivator::~SystemExtensionActivator()
{
    resumeWaiters(std::make_exception_ptr(Cancelled()));
}

void SystemExtensionActivator::activate()
{
    if (m_requestOutstanding)
        return;
    if (!m_location.isInApplicationsFolder()) {
        setState({State::Kind::failed,
            activationError(SystemExtensionActivationError::notInApplicationsFolder).description()});
        return;
    }
    submitRequest();
}

Task<> SystemExtensionActivator::ensureActivated(std::stop_token stop)
{
    switch (m_state.kind) {
    case State::Kind::activated:
        co_return;
    case State::Kind::needsReboot:
        throw activationError(SystemExtensionActivationError::willCompleteAfterReboot);
    case State::Kind::awaitingUserApproval:
        // The system would tell of the approval later by itself. The tunnel service cannot, so the caller's
        // request asks once more whether it runs now.
    case State::Kind::idle:
    case State::Kind::activating:
    case State::Kind::failed:
        break;
    }
    if (!m_location.isInApplicationsFolder())
        throw activationError(SystemExtensionActivationError::notInApplicationsFolder);

    auto waiter = std::make_shared<Waiter>();
    // Queued before the request starts, so that a request that ends at once still finds it.
    m_waiters.push_back(waiter);
    if (!m_requestOutstanding)
        submitRequest();
    co_await WaitForRequest(*this, waiter, stop);
}

void SystemExtensionActivator::serviceWentAway()
{
    if (m_state.kind == State::Kind::activated)
        setState({State::Kind::idle, {}});
}

void SystemExtensionActivator::openSystemSettings()
{
    Q_EMIT settingsPageRequested(m_activation.approvalInstructions(), m_activation.approvalCommand());
}

QString SystemExtensionActivator::State::description() const
{
    switch (kind) {
    case Kind::idle:
        return u"idle"_s;
    case Kind::activating:
        return u"activating"_s;
    case Kind::awaitingUserApproval:
        return u"awaitingUserApproval"_s;
    case Kind::activated:
        return u"activated"_s;
    case Kind::needsReboot:
        return u"needsReboot"_s;
    case Kind::failed:
        break;
    }
    return u"failed(\""_s + failure + u"\")"_s;
}

void SystemExtensionActivator::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateDidChange(m_state, m_state.description());
}

void SystemExtensionActivator::submitRequest()
{
    m_requestOutstanding = true;
    // While the user is asked for approval, the request counts as still under way, as the system's would.
    if (m_state.kind != State::Kind::awaitingUserApproval)
        setState({State::Kind::activating, {}});
    qCInfo(extensionLog).noquote() << u"activation request submitted for "_s + m_extensionIdentifier;
    m_requests.spawn(u"VPN service activation"_s, [this](std::stop_token stop) { return runRequest(stop); });
}

Task<> SystemExtensionActivator::runRequest(std::stop_token stop)
{
    ExtensionActivation::Outcome outcome = ExtensionActivation::Outcome::awaitingApproval;
    try {
        outcome = co_await m_activation.activate(stop);
    } catch (const Cancelled&) {
        // Only the activator's own end stops a request; its waiters have been told already.
        m_requestOutstanding = false;
        throw;
    } catch (const Error& error) {
        m_requestOutstanding = false;
        failed(error);
        co_return;
    } catch (const std::exception& other) {
        m_requestOutstanding = false;
        failed(Error(systemExtensionErrorDomain, 0, QString::fromUtf8(other.what())));
        co_return;
    }
    m_requestOutstanding = false;
    // A request the activator's end cut short tells nothing.
    if (stop.stop_requested())
        co_return;
    switch (outcome) {
    case ExtensionActivation::Outcome::activated:
        finishedActivated();
        break;
    case ExtensionActivation::Outcome::awaitingApproval:
        needsUserApproval();
        break;
    }
}

void SystemExtensionActivator::finishedActivated()
{
    qCInfo(extensionLog) << "system extension activated";
    setState({State::Kind::activated, {}});
    resumeWaiters(nullptr);
}

void SystemExtensionActivator::needsUserApproval()
{
    qCInfo(extensionLog) << "user approval required";
    setState({State::Kind::awaitingUserApproval, {}});
    resumeWaiters(std::make_exception_ptr(activationError(SystemExtensionActivationError::awaitingUserApproval)));
}

void SystemExtensionActivator::failed(const Error& systemError)
{
    qCCritical(extensionLog).noquote() << u"activation failed: %1 (%2)"_s.arg(
        systemError.description(), QString::number(systemError.code()));
    const Error error
        = activationError(SystemExtensionActivationError::failed, systemError.code(), friendlyMessage(systemError));
    setState({State::Kind::failed, error.description()});
    resumeWaiters(std::make_exception_ptr(error));
}

void SystemExtensionActivator::resumeWaiters(const std::exception_ptr& failure)
{
    // A resumed caller may wait again, or stop another waiter: it finds the list already empty.
    const std::vector<std::shared_ptr<Waiter>> waiters = std::exchange(m_waiters, {});
    for (const std::shared_ptr<Waiter>& waiter : waiters) {
        if (waiter->finished)
            continue;
        waiter->finished = true;
        waiter->failure = failure;
        if (waiter->handle)
            waiter->handle.resume();
    }
}

} // namespace tavik
