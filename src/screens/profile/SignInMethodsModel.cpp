/*
 * Runs the screen of sign-in methods: open() takes in the user and the passkeys and starts loading
 * the linked providers, and what the user then asks for runs as tasks in m_tasks. Unlinking
 * Telegram, linking or unlinking a provider and adding or deleting a passkey go through change(),
 * which ends in a status alert, in the update callback or in a passed-on cancellation. Starting a
 * Telegram link stays outside it, as the account has not changed yet at that point. The screen
 * rereads its properties on changed(), so state written without that signal stays unseen until the
 * next one.
 */
#include "screens/profile/SignInMethodsModel.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "base/Clock.h"
#include "base/Console.h"
#include "base/Localization.h"
#include "platform/DeviceFacts.h"
#include "platform/KeyValueStore.h"
#include "platform/UrlOpener.h"
#include "screens/profile/SheetOutcome.h"

#include <QUrl>
#include <QVariantMap>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// A failure told in the screen's own words, with what it was in a console line.
std::function<QString(const std::exception&)> toldAs(QString consoleLead, QString text)
{
    // Both strings are captured by value because the closure is called long after toldAs has
    // returned. The text is therefore localized when the change starts, not when it fails.
    return [consoleLead, text](const std::exception& error) {
        consoleLine(consoleLead + errorDescription(error));
        return text;
    };
}

} // namespace

