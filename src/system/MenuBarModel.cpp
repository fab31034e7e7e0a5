/*
 * Derives what the menu-bar item shows from the session's status at the moment of asking, so no
 * copy of the status can go stale. The session's statusChanged restarts or ends the blink and then
 * emits changed(), on which the view reads the getters again. The actions repeat the checks that
 * enable their menu lines, because a click may arrive after the status has moved on.
 */
#include "system/MenuBarModel.h"

#include "base/Localization.h"

namespace tavik {

using namespace Qt::StringLiterals;

MenuBarModel::MenuBarModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    connect(&m_services.manager.state(), &SessionState::statusChanged, this, &MenuBarModel::statusChanged);
    // Run once by hand, so that a session already connecting at this point blinks without waiting
    // for the next change.
    statusChanged();
}

VPNStatus MenuBarModel::status() const
{
    return m_services.manager.state().status();
}

QString MenuBarModel::statusText() const
{
    switch (status()) {
    case VPNStatus::connecting:
        return localized("connection.connecting");
    case VPNStatus::connected:
        return localized("vpn.connected");
    case VPNStatus::disconnecting:
        return localized("connection.disconnecting");
    case VPNStatus::error:
        return localized("connection.error");
    case VPNStatus::disconnected:
        break;
    }
    return localized("home.status.off");
}

QString MenuBarModel::itemStatus() const
{
    return status() == VPNStatus::error ? u"NeedsAttention"_s : u"Active"_s;
}

QString MenuBarModel::pose() const
{
    switch (status()) {
    case VPNStatus::connected:
        return u"TavikRabbitOn"_s;
    case VPNStatus::connecting:
    case VPNStatus::disconnecting:
        // The blink starts on the connecting picture, shows the off picture after 600 ms and
        // returns at 1200 ms.
        return m_blinkDim ? u"TavikRabbitOff"_s : u"TavikRabbitConnecting"_s;
    case VPNStatus::error:
        return u"TavikRabbitError"_s;
    case VPNStatus::disconnected:
        break;
    }
    return u"TavikRabbitOff"_s;
}

design::ColorToken MenuBarModel::tint() const
{
    switch (status()) {
    case VPNStatus::connected:
        return design::ColorToken::positive;
    case VPNStatus::connecting:
    case VPNStatus::disconnecting:
        return design::ColorToken::pending;
    case VPNStatus::error:
        return design::ColorToken::critical;
    case VPNStatus::disconnected:
        break;
    }
    return design::ColorToken::textTertiary;
}

bool MenuBarModel::canConnect() const
{
    // An error counts as a state to connect from, so a failed attempt can be repeated from the
    // menu.
    return isSignedIn() && (status() == VPNStatus::disconnected || status() == VPNStatus::error);
}

bool MenuBarModel::canDisconnect() const
{
    // Connecting is included, so an attempt under way can be broken off. No sign-in is asked for
    // here.
    return status() == VPNStatus::connected || status() == VPNStatus::connecting;
}

bool MenuBarModel::canOpenServerList() const
{
    return isSignedIn();
}

void MenuBarModel::setConnectGate(ConnectGate gate)
{
    m_connectGate = std::move(gate);
    // Signing in or out alters canConnect() and canOpenServerList() without a status change, so
    // the view has to be told here.
    Q_EMIT changed();
}

void MenuBarModel::connectAction()
{
    if (!canConnect())
        return;
    // A missing record reads as an empty text, which is neither active nor trial, and so leads to
    // the profile.
    const QString subscription = m_services.preferences.string(kCachedSubscriptionStatus).value_or(QString());
    if (subscription != u"active"_s && subscription != u"trial"_s) {
        // The profile shows the plans; the window comes forward to show it.
        Q_EMIT m_services.notifications.switchToProfile();
        m_services.showWindow();
        return;
    }
    // The gate cannot be empty here, because canConnect() required it; calling an empty
    // std::function would throw.
    if (m_connectGate())
        m_services.showWindow();
}

void MenuBarModel::disconnectAction()
{
    if (!canDisconnect())
        return;
    // Runs in a scope apart from the blink's, since the status change that a disconnect causes
    // cancels the blink scope.
    m_actions.spawn(u"disconnect from the menu bar"_s, [this](std::stop_token stop) {
        return m_services.manager.disconnect(VPNManager::disconnectButtonInitiator, stop);
    });
}

void MenuBarModel::menuOpenServerList()
{
    // Signed out there is no list to open, and a request left waiting would open one at the next sign-in.
    if (!canOpenServerList())
        return;
    // The request is set before the window comes forward and before the signal, so whoever reacts
    // to either already finds it pending.
    m_services.serverListRequest.pending = true;
    m_services.showWindow();
    Q_EMIT m_services.notifications.showServerList();
}

void MenuBarModel::showWindowAction()
{
    m_services.showWindow();
}

void MenuBarModel::quitAction()
{
    m_services.quit();
}

void MenuBarModel::statusChanged()
{
    // The old blink is cancelled before the picture is reset, so going from connecting straight to
    // disconnecting starts a fresh interval on the connecting picture instead of running two
    // blinks.
    m_blink.cancelAll();
    m_blinkDim = false;
    if (status() == VPNStatus::connecting || status() == VPNStatus::disconnecting)
        m_blink.spawn(u"menu-bar blink"_s, [this](std::stop_token stop) { return blink(stop); });
    Q_EMIT changed();
}

Task<> MenuBarModel::blink(std::stop_token stop)
{
    // A stop makes the sleep return false, which ends the loop without another toggle or signal.
    while (co_await m_services.clock.sleepUnlessStopped(blinkInterval, stop)) {
        m_blinkDim = !m_blinkDim;
        Q_EMIT changed();
    }
}

} // namespace tavik
