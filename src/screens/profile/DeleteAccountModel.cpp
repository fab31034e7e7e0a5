/*
 * Drives the account deletion sheet from opening to sign-out. open takes a copy of the user, the
 * typed text is checked against that user's address, requestDelete raises the last question, and
 * confirmDelete spawns performDelete, which talks to the service. The deleting flag is apart from
 * the shown flag, so a running deletion is still known after the sheet has closed and opened
 * again.
 */
#include "screens/profile/DeleteAccountModel.h"

#include "api/APIClient.h"
#include "base/Clock.h"
#include "base/Localization.h"
#include "base/Text.h"
#include "screens/profile/SheetOutcome.h"

namespace tavik {

using namespace Qt::StringLiterals;

DeleteAccountModel::DeleteAccountModel(
    APIClient& api, const Clock& clock, std::function<void()> onDeleted, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_clock(clock)
    , m_onDeleted(std::move(onDeleted))
{
}

DeleteAccountModel::~DeleteAccountModel() = default;

void DeleteAccountModel::setTyped(const QString& typed)
{
    if (typed == m_typed)
        return;
    m_typed = typed;
    Q_EMIT changed();
}

bool DeleteAccountModel::canDelete() const
{
    const QString address = email();
    // Without this an account with no address would match an empty field, and the button would be
    // live with nothing typed.
    if (address.isEmpty())
        return false;
    return text::trimmed(m_typed).toLower() == address.toLower();
}

qint64 DeleteAccountModel::calendarDaysBetween(const QDateTime& from, const QDateTime& to, const QTimeZone& zone)
{
    const QDateTime start = from.toTimeZone(zone);
    const QDateTime end = to.toTimeZone(zone);
    // Monday 18:00 to Wednesday 09:00 is 2 by date, but two days on from the start is Wednesday
    // 18:00, past the end, so the result is 1. Swapped, the dates give -2, and two days back is
    // Monday 09:00, before the end, so the result is -1.
    qint64 days = start.date().daysTo(end.date());
    // The last day counts only once its time of day is reached, so the count rounds towards zero either way.
    if (days > 0 && start.addDays(days) > end)
        --days;
    else if (days < 0 && start.addDays(days) < end)
        ++days;
    return days;
}

QString DeleteAccountModel::subscriptionLossText() const
{
    if (!m_user || !m_user->subscriptionExpiresAt)
        return localized("profile.delete_subscription");
    const qint64 days = calendarDaysBetween(m_clock.now(), *m_user->subscriptionExpiresAt, QTimeZone::systemTimeZone());
    // Less than a whole day left, or an expiry already past, gets the same general text as no
    // expiry at all.
    if (days < 1)
        return localized("profile.delete_subscription");
    return localized("profile.delete_days_left").arg(QString::number(days));
}

QString DeleteAccountModel::confirmationPrompt() const
{
    return localized("profile.delete_type_email").arg(email());
}

void DeleteAccountModel::open(std::optional<User> user)
{
    // Everything typed or shown for an earlier opening is reset, but m_isDeleting is left alone,
    // since a deletion begun before may still be running.
    m_user = std::move(user);
    m_typed.clear();
    m_showFinalAlert = false;
    m_errorText.clear();
    m_shown = true;
    Q_EMIT changed();
    Q_EMIT shownChanged();
}

void DeleteAccountModel::close()
{
    // performDelete also calls this on success, when the user may have closed the sheet already;
    // no signal goes out a second time.
    if (!m_shown)
        return;
    m_shown = false;
    m_showFinalAlert = false;
    Q_EMIT changed();
    Q_EMIT shownChanged();
}

void DeleteAccountModel::requestDelete()
{
    if (!canDelete() || m_isDeleting)
        return;
    m_showFinalAlert = true;
    Q_EMIT changed();
}

void DeleteAccountModel::cancelFinalAlert()
{
    m_showFinalAlert = false;
    Q_EMIT changed();
}

void DeleteAccountModel::confirmDelete()
{
    m_showFinalAlert = false;
    Q_EMIT changed();
    // The question goes away in either case, but a deletion under way is not started twice.
    if (m_isDeleting)
        return;
    m_tasks.spawn(u"account deletion"_s, [this](std::stop_token stop) { return performDelete(std::move(stop)); });
}

Task<> DeleteAccountModel::performDelete(std::stop_token stop)
{
    m_isDeleting = true;
    Q_EMIT changed();
    try {
        const MessageResponse reply
            = co_await m_api.request<MessageResponse>(APIClient::remove(u"/auth/delete"_s), stop);
        if (reply.success) {
            // The session is cleared before the callback, so m_onDeleted already runs signed out.
            m_api.clearSession();
            if (m_onDeleted)
                m_onDeleted();
            close();
        } else {
            // The service kept the account: so do we, and the session with it.
            m_errorText = sheet::refusalText(reply.message);
        }
    } catch (const Cancelled&) {
        // A cancellation passes on to the caller with the flag lowered and no error text set.
        // Without the reset here, requestDelete and confirmDelete would refuse from then on.
        m_isDeleting = false;
        Q_EMIT changed();
        throw;
    } catch (const std::exception& error) {
        m_errorText = sheet::failureText(error);
    }
    m_isDeleting = false;
    Q_EMIT changed();
}

} // namespace tavik
