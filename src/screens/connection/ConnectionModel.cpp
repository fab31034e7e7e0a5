/*
 * Turns the session state, the subscription status and notifications into what the connection
 * screen shows, and the user's input into calls on the VPN manager. SessionState is shared with
 * the manager: its signals are passed on as changed() or statisticsChanged(), and the getters
 * compute their answers afresh from it and from the flags held here. appeared() and disappeared()
 * bracket the listening and the start-up work, while presses and notifications run in m_tasks,
 * which hiding the screen does not cancel. Alerts are flags ranked by alert(), so their texts and
 * both handlers go through it to agree on which one is meant.
 */
#include "screens/connection/ConnectionModel.h"

#include "access/AccessConfiguration.h"
#include "access/RemoteAppConfigStore.h"
#include "access/ServerDisplayNames.h"
#include "api/APIClient.h"
#include "base/Console.h"
#include "base/Localization.h"
#include "base/Notifications.h"
#include "models/SubscriptionCache.h"
#include "screens/connection/ServerChoice.h"
#include "vpn/VPNManager.h"

#include <QColor>
#include <QGuiApplication>
#include <QQmlEngine>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

const QString failedSwitchLine = u"❌ Ошибка переключения сервера из виджета: "_s;

// Compares with two fixed ids exactly; serverShowsLteBadge() uses it to leave these entries
// without a badge.
bool isAutomaticEntry(const Server& server)
{
    return server.id == u"auto-wifi" || server.id == u"auto-lte";
}

} // namespace