SignInMethodsModel::SignInMethodsModel(
    Services services, Identity identity, std::function<void()> onUpdate, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_identity(std::move(identity))
    , m_onUpdate(std::move(onUpdate))
    , m_passwordSheet(services.api, [this] { updated(); })
{
    // The sheet is a member and a child at once, yet is destroyed once: members go before the
    // QObject base, and the sheet leaves the list of children as it goes.
    m_passwordSheet.setParent(this);
}

// The task scopes are declared last in the class, so they are destroyed before the state that
// their tasks write to.
SignInMethodsModel::~SignInMethodsModel() = default;

QString SignInMethodsModel::passwordTitle() const
{
    // No user, or a user without this field, counts as having no password.
    const bool has = m_user && m_user->hasPassword.value_or(false);
    return localized(has ? "profile.change_password" : "profile.set_password");
}

QString SignInMethodsModel::passwordSubtitle() const
{
    const bool has = m_user && m_user->hasPassword.value_or(false);
    return localized(has ? "profile.password_set" : "profile.password_not_set");
}

QVariantList SignInMethodsModel::passkeyRows() const
{
    QVariantList rows;
    for (const PasskeyItem& passkey : m_passkeys) {
        QString detail = localized("profile.passkey_never_used");
        if (passkey.lastUsedAt) {
            // The service writes the moment in ISO 8601; only its day is told, as the user's locale writes it.
            const QDate day = QDate::fromString(passkey.lastUsedAt->left(10), Qt::ISODate);
            // "2024-05-07T10:00:00Z" is cut to "2024-05-07" and parsed; a text that gives no valid
            // day is shown whole, as it came.
            detail = localized("profile.passkey_last_used")
                         .arg(day.isValid() ? sheet::longDay(m_services.device.locale(), day) : *passkey.lastUsedAt);
        }
        rows.append(QVariantMap {{u"id"_s, passkey.id}, {u"name"_s, passkey.name}, {u"detail"_s, detail}});
    }
    return rows;
}

QString SignInMethodsModel::deletePasskeyMessage() const
{
    // The property can be read while no passkey is chosen, since every changed() refreshes it; the
    // name is then empty.
    return localized("profile.delete_passkey_confirm").arg(m_passkeyToDelete ? m_passkeyToDelete->name : QString());
}

void SignInMethodsModel::open(std::optional<User> user, QList<PasskeyItem> initialPasskeys)
{
    m_user = std::move(user);
    m_passkeys = std::move(initialPasskeys);
    m_telegramUsername = m_user ? m_user->telegramUsername : std::nullopt;
    // The link is inferred from the name alone: an absent or an empty username both count as not
    // linked.
    m_isTelegramLinked = m_telegramUsername && !m_telegramUsername->isEmpty();
    m_shown = true;
    Q_EMIT changed();
    Q_EMIT shownChanged();
    // A load left from an earlier opening must not compete with the new one for m_methods. Changes
    // running in m_tasks are not touched, and the methods known so far stay visible until the
    // reply.
    m_loads.cancelAll();
    m_loads.spawn(u"sign-in methods"_s, [this](std::stop_token stop) { return loadSignInMethods(std::move(stop)); });
}

void SignInMethodsModel::close()
{
    // The password sheet is closed even when the screen itself is already down. No task is
    // cancelled here, so a change under way can still finish and reach the presenter.
    m_passwordSheet.close();
    if (!m_shown)
        return;
    m_shown = false;
    Q_EMIT shownChanged();
}

Task<> SignInMethodsModel::loadSignInMethods(std::stop_token stop)
{
    try {
        m_methods = co_await m_services.api.fetchSignInMethods(stop);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        // After a failure the methods are unknown, and methodsKnown() turns false instead of an
        // earlier answer standing as current. A cancelled load leaves them as they were.
        m_methods.reset();
    }
    Q_EMIT changed();
}

Task<> SignInMethodsModel::loadPasskeys(std::stop_token stop)
{
    try {
        const PasskeyListResponse reply
            = co_await m_services.api.request<PasskeyListResponse>(APIClient::get(u"/auth/passkey/list"_s), stop);
        // A reply without a list empties the rows, unlike a failed request, which leaves them.
        m_passkeys = reply.passkeys.value_or(QList<PasskeyItem>());
        Q_EMIT changed();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& error) {
        // The failure stops here because registerPasskeyNow and removePasskeyNow call this after
        // the service has accepted the change; passed on, it would make change() report a
        // completed change as failed. Cancellation does go through to them.
        consoleLine(u"❌ Ошибка загрузки passkeys: "_s + errorDescription(error));
    }
}

void SignInMethodsModel::openPasswordSheet()
{
    m_passwordSheet.open(m_user && m_user->hasPassword.value_or(false));
}

void SignInMethodsModel::updated()
{
    // The callback may be empty, and calling an empty std::function throws.
    if (m_onUpdate)
        m_onUpdate();
}

void SignInMethodsModel::showStatus(const QString& message)
{
    m_statusMessage = message;
    m_showingStatusAlert = true;
    Q_EMIT changed();
}

void SignInMethodsModel::dismissStatusAlert()
{
    // Only the flag falls; the message keeps its text until the next showStatus().
    m_showingStatusAlert = false;
    Q_EMIT changed();
}

// ---- Telegram ----

void SignInMethodsModel::askUnlinkTelegram()
{
    m_showingUnlinkAlert = true;
    Q_EMIT changed();
}

void SignInMethodsModel::cancelUnlinkTelegram()
{
    m_showingUnlinkAlert = false;
    Q_EMIT changed();
}

void SignInMethodsModel::confirmUnlinkTelegram()
{
    m_showingUnlinkAlert = false;
    Q_EMIT changed();
    m_tasks.spawn(u"Telegram unlink"_s, [this](std::stop_token stop) { return unlinkTelegram(std::move(stop)); });
}

Task<> SignInMethodsModel::unlinkTelegram(std::stop_token stop)
{
    // The empty first argument means that no busy flag is shown for this change.
    return change(
        {}, [this](std::stop_token stop) { return unlinkTelegramNow(std::move(stop)); },
        toldAs(u"⚠️ Telegram unlink failed: "_s, localized("profile.unlink_tg_error")), std::move(stop));
}

Task<std::optional<QString>> SignInMethodsModel::unlinkTelegramNow(std::stop_token stop)
{
    const MessageResponse reply = co_await m_services.api.request<MessageResponse>(
        APIClient::post(u"/user/telegram/unlink"_s, QJsonObject()), stop);
    if (!reply.success)
        co_return localized("profile.unlink_tg_error");
    // The local link is cleared only once the service has agreed, so that a refusal leaves the
    // account shown as linked.
    m_isTelegramLinked = false;
    m_telegramUsername.reset();
    Q_EMIT changed();
    co_return std::nullopt;
}

void SignInMethodsModel::linkTelegram()
{
    if (m_isTelegramLinking)
        return;
    m_tasks.spawn(u"Telegram link"_s, [this](std::stop_token stop) { return startTelegramLink(std::move(stop)); });
}

Task<> SignInMethodsModel::startTelegramLink(std::stop_token stop)
{
    m_isTelegramLinking = true;
    Q_EMIT changed();
    std::optional<QUrl> bot;
    try {
        const TelegramLinkCodeResponse reply = co_await m_services.api.telegramLinkCode(stop);
        // Strict parsing leaves a malformed link invalid instead of repairing it. A refusal, a
        // missing link and an invalid one thus all end in the same alert below, as does a failed
        // request.
        if (reply.success && reply.deepLink)
            bot = QUrl(*reply.deepLink, QUrl::StrictMode);
    } catch (const Cancelled&) {
        // The flag has to fall on this way out too, or linkTelegram() would ignore every later
        // press.
        m_isTelegramLinking = false;
        Q_EMIT changed();
        throw;
    } catch (const std::exception& error) {
        consoleLine(u"⚠️ Telegram link code failed: "_s + errorDescription(error));
    }
    m_isTelegramLinking = false;
    Q_EMIT changed();
    if (!bot || !bot->isValid()) {
        showStatus(localized("profile.link_tg_error"));
        co_return;
    }
    // The bot links the account and sends the user back; until then the sign-in screen would resume it.
    m_services.preferences.set(kLoginPendingTelegram, true);
    if (m_services.urls.open(*bot))
        showStatus(localized("profile.link_tg_error"));
}

// ---- Google and Apple ----

void SignInMethodsModel::linkGoogle()
{
    // One busy slot serves both providers, so Google cannot be linked while Apple is being linked
    // or unlinked. The second check keeps linkWith() from calling an absent token function.
    if (m_busyProvider || !googleAvailable())
        return;
    m_tasks.spawn(
        u"Google link"_s, [this](std::stop_token stop) { return linkProvider(u"google"_s, std::move(stop)); });
}

void SignInMethodsModel::linkApple()
{
    if (m_busyProvider || !appleAvailable())
        return;
    m_tasks.spawn(u"Apple link"_s, [this](std::stop_token stop) { return linkProvider(u"apple"_s, std::move(stop)); });
}

void SignInMethodsModel::unlinkGoogle()
{
    // Availability is not asked here: unlinking needs no token from the system, so an account
    // linked elsewhere can be unlinked in a build that cannot link it.
    if (m_busyProvider)
        return;
    m_tasks.spawn(
        u"Google unlink"_s, [this](std::stop_token stop) { return unlinkProvider(u"google"_s, std::move(stop)); });
}

void SignInMethodsModel::unlinkApple()
{
    if (m_busyProvider)
        return;
    m_tasks.spawn(
        u"Apple unlink"_s, [this](std::stop_token stop) { return unlinkProvider(u"apple"_s, std::move(stop)); });
}

Task<> SignInMethodsModel::linkProvider(QString provider, std::stop_token stop)
{
    // The reason is set into the screen's sentence by sheet::failureText, so a service error
    // appears in its own words. Unlike toldAs, this writes no console line.
    return change(
        busyWith(provider), [this, provider](std::stop_token stop) { return linkWith(provider, std::move(stop)); },
        [](const std::exception& error) { return localized("profile.link_error").arg(sheet::failureText(error)); },
        std::move(stop));
}

Task<std::optional<QString>> SignInMethodsModel::linkWith(QString provider, std::stop_token stop)
{
    // Any provider other than "apple" takes the Google token, so a third one would need its own
    // case here.
    const auto& tokenOf = provider == u"apple" ? m_identity.appleToken : m_identity.googleToken;
    Task<QString> signIn = tokenOf(stop);
    const QString token = co_await std::move(signIn);
    // The reply is the new set of methods, so no reload follows. No changed() is sent here either:
    // the busy callback sends it when change() lowers the flag, and unlinkFrom() relies on the
    // same.
    m_methods = co_await m_services.api.linkProvider(provider, token, stop);
    co_return std::nullopt;
}

Task<> SignInMethodsModel::unlinkProvider(QString provider, std::stop_token stop)
{
    return change(
        busyWith(provider), [this, provider](std::stop_token stop) { return unlinkFrom(provider, std::move(stop)); },
        [](const std::exception& error) { return localized("profile.unlink_error").arg(sheet::failureText(error)); },
        std::move(stop));
}

Task<std::optional<QString>> SignInMethodsModel::unlinkFrom(QString provider, std::stop_token stop)
{
    m_methods = co_await m_services.api.unlinkProvider(provider, stop);
    co_return std::nullopt;
}

std::function<void(bool)> SignInMethodsModel::busyWith(const QString& provider)
{
    return [this, provider](bool busy) {
        m_busyProvider = busy ? std::optional(provider) : std::nullopt;
        Q_EMIT changed();
    };
}

// ---- Passkeys ----

QString SignInMethodsModel::passkeyName() const
{
    // The day is the one on the device's calendar: 22:30 UTC on 7 May becomes "08.05" in a zone
    // three hours ahead.
    const QString day = m_services.clock.now().toTimeZone(m_services.device.timeZone()).toString(u"dd.MM.yyyy"_s);
    return m_services.device.modelIdentifier() + u" \u00B7 iCloud \u00B7 "_s + day;
}

void SignInMethodsModel::addPasskey()
{
    if (m_isPasskeyLoading || !passkeysAvailable())
        return;
    m_tasks.spawn(u"passkey registration"_s, [this](std::stop_token stop) { return registerPasskey(std::move(stop)); });
}

Task<> SignInMethodsModel::registerPasskey(std::stop_token stop)
{
    return change(
        [this](bool busy) {
            m_isPasskeyLoading = busy;
            Q_EMIT changed();
        },
        [this](std::stop_token stop) { return registerPasskeyNow(std::move(stop)); },
        toldAs(u"❌ Passkey не добавлен: "_s, localized("profile.passkey_add_error")), std::move(stop));
}

Task<std::optional<QString>> SignInMethodsModel::registerPasskeyNow(std::stop_token stop)
{
    const PasskeyRegisterOptionsResponse options = co_await m_services.api.request<PasskeyRegisterOptionsResponse>(
        APIClient::get(u"/auth/passkey/register/options"_s), stop);
    // Thrown, not returned as a refusal, so that change() sends it through toldAs and it leaves a
    // console line as well as the alert.
    if (!options.success || !options.options)
        throw APIError::server(localized("profile.passkey_add_error"));
    // The order is fixed: the service's options go into making the credential, and only the
    // finished credential can be sent back for verification.
    Task<QJsonObject> registration = m_identity.registerPasskey(*options.options, stop);
    const QJsonObject credential = co_await std::move(registration);
    const MessageResponse reply = co_await m_services.api.passkeyRegisterVerify(credential, passkeyName(), stop);
    if (!reply.success)
        co_return sheet::refusalText(reply.message);
    // Reloading inside the work keeps isPasskeyLoading raised until the list has been asked for
    // again.
    co_await loadPasskeys(stop);
    co_return std::nullopt;
}

void SignInMethodsModel::askDeletePasskey(int row)
{
    if (row < 0 || row >= m_passkeys.size())
        return;
    // The item is copied, not its row: a reload while the alert is up may reorder the list, and
    // the deletion must still hit the passkey that was asked about.
    m_passkeyToDelete = m_passkeys.at(row);
    m_showingDeletePasskeyAlert = true;
    Q_EMIT changed();
}

void SignInMethodsModel::cancelDeletePasskey()
{
    m_showingDeletePasskeyAlert = false;
    m_passkeyToDelete.reset();
    Q_EMIT changed();
}

void SignInMethodsModel::confirmDeletePasskey()
{
    m_showingDeletePasskeyAlert = false;
    Q_EMIT changed();
    if (!m_passkeyToDelete)
        return;
    // The task gets its own copy, because m_passkeyToDelete can be reset or replaced while the
    // deletion runs.
    PasskeyItem passkey = *m_passkeyToDelete;
    m_tasks.spawn(u"passkey deletion"_s,
        [this, passkey](std::stop_token stop) { return removePasskey(passkey, std::move(stop)); });
}

Task<> SignInMethodsModel::removePasskey(PasskeyItem passkey, std::stop_token stop)
{
    Task<> deletion = change(
        {}, [this, passkey](std::stop_token stop) { return removePasskeyNow(passkey, std::move(stop)); },
        toldAs(u"⚠️ Passkey deletion failed: "_s, localized("profile.passkey_delete_error")), stop);
    co_await std::move(deletion);
    // Reached after a success and after a refusal alike, since change() turns failures into an
    // alert; a cancellation skips it.
    m_passkeyToDelete.reset();
    Q_EMIT changed();
}

Task<std::optional<QString>> SignInMethodsModel::removePasskeyNow(PasskeyItem passkey, std::stop_token stop)
{
    const MessageResponse reply = co_await m_services.api.deletePasskey(passkey.id, stop);
    if (!reply.success)
        co_return localized("profile.passkey_delete_error");
    // The list changes only as the service now tells it.
    co_await loadPasskeys(stop);
    co_return std::nullopt;
}

// ---- How a change to the account ends ----

Task<> SignInMethodsModel::change(
    std::function<void(bool)> busy, Work work, FailureText failureText, std::stop_token stop)
{
    // The callbacks are parameters by value and so live in the coroutine's frame; references to
    // the callers' temporaries would dangle after the first suspension.
    if (busy)
        busy(true);
    std::optional<QString> failure;
    try {
        Task<std::optional<QString>> running = work(stop);
        failure = co_await std::move(running);
    } catch (const Cancelled&) {
        // A cancelled change has no outcome to tell: the flag falls, but there is neither an alert
        // nor an update.
        if (busy)
            busy(false);
        throw;
    } catch (const std::exception& error) {
        failure = failureText(error);
    }
    if (busy)
        busy(false);
    // By now a returned refusal and a caught exception look the same. For example, a false success
    // from the Telegram unlink arrives as text, shows the alert and never reaches updated().
    if (failure) {
        showStatus(*failure);
        co_return;
    }
    updated();
}

} // namespace tavik
