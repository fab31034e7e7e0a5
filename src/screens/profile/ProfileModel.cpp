/*
 * Shows the account from the cache first, then replaces it with what the service returns. A reload
 * runs as one task in m_loads: profile, avatar, passkeys, statistics, in that order, each result
 * stored in a member and announced by a signal. Texts and fractions are computed from those
 * members on each read, so a changed member needs its signal or the screen stays stale. The
 * sign-out runs in m_tasks, apart from the loads it cancels. Protocol and always-on values are not
 * copied here but read from and written to the VPN session's state.
 */
#include "screens/profile/ProfileModel.h"

#include "access/RemoteAppConfigStore.h"
#include "api/APIClient.h"
#include "api/APIError.h"
#include "base/Clock.h"
#include "base/Console.h"
#include "base/Localization.h"
#include "base/Notifications.h"
#include "models/ProtocolPreference.h"
#include "platform/DeviceFacts.h"
#include "platform/KeyValueStore.h"
#include "screens/profile/PurchaseFlowStore.h"
#include "screens/profile/SheetOutcome.h"
#include "vpn/SessionMeter.h"
#include "vpn/VPNManager.h"

#include <QQmlEngine>
#include <QVariantMap>

#include <algorithm>
#include <limits>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// The formatter takes an int, so the 64-bit count is clamped before the cast: -5 becomes 0 and
// 3000000000 becomes 2147483647 instead of wrapping to a negative number.
QString megabytes(qint64 value)
{
    return SessionMeter::formattedMegabytes(int(std::clamp<qint64>(value, 0, std::numeric_limits<int>::max())));
}

// The switch has no default: a new enumerator would be titled XHTTP until it gets a case of its
// own.
QString protocolTitle(ProtocolPreference preference)
{
    switch (preference) {
    case ProtocolPreference::automatic:
        return localized("profile.protocol_auto");
    case ProtocolPreference::hysteria2:
        return u"Hysteria2"_s;
    case ProtocolPreference::grpc:
        return u"gRPC"_s;
    case ProtocolPreference::xhttp:
        break;
    }
    return u"XHTTP"_s;
}

QString protocolDetail(ProtocolPreference preference)
{
    switch (preference) {
    case ProtocolPreference::automatic:
        return localized("profile.protocol_auto_detail");
    case ProtocolPreference::hysteria2:
        return localized("profile.protocol_hysteria2_detail");
    case ProtocolPreference::grpc:
        return localized("profile.protocol_grpc_detail");
    case ProtocolPreference::xhttp:
        break;
    }
    // XHTTP has no detail line, so its row carries an empty string.
    return {};
}

} // namespace

