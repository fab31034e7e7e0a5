/*
 * Keeps the state that the window's root shows and runs its background chores as coroutines in two
 * task scopes. appeared() starts launchTask() and each activation starts refreshTask(); both
 * refresh the remote configuration first and may end in checkForUpdate(), which passes a reply
 * worth showing to applyVersionCheck(). The prompt and the move offer each have one change signal,
 * emitted after their fields are set.
 */
#include "app/RootModel.h"

#include "base/Console.h"
#include "base/Localization.h"
#include "system/UpdateSnooze.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace tavik {

RootModel::RootModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    // Only the token's presence counts; it is read once, and later changes arrive by sign-in and sign-out.
    , m_isAuthenticated(m_services.keychain.read(u"authToken"_s).has_value())
{
    connect(&m_services.notifications, &Notifications::userLoggedOut, this, [this] {
        // The session stops a running tunnel on the same notification; the window only returns to sign-in.
        setAuthenticated(false);
    });
    // Spawned in m_tasks, so the cancelAll() in appeared() leaves a running refresh alone.
    connect(&m_services.activity, &ApplicationActivity::didBecomeActive, this,
        [this] { m_tasks.spawn(u"activation refresh"_s, [this](std::stop_token stop) { return refreshTask(stop); }); });
}

void RootModel::setAuthenticated(bool authenticated)
{
    if (m_isAuthenticated == authenticated)
        return;
    m_isAuthenticated = authenticated;
    Q_EMIT isAuthenticatedChanged();
}

void RootModel::appeared()
{
    m_launch.cancelAll();
    m_launch.spawn(u"launch"_s, [this](std::stop_token stop) { return launchTask(stop); });
}

Task<> RootModel::launchTask(std::stop_token stop)
{
    // The flag test saves a second signal while the offer is open; once dismissed, the offer
    // returns at the next appearance outside the folder.
    if (!m_services.location.isInApplicationsFolder() && !m_showMoveToApplications) {
        m_showMoveToApplications = true;
        Q_EMIT moveChanged();
    }
    m_services.updater.checkPendingReconnect();
    co_await m_services.remoteConfig.refresh(stop);
    // At launch the question is asked whatever the last one was.
    co_await checkForUpdate(stop);
}

Task<> RootModel::refreshTask(std::stop_token stop)
{
    co_await m_services.remoteConfig.refresh(stop);
    // Read after the wait above, so a sign-out during it skips the access request.
    if (m_isAuthenticated)
        co_await m_services.access.refreshConfig(stop);
    // Times are in seconds, and a missing value counts as never checked. After a check at 1000, an
    // activation at 87399 asks nothing and one at 87400 asks again, 86400 seconds later.
    const double lastCheck = m_services.preferences.number(kUpdateLastCheck).value_or(0);
    const double now = double(m_services.clock.now().toMSecsSinceEpoch()) / 1000.0;
    if (lastCheck == 0 || now - lastCheck >= 86400)
        co_await checkForUpdate(stop);
}

Task<> RootModel::checkForUpdate(std::stop_token stop)
{
    VersionCheckResponse reply;
    try {
        reply = co_await m_services.api.checkVersion(stop);
    } catch (const APIError& error) {
        // Nothing is stored, so the next activation asks again.
        consoleLine(u"⚠️ Version check failed: "_s + error.errorDescription());
        co_return;
    }
    const QDateTime now = m_services.clock.now();
    m_services.preferences.set(kUpdateLastCheck, double(now.toMSecsSinceEpoch()) / 1000.0);
    // A required update ignores the snooze. An optional one is held back only when its build is
    // named and snoozed, since a reply without a build gives nothing to compare.
    const bool shown = reply.updateRequired
        || (reply.updateAvailable
            && (!reply.build || !isUpdatePromptSnoozed(m_services.preferences, *reply.build, now)));
    if (shown)
        applyVersionCheck(reply);
}

void RootModel::applyVersionCheck(const VersionCheckResponse& reply)
{
    QString text = reply.message.value_or(localized("update.message"));
    if (reply.notes) {
        const QString notes = reply.notes->trimmed();
        if (!notes.isEmpty())
            text += u"\n\n"_s + notes;
    }
    m_updateMessage = text;
    m_testflightUrl = reply.testflightUrl.value_or(QString());
    m_downloadUrl = reply.downloadUrl.value_or(QString());
    m_downloadSha256 = reply.sha256.value_or(QString());
    // Removed when the reply names no build, so the number from an earlier reply doesn't linger.
    if (reply.build)
        m_services.preferences.set(kUpdatePendingBuild, *reply.build);
    else
        m_services.preferences.remove(kUpdatePendingBuild);
    m_updateRequired = reply.updateRequired;
    m_showUpdateBanner = true;
    Q_EMIT updatePromptChanged();
}

void RootModel::snoozeUpdateBanner()
{
    snoozeUpdatePrompt(m_services.preferences, m_services.clock.now());
    m_showUpdateBanner = false;
    Q_EMIT updatePromptChanged();
}

void RootModel::dismissUpdateBanner()
{
    // A required update can't be put away here. Nothing is stored, so closing an optional one
    // doesn't snooze it.
    if (m_updateRequired || !m_showUpdateBanner)
        return;
    m_showUpdateBanner = false;
    Q_EMIT updatePromptChanged();
}

void RootModel::openUpdatePage()
{
    if (!m_testflightUrl.isEmpty())
        m_services.urlOpener.open(QUrl(m_testflightUrl, QUrl::StrictMode));
}

void RootModel::moveToApplicationsAction()
{
    // moveChanged covers both the offer and the error, so it is emitted once, after both are
    // settled.
    m_showMoveToApplications = false;
    if (std::optional<QString> failure = m_services.updater.moveToApplications())
        m_moveError = *failure;
    Q_EMIT moveChanged();
}

void RootModel::dismissMoveToApplications()
{
    m_showMoveToApplications = false;
    Q_EMIT moveChanged();
}

void RootModel::dismissMoveError()
{
    m_moveError.reset();
    Q_EMIT moveChanged();
}

} // namespace tavik