// The cached status is read here so that the badge and the power button have an answer before the
// first profile load ends, or when it fails. Services holds references, so everything in it must
// outlive the model.
ConnectionModel::ConnectionModel(Services services, PresentPlans presentPlans, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_state(services.manager.state())
    , m_presentPlans(std::move(presentPlans))
    , m_subscriptionStatus(services.preferences.string(kCachedSubscriptionStatus))
{
    // The picker lives inside this object; the engine must never take it for its own.
    m_regionPicker.setParent(this);
    // As a member, the picker is destroyed before this object's QObject base and leaves the list
    // of children then, so having this object as its parent does not delete it twice.
    QQmlEngine::setObjectOwnership(&m_regionPicker, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    // The first value has to be set by hand, since directRoutingChanged tells only of later
    // changes.
    m_regionPicker.setSelectedRegion(m_state.directRoutingRegion());
    QObject::connect(&m_regionPicker, &RegionPickerModel::picked, this, &ConnectionModel::pickRegion);

    // The list deduces one type from all its entries, so only signals with the same signature can
    // join it.
    for (auto signal :
        {&SessionState::statusChanged, &SessionState::connectedServerChanged, &SessionState::isSwitchingServerChanged,
            &SessionState::connectionHintChanged, &SessionState::hysteriaUDPBlockedNoticeChanged})
        QObject::connect(&m_state, signal, this, &ConnectionModel::changed);
    // The picker is brought up to date before changed() goes out, so a view that reads again on
    // that signal finds both in step.
    QObject::connect(&m_state, &SessionState::directRoutingChanged, this, [this] {
        m_regionPicker.setSelectedRegion(m_state.directRoutingRegion());
        Q_EMIT changed();
    });
    // The counters have their own signal, so that a tick of the connection time makes the view
    // read the statistics again but not the alerts, the badge or the server card.
    for (auto signal :
        {&SessionState::connectionTimeChanged, &SessionState::bytesChanged, &SessionState::serverTrafficChanged})
        QObject::connect(&m_state, signal, this, &ConnectionModel::statisticsChanged);
    // alertActionText() depends on this setting: when it turns while the subscription alert is
    // open, the action button has to appear or go.
    QObject::connect(&services.remoteConfig, &RemoteAppConfigStore::externalPurchaseLinksEnabledChanged, this,
        &ConnectionModel::changed);

    // The cast gives null when the process runs a plain QCoreApplication without a GUI, and the
    // connection is then left out.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(application, &QGuiApplication::applicationStateChanged, this, &ConnectionModel::changed);
}

ConnectionModel::~ConnectionModel() = default;

// Keeps each connection's handle in m_listening so that stopListening() can undo exactly these and
// leave the constructor's permanent connections alone. Old handles are dropped first: without
// that, a second appeared() would double the handlers, and one "select server" notification would
// start two switches.
void ConnectionModel::listen()
{
    stopListening();
    Notifications& notifications = m_services.notifications;
    m_listening = {
        QObject::connect(&notifications, &Notifications::openServerList, this, [this] { setServerSheetShown(true); }),
        QObject::connect(
            &notifications, &Notifications::dismissServerList, this, [this] { setServerSheetShown(false); }),
        QObject::connect(&notifications, &Notifications::selectServer, this,
            [this](const QString& id) {
                if (id.isEmpty())
                    return;
                // The id is captured by value because the signal's argument is gone by the time
                // the task may run. selectServer() takes it by value too, so the coroutine keeps
                // its own copy across its awaits.
                m_tasks.spawn(
                    u"switch to a server by id"_s, [this, id](std::stop_token stop) { return selectServer(id, stop); });
            }),
        QObject::connect(&notifications, &Notifications::refreshProfile, this,
            [this] {
                // Runs in m_tasks rather than m_appearance, so another appeared() does not cancel
                // a reload that was asked for by notification.
                m_tasks.spawn(
                    u"profile reload"_s, [this](std::stop_token stop) { return loadSubscriptionStatus(stop); });
            }),
        QObject::connect(
            &notifications, &Notifications::subscriptionExpired, this, [this] { handleSubscriptionExpired(); }),
        QObject::connect(&notifications, &Notifications::vpnConnectionFailed, this,
            [this](const QString& cause, const QString&, const QString& detail) {
                // The second argument of the notification is not used here.
                handleConnectionFailed(cause, detail);
            }),
        // The settings page of the tunnel service is asked for just before the failure it explains is told.
        QObject::connect(&m_services.manager.extensionActivator(), &SystemExtensionActivator::settingsPageRequested,
            this,
            [this](const QString& instructions, const QString& command) {
                // Waits here until handleConnectionFailed() takes it; a second request before that
                // replaces the first.
                m_settingsPage = SettingsPage {instructions, command};
            }),
    };
}

void ConnectionModel::stopListening()
{
    // The member is emptied by the exchange before the loop runs, so calling this again, or before
    // any listen(), does nothing.
    for (const QMetaObject::Connection& connection : std::exchange(m_listening, {}))
        QObject::disconnect(connection);
    // A page whose failure was not heard must not be attached to a failure from a later showing.
    m_settingsPage.reset();
}

// ---- Appearance ----

void ConnectionModel::appeared()
{
    // Listening starts before the requests, so a notification that arrives while they run is
    // answered.
    listen();
    // Only one appearance run goes on at a time: the earlier one is asked to stop before its
    // replacement starts.
    m_appearance.cancelAll();
    m_appearance.spawn(u"connection screen appearance"_s, [this](std::stop_token stop) { return appear(stop); });
}

// Ends the listening and the appearance work but not m_tasks, so a connect begun by a press goes
// on after the screen is hidden. The UDP notice is not cleared either: it belongs to the session
// state and shows again with the next appearance if it still stands.
void ConnectionModel::disappeared()
{
    stopListening();
    m_appearance.cancelAll();
    // What the screen showed goes with it; the next showing starts without a list, a picker or an alert.
    const bool showedSomething
        = m_serverSheet || m_regionPickerShown || m_subscriptionAlert || m_explainer || m_failureAlert;
    m_serverSheet = false;
    m_regionPickerShown = false;
    m_subscriptionAlert = false;
    m_explainer = false;
    m_failureAlert = false;
    // The signal goes out once, after all the flags are down, so no reader sees one alert vanish
    // and the next one in rank flash up.
    if (showedSomething)
        Q_EMIT changed();
}

// Runs the three steps strictly one after another. An API error in the profile load or in the
// fetch of the list is logged inside that step, so a failed profile load does not keep the later
// steps from running.
Task<> ConnectionModel::appear(std::stop_token stop)
{
    co_await loadSubscriptionStatus(stop);
    co_await m_services.access.refreshConfig(stop);
    co_await autoSelectServer(stop);
}

Task<> ConnectionModel::loadSubscriptionStatus(std::stop_token stop)
{
    // On an API error the last known status stays as it was: a user cached as "active" who is
    // offline still counts as subscribed.
    try {
        const ProfileResponse profile
            = co_await m_services.api.request<ProfileResponse>(APIClient::get(u"/user/profile"_s), stop);
        const User& user = profile.user;
        m_services.subscriptionCache.save(user.subscriptionStatus, user.subscriptionExpiresAt);
        // A missing status is stored as "none", not left empty, so after a successful load the
        // badge has a value and shows.
        setSubscriptionStatus(
            user.hasNoSubscription() || !user.subscriptionStatus ? u"none"_s : *user.subscriptionStatus);
    } catch (const APIError& error) {
        consoleLine(u"Failed to load subscription status: "_s + error.errorDescription());
    }
}

// Writes the preference even when the status is the same, but signals only a real change. Before
// any status is known the member holds no value, which differs from every text, so the first
// "none" is signalled as well.
void ConnectionModel::setSubscriptionStatus(const QString& status)
{
    m_services.preferences.set(kCachedSubscriptionStatus, status);
    if (m_subscriptionStatus == status)
        return;
    m_subscriptionStatus = status;
    Q_EMIT changed();
}

// A trial counts in full here, unlike in badgePremium(). An unknown status compares unequal to
// both words and gives false.
bool ConnectionModel::hasActiveSubscription() const
{
    return m_subscriptionStatus == u"active" || m_subscriptionStatus == u"trial";
}

// ---- Choosing a server ----

Task<> ConnectionModel::autoSelectServer(std::stop_token stop)
{
    // Acts only when nothing is chosen and the tunnel is down, so a selection made earlier or a
    // connection in any other state is left alone.
    if (m_state.connectedServer() || m_state.status() != VPNStatus::disconnected)
        co_return;
    // Read before the request, so a change of network while the list is on its way does not affect
    // this choice.
    const bool onCellular = m_state.isOnCellular();
    QList<Server> servers;
    try {
        servers = (co_await m_services.api.fetchAvailableServers(stop)).servers;
    } catch (const APIError& error) {
        consoleLine(u"⚠️ Не удалось авто-выбрать сервер: "_s + error.errorDescription());
        co_return;
    }
    // The choice may be empty, in which case no server is set and the card keeps its prompt to
    // select one.
    const std::optional<Server> choice
        = ServerChoice::automaticChoice(ServerChoice::usableServers(servers, m_services.group), onCellular);
    // A selection made while the list was on its way is the user's, and stays.
    if (choice && !m_state.connectedServer())
        m_state.setConnectedServer(choice);
}

// Makes the server with this id the selected one, then either moves the live connection to it or,
// when there is none, refreshes the access configuration. It never connects by itself: from the
// disconnected or error state the user still has to press power.
Task<> ConnectionModel::selectServer(QString id, std::stop_token stop)
{
    QList<Server> servers;
    try {
        servers = (co_await m_services.api.fetchAvailableServers(stop)).servers;
    } catch (const APIError& error) {
        // Nothing has been changed yet, so a move that another wish started keeps its switching mark.
        consoleLine(failedSwitchLine + error.errorDescription());
        co_return;
    }
    std::optional<Server> found;
    // Searches only the usable servers, so an id that is in the fetched list but was filtered out
    // is reported as not found.
    for (const Server& server : ServerChoice::usableServers(servers, m_services.group))
        if (server.id == id) {
            found = server;
            break;
        }
    if (!found) {
        consoleLine(u"⚠️ Сервер "_s + id + u" не найден"_s);
        co_return;
    }
    // Read after the list has arrived, so a connection that started or ended during the request is
    // judged as it stands now.
    const bool wasActive = m_state.status() == VPNStatus::connected || m_state.status() == VPNStatus::connecting;
    // The selection is stored before the move, because moveLiveConnection() is given only a reason
    // and no server.
    m_state.setConnectedServer(found);
    if (wasActive)
        m_services.manager.moveLiveConnection(VPNManager::MoveReason::serverLink);
    else
        co_await m_services.access.refreshConfig(stop);
}

// ---- The power button ----

void ConnectionModel::pressPower()
{
    // Covers a switch under way as well as connecting and disconnecting, as busy() follows pose().
    if (busy())
        return;
    const VPNStatus status = m_state.status();
    // Being connected is enough to pass, so a user whose status is "expired" can still disconnect.
    // Everyone else needs "active" or "trial"; otherwise the press ends in the subscription alert.
    if (status == VPNStatus::connected || hasActiveSubscription()) {
        if (!m_state.connectedServer()) {
            setServerSheetShown(true);
            return;
        }
        if (status == VPNStatus::connecting || status == VPNStatus::disconnecting)
            return;
        // The explainer stands only before connecting. For example, with "trial", a server chosen,
        // status disconnected and no stored mark, the press shows the explainer; once the mark is
        // true, the same press starts the connection.
        if (status == VPNStatus::connected || m_services.preferences.boolean(kPermissionExplained).value_or(false)) {
            startToggle();
        } else {
            m_explainer = true;
            Q_EMIT changed();
        }
        return;
    }
    // Chooses between two sets of texts: "none" or a status not yet known gives the "required"
    // wording, "expired" the renewal wording.
    m_subPromptIsNew = m_subscriptionStatus != u"expired";
    m_subscriptionAlert = true;
    Q_EMIT changed();
}

void ConnectionModel::startToggle()
{
    m_tasks.spawn(u"power button"_s, [this](std::stop_token stop) { return toggleConnection(stop); });
}

// Decides by the status at the time the task runs, not at the press: connected means disconnect,
// anything else, the error state included, means connect.
Task<> ConnectionModel::toggleConnection(std::stop_token stop)
{
    if (m_state.status() == VPNStatus::connected) {
        co_await disconnectQuietly(stop);
        co_return;
    }
    try {
        co_await m_services.manager.connect(Connector::userInitiator, stop);
    } catch (const Error& error) {
        // What went wrong with the connection itself arrives as the failure notification.
        consoleLine(u"Connection error: "_s + error.description());
    } catch (const APIError& error) {
        consoleLine(u"Connection error: "_s + error.errorDescription());
    }
}

// Shared by the power button and the handling of an expired subscription; a failure here is only
// logged and raises no alert.
Task<> ConnectionModel::disconnectQuietly(std::stop_token stop)
{
    try {
        co_await m_services.manager.disconnect(VPNManager::disconnectButtonInitiator, stop);
    } catch (const Error& error) {
        // The tunnel stops on its own terms; the user is told nothing.
        consoleLine(u"⚠️ Disconnect error: "_s + error.description());
    }
}

// ---- Notifications ----

void ConnectionModel::handleConnectionFailed(const QString& cause, const QString& detail)
{
    // A cause text that matches no known value becomes unknown, so it still leads to an alert.
    const ConnectionFailureCause parsed = fromRawValue<ConnectionFailureCause>(cause, ConnectionFailureCause::unknown);
    if (parsed == ConnectionFailureCause::subscriptionExpired || m_subscriptionStatus == u"expired") {
        m_subPromptIsNew = false;
        m_subscriptionAlert = true;
        Q_EMIT changed();
        return;
    }
    m_failureCause = parsed;
    // The notification leaves the detail out as a null text; an empty one is a detail all the same.
    m_failureDetail = detail.isNull() ? std::nullopt : std::optional<QString>(detail);
    // Only the failure of the service's gate comes with its settings page.
    const std::optional<SettingsPage> settingsPage = std::exchange(m_settingsPage, std::nullopt);
    m_failureSettingsPage
        = parsed == ConnectionFailureCause::extensionUnavailable ? settingsPage : std::optional<SettingsPage>();
    m_failureAlert = true;
    Q_EMIT changed();
}

// The status is set before the disconnect starts, so a connection failure reported while the
// tunnel goes down also leads to the subscription alert.
void ConnectionModel::handleSubscriptionExpired()
{
    setSubscriptionStatus(u"expired"_s);
    const VPNStatus status = m_state.status();
    if (status == VPNStatus::connected || status == VPNStatus::connecting)
        m_tasks.spawn(u"disconnect on an expired subscription"_s,
            [this](std::stop_token stop) { return disconnectQuietly(stop); });
    // Needs its own signal below: the one from setSubscriptionStatus() came before this flag was
    // set, and does not come at all if the status was already "expired".
    m_subscriptionAlert = true;
    Q_EMIT changed();
}

// ---- Alerts ----

QString ConnectionModel::alert() const
{
    if (m_subscriptionAlert)
        return u"subscription"_s;
    if (m_explainer)
        return u"explainer"_s;
    if (m_state.hysteriaUDPBlockedNotice())
        return u"udpBlocked"_s;
    if (m_failureAlert)
        return u"failure"_s;
    return {};
}

QString ConnectionModel::alertTitle() const
{
    const QString shown = alert();
    if (shown == u"subscription")
        return localized(m_subPromptIsNew ? "connection.sub_required_title" : "connection.sub_expired_title");
    if (shown == u"explainer")
        return localized("vpn.permission.title");
    if (shown == u"udpBlocked")
        return localized("connection.udp_blocked_title");
    // The title's key is the cause's message key with "_title" added, so a new cause needs a text
    // under both.
    if (shown == u"failure")
        return localized(displayKey(m_failureCause) + u"_title"_s);
    return {};
}

QString ConnectionModel::alertMessage() const
{
    const QString shown = alert();
    if (shown == u"subscription")
        return localized(m_subPromptIsNew ? "connection.sub_required_message" : "connection.sub_expired_message");
    if (shown == u"explainer")
        return localized("vpn.permission.message.mac");
    if (shown == u"udpBlocked")
        return localized("connection.udp_blocked_message");
    if (shown == u"failure")
        return failureMessage();
    return {};
}

// An empty text means no action button, and acceptAlert() relies on the same answer. The
// subscription alert offers one only while purchase links are enabled, the UDP alert only while
// there is a bypass server to switch to.
QString ConnectionModel::alertActionText() const
{
    const QString shown = alert();
    if (shown == u"subscription")
        return m_services.remoteConfig.externalPurchaseLinksEnabled()
            ? localized(m_subPromptIsNew ? "connection.get_sub" : "connection.renew_sub")
            : QString();
    if (shown == u"explainer")
        return localized("vpn.permission.continue");
    if (shown == u"udpBlocked")
        return m_services.access.lteBypassServers().isEmpty() ? QString() : localized("connection.udp_blocked_switch");
    if (shown == u"failure")
        return failureOffersServerList() ? localized("connection.choose_location") : QString();
    return {};
}

QString ConnectionModel::alertCloseText() const
{
    const QString shown = alert();
    if (shown == u"explainer")
        return localized("common.cancel");
    if (shown == u"failure")
        return localized("OK");
    return shown.isEmpty() ? QString() : localized("common.close");
}

// The notification's own detail wins over the cause's general text. With detail "A" and
// instructions "B" the result is "A", an empty line, then "B".
QString ConnectionModel::failureMessage() const
{
    const QString message = m_failureDetail ? *m_failureDetail : localized(displayKey(m_failureCause));
    // What the user does so that the tunnel service runs, below what went wrong.
    return m_failureSettingsPage ? message + u"\n\n"_s + m_failureSettingsPage->instructions : message;
}

// Tied to the alert on top, so the command does not appear under a subscription alert that covers
// the failure.
QString ConnectionModel::alertCommand() const
{
    return alert() == u"failure" && m_failureSettingsPage ? m_failureSettingsPage->command : QString();
}

// For the other causes alertActionText() is empty and the failure alert can only be closed.
bool ConnectionModel::failureOffersServerList() const
{
    using enum ConnectionFailureCause;
    return m_failureCause == noServerConfig || m_failureCause == tunnelStartFailed
        || m_failureCause == serverUnreachable || m_failureCause == udpBlocked;
}

void ConnectionModel::acceptAlert()
{
    // The name is kept because dismissAlert() changes what alert() returns, possibly to the next
    // alert in rank.
    const QString shown = alert();
    // The action's button is there only while the alert offers it.
    if (alertActionText().isEmpty())
        return;
    // The alert goes before its action runs, so an action that opens something, such as the server
    // list, does not find it still on top.
    dismissAlert();
    if (shown == u"subscription") {
        if (m_presentPlans)
            m_tasks.spawn(u"plans after the subscription alert"_s, m_presentPlans);
    } else if (shown == u"explainer") {
        // The mark is stored only on acceptance; cancelling the explainer leaves it unset, and the
        // next press shows it again.
        m_services.preferences.set(kPermissionExplained, true);
        startToggle();
    } else if (shown == u"udpBlocked") {
        m_services.manager.acceptLTESwitchSuggestion();
    } else if (shown == u"failure") {
        setServerSheetShown(true);
    }
}

// Lowers only the flag of the alert on top and lets the next one come up. The UDP notice is
// cleared in the session state, where it lives, rather than in a member here.
void ConnectionModel::dismissAlert()
{
    const QString shown = alert();
    if (shown == u"subscription")
        m_subscriptionAlert = false;
    else if (shown == u"explainer")
        m_explainer = false;
    else if (shown == u"udpBlocked")
        m_state.setHysteriaUDPBlockedNotice(false);
    else if (shown == u"failure")
        m_failureAlert = false;
    else
        return;
    Q_EMIT changed();
}

// ---- Server list and routing ----

void ConnectionModel::openServerSheet()
{
    setServerSheetShown(true);
}

void ConnectionModel::closeServerSheet()
{
    setServerSheetShown(false);
}

void ConnectionModel::setServerSheetShown(bool shown)
{
    if (m_serverSheet == shown)
        return;
    m_serverSheet = shown;
    Q_EMIT changed();
}

// Choosing split again while it is on opens the picker to change the region. With split off and a
// region remembered, that region is switched on at once without asking.
void ConnectionModel::selectSplitMode()
{
    const std::optional<DirectRoutingRegion> region = m_state.directRoutingRegion();
    if (!region || m_state.domainSplitEnabled()) {
        m_regionPickerShown = true;
        Q_EMIT changed();
        return;
    }
    // The switching check comes first, so during a switch the routing setting is not even touched.
    // A false result from the manager means no reconnect.
    if (!m_state.isSwitchingServer() && m_services.manager.enableDirectRouting(*region))
        reconnectAfterRoutingChange();
}

void ConnectionModel::selectFullMode()
{
    if (!m_state.isSwitchingServer() && m_services.manager.disableDirectRouting())
        reconnectAfterRoutingChange();
}

void ConnectionModel::pickRegion(int row)
{
    // A row that maps to no region is ignored and leaves the picker open.
    const std::optional<DirectRoutingRegion> region = RegionPickerModel::regionAt(row);
    if (!region)
        return;
    // Closes even when a switch is under way and the chosen region is therefore not applied.
    closeRegionPicker();
    if (!m_state.isSwitchingServer() && m_services.manager.enableDirectRouting(*region))
        reconnectAfterRoutingChange();
}

void ConnectionModel::closeRegionPicker()
{
    if (!m_regionPickerShown)
        return;
    m_regionPickerShown = false;
    Q_EMIT changed();
}

void ConnectionModel::reconnectAfterRoutingChange()
{
    const VPNStatus status = m_state.status();
    // Otherwise the new routing applies at the next connect.
    if (status == VPNStatus::connected || status == VPNStatus::connecting)
        m_services.manager.moveLiveConnection(VPNManager::MoveReason::routingChanged);
}

// ---- The power button's looks ----

QString ConnectionModel::pose() const
{
    // A switch outranks the status: while moving between servers the pose is "connecting" even if
    // the status says connected, and through busy() the button ignores presses.
    if (m_state.isSwitchingServer())
        return u"connecting"_s;
    switch (m_state.status()) {
    case VPNStatus::disconnected:
        return u"off"_s;
    case VPNStatus::connected:
        return u"on"_s;
    case VPNStatus::error:
        return u"error"_s;
    case VPNStatus::connecting:
    case VPNStatus::disconnecting:
        break;
    }
    return u"connecting"_s;
}

bool ConnectionModel::busy() const
{
    return pose() == u"connecting";
}

bool ConnectionModel::connected() const
{
    return m_state.status() == VPNStatus::connected;
}

bool ConnectionModel::applicationActive() const
{
    // Asks Qt directly instead of keeping a copy; the constructor's connection to
    // applicationStateChanged makes the view read it again.
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

QString ConnectionModel::powerAccessibleName() const
{
    switch (m_state.status()) {
    case VPNStatus::disconnected:
        return localized("home.power.connect");
    case VPNStatus::error:
        return localized("common.retry");
    default:
        return localizedText(m_state.status());
    }
}

QString ConnectionModel::powerAccessibleValue() const
{
    return m_state.isSwitchingServer() ? localized("vpn.connecting") : localizedText(m_state.status());
}

// Only the connected state gives the disconnect hint; all others, the error state included, give
// the connect hint.
QString ConnectionModel::powerAccessibleHint() const
{
    return localized(connected() ? "home.power.hint_disconnect" : "home.power.hint_connect");
}

// Chooses colours by pose and theme and returns them under the keys rabbit, core, light and halo,
// which the caller must use as spelled. A pose other than the three named, "off" among them, gets
// the grey look without a halo.
QVariantMap ConnectionModel::rabbitLook(const QString& pose, bool dark)
{
    struct Look {
        QColor rabbit, core, light;
        double halo;
    };
    // QColor::fromRgb ignores the alpha byte, so a six-digit value such as 0xEFA23A comes out
    // fully opaque.
    const auto rgb = [](QRgb value) { return QColor::fromRgb(value); };
    const auto alpha = [](Qt::GlobalColor color, double opacity) {
        QColor shade(color);
        shade.setAlphaF(float(opacity));
        return shade;
    };
    // Every branch below assigns the whole struct, which matters because halo has no default
    // value.
    Look look;
    if (pose == u"connecting")
        look = dark ? Look {rgb(0xEFA23A), rgb(0xFFE7BF), rgb(0xE8992C), 0.5}
                    : Look {rgb(0xB0700A), rgb(0xD08E22), rgb(0xE09A2A), 0.3};
    else if (pose == u"on")
        look = dark ? Look {rgb(0x1FCB8C), rgb(0xE6FFF4), rgb(0x12C489), 0.55}
                    : Look {rgb(0x0B8A5E), rgb(0x14AE78), rgb(0x19B27C), 0.3};
    else if (pose == u"error")
        look = dark ? Look {rgb(0xE23F5B), rgb(0xFFDCE2), rgb(0xD9344F), 0.45}
                    : Look {rgb(0xA81F3B), rgb(0xCF3D5A), rgb(0xD8435F), 0.28};
    else
        look = dark ? Look {alpha(Qt::white, 0.36), alpha(Qt::white, 0.46), QColor(Qt::white), 0}
                    : Look {alpha(Qt::black, 0.32), alpha(Qt::black, 0.26), QColor(Qt::black), 0};
    return {{u"rabbit"_s, look.rabbit}, {u"core"_s, look.core}, {u"light"_s, look.light}, {u"halo"_s, look.halo}};
}

// ---- Badge ----

QString ConnectionModel::badgeText() const
{
    if (m_subscriptionStatus == u"active")
        return u"Premium"_s;
    if (m_subscriptionStatus == u"trial")
        return u"Trial"_s;
    if (m_subscriptionStatus == u"expired")
        return localized("connection.expired_badge");
    // Covers "none", an unrecognised status and no status at all; in the last case badgeShown()
    // keeps the badge hidden.
    return u"Free"_s;
}

QString ConnectionModel::badgeIcon() const
{
    if (m_subscriptionStatus == u"active")
        return u"star.fill"_s;
    if (m_subscriptionStatus == u"expired")
        return u"exclamationmark.triangle.fill"_s;
    // A trial has text but no icon, like the free state.
    return {};
}

QString ConnectionModel::badgeTone() const
{
    return m_subscriptionStatus == u"expired" ? u"critical"_s : u"neutral"_s;
}

bool ConnectionModel::badgePremium() const
{
    return m_subscriptionStatus == u"active";
}

// ---- Status panel ----

bool ConnectionModel::idle() const
{
    // A switch may pass through the disconnected state, and the panel must not look idle then.
    return m_state.status() == VPNStatus::disconnected && !m_state.isSwitchingServer();
}

bool ConnectionModel::switching() const
{
    return m_state.isSwitchingServer();
}

QString ConnectionModel::statusText() const
{
    // Checked before the status, so the switching text replaces whatever the tunnel reports in the
    // meantime.
    if (m_state.isSwitchingServer())
        return localized("connection.switching");
    switch (m_state.status()) {
    case VPNStatus::connecting:
        // A hint, when there is one, replaces the general connecting text.
        return m_state.connectionHint() ? *m_state.connectionHint() : localized("connection.connecting");
    case VPNStatus::connected: {
        const std::optional<Server> server = m_state.connectedServer();
        if (!server)
            return localized("vpn.connected");
        // Gives the localized word for connected, a middle dot and the server's display name;
        // without a server the word stands alone.
        return localized("vpn.connected") + u" · "_s + m_services.displayNames.displayName(*server);
    }
    case VPNStatus::disconnecting:
        return localized("connection.disconnecting");
    case VPNStatus::error:
        return localized("connection.error");
    case VPNStatus::disconnected:
        break;
    }
    return localized("home.status.off");
}

QString ConnectionModel::statusTone() const
{
    switch (m_state.status()) {
    case VPNStatus::connecting:
    case VPNStatus::disconnecting:
        return u"pending"_s;
    case VPNStatus::connected:
        return u"positive"_s;
    case VPNStatus::error:
        return u"critical"_s;
    case VPNStatus::disconnected:
        break;
    }
    return u"muted"_s;
}

bool ConnectionModel::showsModeSelector() const
{
    const std::optional<Server> server = m_state.connectedServer();
    // With no server chosen the selector stays visible; only a mobile bypass server hides it.
    return !server || !server->isMobileBypass();
}

bool ConnectionModel::splitSelected() const
{
    return m_state.domainSplitEnabled();
}

QString ConnectionModel::splitFlag() const
{
    // The region can be present while split routing is off, so this is no sign that split is on;
    // splitSelected() tells that.
    const std::optional<DirectRoutingRegion>& region = m_state.directRoutingRegion();
    return region ? rawValue(*region) : QString();
}

// ---- Statistics ----

QString ConnectionModel::connectionTimeText() const
{
    return m_services.manager.formattedConnectionTime();
}

QString ConnectionModel::bytesText() const
{
    return m_services.manager.formattedBytes();
}

bool ConnectionModel::serverTrafficShown() const
{
    // A total of zero hides the server's traffic figures.
    return m_state.serverTotalMb() > 0;
}

QString ConnectionModel::uploadText() const
{
    // The manager returns both directions as one pair: upload first, download second.
    return m_services.manager.formattedServerUpDownMb().first;
}

QString ConnectionModel::downloadText() const
{
    return m_services.manager.formattedServerUpDownMb().second;
}

QString ConnectionModel::uploadAccessibleName() const
{
    // The translated text must hold a %1 for the figure; without one, arg() leaves the text as it
    // is. The same goes for the download and total texts.
    return localized("home.stats.upload").arg(uploadText());
}

QString ConnectionModel::downloadAccessibleName() const
{
    return localized("home.stats.download").arg(downloadText());
}

QString ConnectionModel::totalText() const
{
    return localized("connection.total").arg(m_services.manager.formattedServerTotalMb());
}

// ---- Server card ----

std::optional<Server> ConnectionModel::selectedServer() const
{
    // Holds the chosen server even while disconnected, as autoSelectServer() sets it without
    // connecting, so hasServer() does not mean that a tunnel is up.
    return m_state.connectedServer();
}

bool ConnectionModel::hasServer() const
{
    return selectedServer().has_value();
}

QString ConnectionModel::serverId() const
{
    const std::optional<Server> server = selectedServer();
    return server ? server->id : QString();
}

QString ConnectionModel::serverCountryCode() const
{
    const std::optional<Server> server = selectedServer();
    return server ? server->countryCode : QString();
}

QString ConnectionModel::serverName() const
{
    const std::optional<Server> server = selectedServer();
    // Without a server the card's title becomes the prompt to select one, while id, country code
    // and country are empty.
    return server ? m_services.displayNames.displayName(*server) : localized("connection.select_server");
}

QString ConnectionModel::serverCountry() const
{
    const std::optional<Server> server = selectedServer();
    return server ? m_services.displayNames.countryDisplayName(*server) : QString();
}

bool ConnectionModel::serverShowsLteBadge() const
{
    const std::optional<Server> server = selectedServer();
    // An automatic entry gets no badge even when it is a mobile bypass: a server with the id
    // "auto-lte" gives false, any other bypass server true.
    return server && server->isMobileBypass() && !isAutomaticEntry(*server);
}

} // namespace tavik