// The cache is declared before the user, avatar and passkeys, so it exists when they are read from
// it. The address and sign-in sheets call back into reload, which brings their changes to this
// screen; the deletion reports through the same signedOut signal as an ordinary sign-out.
ProfileModel::ProfileModel(Services services, Settings settings, SignInMethodsModel::Identity identity, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_cache(services.preferences)
    , m_user(m_cache.user())
    , m_avatar(m_cache.avatar())
    , m_passkeys(m_cache.passkeys())
    , m_emailSheet(services.api, std::move(settings.relayEmailDomain), [this] { reload(); })
    , m_signInMethods({services.api, services.urls, services.preferences, services.device, services.clock},
          std::move(identity), [this] { reload(); })
    , m_deleteAccount(services.api, services.clock, [this] { Q_EMIT signedOut(); })
{
    // The sheets are members, not heap objects, so the QML engine must never delete them. Members
    // are destroyed before the QObject base, so each sheet leaves its parent's child list before
    // the parent would delete its children.
    for (QObject* sheet : std::initializer_list<QObject*> {&m_emailSheet, &m_signInMethods, &m_deleteAccount}) {
        sheet->setParent(this);
        QQmlEngine::setObjectOwnership(sheet, QQmlEngine::CppOwnership);
    }
    QQmlEngine::setObjectOwnership(m_signInMethods.passwordSheet(), QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);

    // However the session ended, nothing of the account stays on screen.
    QObject::connect(&services.notifications, &Notifications::userLoggedOut, this, [this] {
        // Loads are cancelled before the fields are emptied, so that a reply still on its way does
        // not put the old account back.
        m_loads.cancelAll();
        m_emailSheet.close();
        m_signInMethods.close();
        m_deleteAccount.close();
        setUser(std::nullopt);
        m_avatar.reset();
        m_passkeys.clear();
        m_stats.reset();
        Q_EMIT avatarChanged();
        Q_EMIT statsChanged();
    });
    // The signal is forwarded without its argument; canPurchase reads the flag afresh.
    QObject::connect(&services.remoteConfig, &RemoteAppConfigStore::externalPurchaseLinksEnabledChanged, this,
        &ProfileModel::purchaseChanged);
    SessionState& state = services.manager.state();
    // The protocol list depends on both the chosen protocol and the availability of gRPC, so
    // either change has it read again.
    QObject::connect(&state, &SessionState::protocolPreferenceChanged, this, &ProfileModel::protocolChanged);
    QObject::connect(&state, &SessionState::grpcAvailableChanged, this, &ProfileModel::protocolChanged);
    QObject::connect(&state, &SessionState::alwaysOnModeChanged, this, &ProfileModel::alwaysOnChanged);
}

ProfileModel::~ProfileModel() = default;

// ---- The account ----

QString ProfileModel::displayName() const
{
    if (!m_user)
        return {};
    // A name of spaces only counts as none. The order is name, address, Telegram name with "@",
    // then a general word for an account with none of them.
    if (m_user->name && !m_user->name->trimmed().isEmpty())
        return m_user->name->trimmed();
    if (!m_user->email.isEmpty())
        return m_user->email;
    if (m_user->telegramUsername && !m_user->telegramUsername->isEmpty())
        return u'@' + *m_user->telegramUsername;
    return localized("profile.account");
}

QString ProfileModel::email() const
{
    return m_user ? m_user->email : QString();
}

QString ProfileModel::initials() const
{
    const QString name = displayName();
    // Leading signs are skipped, so a display name of "@anna" gives "A". With no letter or digit
    // at all, or with no user, the result is "?".
    const auto first = std::find_if(name.cbegin(), name.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    return first == name.cend() ? u"?"_s : QString(*first).toUpper();
}

QString ProfileModel::avatarSource() const
{
    if (!m_avatar || m_avatar->isEmpty())
        return {};
    // The bytes are inlined in the address itself, so an image element can show them without a
    // file or an image provider.
    return u"data:image/png;base64,"_s + QString::fromLatin1(m_avatar->toBase64());
}

void ProfileModel::setUser(std::optional<User> user)
{
    m_user = std::move(user);
    Q_EMIT userChanged();
}

// ---- The subscription ----

QString ProfileModel::subscriptionTitle() const
{
    if (!m_user)
        return {};
    if (m_user->hasNoSubscription())
        return localized(m_user->subscriptionStatus == u"expired" ? "profile.sub_expired" : "profile.sub_none");
    // The end date overrules the status: an account still marked "trial" or "active" reads as
    // expired from the very moment of its end. The tone and the detail compare with the same "<=",
    // so the three agree at that moment.
    if (m_user->subscriptionExpiresAt && *m_user->subscriptionExpiresAt <= m_services.clock.now())
        return localized("profile.sub_expired");
    return localized(m_user->subscriptionStatus == u"trial" ? "profile.sub_trial" : "profile.sub_active");
}

QString ProfileModel::subscriptionDetail() const
{
    if (!m_user)
        return {};
    if (!m_user->subscriptionExpiresAt)
        return m_user->hasNoSubscription() ? localized("profile.sub_none_detail") : QString();
    // The day is taken after conversion to the device's time zone, since the two calendars can
    // differ: an end at 22:30 UTC on 31 March is 1 April for a device at UTC+3.
    const QDateTime ends = m_user->subscriptionExpiresAt->toTimeZone(m_services.device.timeZone());
    const QString day = sheet::longDay(m_services.device.locale(), ends.date());
    const bool over = *m_user->subscriptionExpiresAt <= m_services.clock.now();
    return localized(over ? "profile.sub_ended_on" : "profile.sub_until").arg(day);
}

QString ProfileModel::subscriptionTone() const
{
    if (!m_user || m_user->hasNoSubscription()
        || (m_user->subscriptionExpiresAt && *m_user->subscriptionExpiresAt <= m_services.clock.now()))
        return u"critical"_s;
    return m_user->subscriptionStatus == u"trial" ? u"pending"_s : u"positive"_s;
}

QString ProfileModel::trafficText() const
{
    if (!m_user || !m_user->dataUsedMb)
        return {};
    // A missing limit and a limit of 0 are both treated as no limit, and only the amount used is
    // shown.
    if (m_user->dataLimitMb && *m_user->dataLimitMb > 0)
        return localized("profile.traffic_of").arg(megabytes(*m_user->dataUsedMb), megabytes(*m_user->dataLimitMb));
    return localized("profile.traffic_used").arg(megabytes(*m_user->dataUsedMb));
}

double ProfileModel::trafficFraction() const
{
    // -1 tells the screen that there is no share to draw; this check also keeps the division from
    // a zero limit.
    if (!m_user || !m_user->dataUsedMb || !m_user->dataLimitMb || *m_user->dataLimitMb <= 0)
        return -1;
    // 1536 of 2048 MB gives 0.75; 3000 of 2000 MB is held at 1.
    return std::clamp(double(*m_user->dataUsedMb) / double(*m_user->dataLimitMb), 0.0, 1.0);
}

bool ProfileModel::canPurchase() const
{
    return m_services.remoteConfig.externalPurchaseLinksEnabled();
}

QString ProfileModel::purchaseTitle() const
{
    return localized(!m_user || m_user->hasNoSubscription() ? "profile.buy" : "profile.renew");
}

void ProfileModel::purchase()
{
    // The flag is checked at the press too, as it can change after the button was drawn.
    if (canPurchase())
        m_services.purchaseFlow.present();
}

// ---- The week ----

QString ProfileModel::weekDataText() const
{
    return m_stats ? megabytes(m_stats->totalDataMb) : QString();
}

QString ProfileModel::weekSessionsText() const
{
    return m_stats ? localized("profile.week_sessions").arg(QString::number(m_stats->sessionsCount)) : QString();
}

QVariantList ProfileModel::weekDays() const
{
    QVariantList days;
    if (!m_stats || !m_stats->dataByDay)
        return days;
    // Starting from 0 keeps a week without traffic at 0, and the fraction below then skips the
    // division. Days of 200, 50 and 0 MB give 1, 0.25 and 0.
    qint64 busiest = 0;
    for (const DailyStats& day : *m_stats->dataByDay)
        busiest = std::max(busiest, day.dataMb);
    const QLocale locale = m_services.device.locale();
    for (const DailyStats& day : *m_stats->dataByDay) {
        // Ten characters hold an ISO date, so a value with a time after it still parses. Text that
        // is no date is shown as it came, in place of the weekday's name.
        const QDate date = QDate::fromString(day.date.left(10), Qt::ISODate);
        days.append(QVariantMap {
            {u"label"_s, date.isValid() ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat) : day.date},
            {u"fraction"_s, busiest > 0 ? double(std::max<qint64>(day.dataMb, 0)) / double(busiest) : 0.0},
            {u"value"_s, megabytes(day.dataMb)},
        });
    }
    return days;
}

// ---- The session's choices ----

QVariantList ProfileModel::protocolOptions() const
{
    const SessionState& state = m_services.manager.state();
    const ProtocolPreference current = state.protocolPreference();
    QVariantList options;
    for (ProtocolPreference preference : selectableCases(state.grpcAvailable(), current))
        options.append(QVariantMap {{u"title"_s, protocolTitle(preference)}, {u"detail"_s, protocolDetail(preference)},
            {u"selected"_s, preference == current}});
    return options;
}

void ProfileModel::selectProtocol(int row)
{
    SessionState& state = m_services.manager.state();
    // A row is a position in the list that protocolOptions builds, so both must call
    // selectableCases with the same arguments. A row outside the list changes nothing.
    const QList<ProtocolPreference> cases = selectableCases(state.grpcAvailable(), state.protocolPreference());
    if (row >= 0 && row < cases.size())
        state.setProtocolPreference(cases.at(row));
}

bool ProfileModel::alwaysOn() const
{
    return m_services.manager.state().alwaysOnMode();
}

void ProfileModel::setAlwaysOn(bool on)
{
    // Writing the value already held is dropped, so a switch that echoes its own state does not
    // reach the session.
    if (on != alwaysOn())
        m_services.manager.state().setAlwaysOnMode(on);
}

// ---- Loading ----

void ProfileModel::appeared()
{
    // A live connection is kept, so showing the screen twice without hiding it does not make each
    // notification reload twice.
    if (!m_refreshing)
        m_refreshing
            = QObject::connect(&m_services.notifications, &Notifications::refreshProfile, this, [this] { reload(); });
    m_loads.spawn(u"remote configuration"_s,
        [this](std::stop_token stop) { return m_services.remoteConfig.refresh(std::move(stop)); });
    reload();
}

void ProfileModel::disappeared()
{
    // The handle is emptied as it is disconnected, which lets the next showing connect again.
    // Without a connection this does nothing. Loads under way are left to finish.
    QObject::disconnect(std::exchange(m_refreshing, {}));
}

void ProfileModel::reload()
{
    // The latest request wins; an older one still under way has nothing more to say.
    m_loads.cancelAll();
    m_loads.spawn(u"profile"_s, [this](std::stop_token stop) { return loadProfile(std::move(stop)); });
}

// The loading flag covers only the profile request; avatar, passkeys and statistics follow after
// it is lowered. If the profile request fails, those three are not tried.
Task<> ProfileModel::loadProfile(std::stop_token stop)
{
    m_isLoading = true;
    Q_EMIT loadingChanged();
    try {
        const ProfileResponse reply
            = co_await m_services.api.request<ProfileResponse>(APIClient::get(u"/user/profile"_s), stop);
        if (!reply.success)
            throw APIError::server(localized("profile.request_failed"));
        m_cache.saveUser(reply.user);
        // A Telegram link started here is done once the account has a Telegram name.
        if (reply.user.telegramUsername && !reply.user.telegramUsername->isEmpty())
            m_services.preferences.remove(SignInMethodsModel::kLoginPendingTelegram);
        setUser(reply.user);
        // showsCachedProfile is announced by loadingChanged, so this flag must be set before that
        // signal goes out below.
        m_loadFailed = false;
    } catch (const Cancelled&) {
        // A cancelled load leaves m_loadFailed as it was: being superseded says nothing about the
        // service. This handler stands before the general one so that the cancellation is passed
        // on, not logged as a failure.
        m_isLoading = false;
        Q_EMIT loadingChanged();
        throw;
    } catch (const std::exception& error) {
        // Offline or refused: what the cache showed stays. An unauthorised reply has ended the session already.
        consoleLine(u"⚠️ Профиль не загружен: "_s + errorDescription(error));
        m_loadFailed = true;
        m_isLoading = false;
        Q_EMIT loadingChanged();
        co_return;
    }
    m_isLoading = false;
    Q_EMIT loadingChanged();
    co_await loadAvatar(stop);
    co_await m_signInMethods.loadPasskeys(stop);
    // The list is copied out of the sheet's model because openSignInMethods hands it back on
    // opening, and the cache keeps it for the next run.
    m_passkeys = m_signInMethods.passkeys();
    m_cache.savePasskeys(m_passkeys);
    co_await loadStats(stop);
}

Task<> ProfileModel::loadAvatar(std::stop_token stop)
{
    const std::optional<QByteArray> avatar = co_await m_services.api.fetchAvatar(stop);
    // Nothing came: the account may have none, or the download failed; the cached one stays only in the latter case.
    if (!avatar)
        co_return;
    // No value leaves the present avatar alone, while an empty array that did arrive clears it,
    // here and in the cache.
    m_avatar = avatar->isEmpty() ? std::nullopt : avatar;
    m_cache.saveAvatar(m_avatar);
    Q_EMIT avatarChanged();
}

// Failures end here, so missing statistics do not mark the profile as cached; the figures shown
// before stay.
Task<> ProfileModel::loadStats(std::stop_token stop)
{
    try {
        const StatsResponse reply = co_await m_services.api.fetchUserStats(u"week"_s, stop);
        if (reply.success) {
            m_stats = reply.stats;
            Q_EMIT statsChanged();
        }
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& error) {
        consoleLine(u"⚠️ Статистика не загружена: "_s + errorDescription(error));
    }
}

// ---- Sheets and entries ----

void ProfileModel::openEmailSheet()
{
    m_emailSheet.open(m_user);
}

void ProfileModel::openSignInMethods()
{
    // The known passkeys go along with the user, so the sheet has a list to start from.
    m_signInMethods.open(m_user, m_passkeys);
}

void ProfileModel::openDeleteAccount()
{
    m_deleteAccount.open(m_user);
}

void ProfileModel::openDiagnostics()
{
    Q_EMIT diagnosticsRequested();
}

// ---- Signing out ----

void ProfileModel::askSignOut()
{
    m_showingSignOutAlert = true;
    Q_EMIT signOutChanged();
}

void ProfileModel::cancelSignOut()
{
    m_showingSignOutAlert = false;
    Q_EMIT signOutChanged();
}

void ProfileModel::confirmSignOut()
{
    // The question closes even when a sign-out is already running; the check after it keeps a
    // second one from starting.
    m_showingSignOutAlert = false;
    Q_EMIT signOutChanged();
    if (m_isSigningOut)
        return;
    // This runs in m_tasks because signOut cancels everything in m_loads and would otherwise
    // cancel itself.
    m_tasks.spawn(u"sign-out"_s, [this](std::stop_token stop) { return signOut(std::move(stop)); });
}

Task<> ProfileModel::signOut(std::stop_token stop)
{
    m_isSigningOut = true;
    Q_EMIT signOutChanged();
    m_loads.cancelAll();
    // The tunnel goes down and forgets the account before the token does, so that nothing of it stays behind.
    try {
        co_await m_services.manager.signOut(stop);
    } catch (const Cancelled&) {
        // A cancelled sign-out stops before the session is cleared, so the account stays signed in
        // and the action can be used again.
        m_isSigningOut = false;
        Q_EMIT signOutChanged();
        throw;
    } catch (const std::exception& error) {
        // A tunnel that fails to stop does not hold the user in the account: the failure is logged
        // and the session is still cleared.
        consoleLine(u"⚠️ Туннель не остановлен при выходе: "_s + errorDescription(error));
    }
    m_services.api.clearSession();
    setUser(std::nullopt);
    m_avatar.reset();
    m_passkeys.clear();
    m_stats.reset();
    Q_EMIT avatarChanged();
    Q_EMIT statsChanged();
    m_isSigningOut = false;
    Q_EMIT signOutChanged();
    // Sent last, when the account's fields are empty and the progress flag is down, so a listener
    // finds the final state.
    Q_EMIT signedOut();
}

} // namespace tavik
