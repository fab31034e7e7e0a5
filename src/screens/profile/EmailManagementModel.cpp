/*
 * Drives the two-step sheet that adds or changes an account's e-mail address. sendCode and
 * verifyCode check their input and spawn the matching coroutine; runSendCode moves the sheet on to
 * the code step, and runVerifyCode hides it and tells the presenter. Both steps ask isRelayAccount
 * which pair of requests to use, and it answers from the user that open stored, so the pair stays
 * the same for as long as the sheet keeps that user.
 */
#include "screens/profile/EmailManagementModel.h"

#include "api/APIClient.h"
#include "base/Localization.h"
#include "base/Text.h"
#include "screens/profile/SheetOutcome.h"

namespace tavik {

using namespace Qt::StringLiterals;

EmailManagementModel::EmailManagementModel(
    APIClient& api, QString relayDomain, std::function<void()> onComplete, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_relayDomain(std::move(relayDomain))
    , m_onComplete(std::move(onComplete))
{
}

EmailManagementModel::~EmailManagementModel() = default;

bool EmailManagementModel::isRelayAccount() const
{
    // The empty check matters because endsWith is true for an empty suffix, which would make a
    // relay account of everyone. The comparison minds letter case.
    return m_user && !m_relayDomain.isEmpty() && m_user->email.endsWith(m_relayDomain);
}

QString EmailManagementModel::titleText() const
{
    return localized(isRelayAccount() ? "profile.add_email" : "profile.change_email");
}

QString EmailManagementModel::currentEmail() const
{
    return m_user && !isRelayAccount() ? m_user->email : QString();
}

void EmailManagementModel::setNewEmail(const QString& email)
{
    if (email == m_newEmail)
        return;
    m_newEmail = email;
    Q_EMIT changed();
}

bool EmailManagementModel::isNewEmailValid() const
{
    return m_newEmail.contains(u'@') && m_newEmail.contains(u'.') && text::characterCount(m_newEmail) >= 6;
}

void EmailManagementModel::setOtpCode(const QString& code)
{
    if (code == m_otpCode)
        return;
    m_otpCode = code;
    Q_EMIT changed();
}

void EmailManagementModel::open(std::optional<User> user)
{
    m_user = std::move(user);
    m_newEmail.clear();
    m_otpCode.clear();
    m_pendingEmail.clear();
    // Back to the address step, so that a code step left over from an earlier opening is not shown
    // for this user.
    m_showOTPStep = false;
    m_errorMessage.clear();
    m_shown = true;
    Q_EMIT changed();
    Q_EMIT shownChanged();
}

void EmailManagementModel::close()
{
    if (!m_isLoading)
        hide();
}

void EmailManagementModel::hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    Q_EMIT shownChanged();
}

void EmailManagementModel::sendCode()
{
    if (m_isLoading || !isNewEmailValid())
        return;
    m_tasks.spawn(u"e-mail code"_s, [this](std::stop_token stop) { return runSendCode(std::move(stop)); });
}

void EmailManagementModel::verifyCode()
{
    if (m_isLoading || m_otpCode.isEmpty())
        return;
    m_tasks.spawn(u"e-mail confirmation"_s, [this](std::stop_token stop) { return runVerifyCode(std::move(stop)); });
}

void EmailManagementModel::setLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT changed();
}

Task<> EmailManagementModel::runSendCode(std::stop_token stop)
{
    // A copy, because the field can be edited while the request runs. The pending address has to
    // be the one the code was sent to, not what the field holds by then.
    const QString address = m_newEmail;
    const bool sent = co_await sheet::send(
        isRelayAccount() ? m_api.addEmail(address, stop) : m_api.requestEmailChange(address, std::nullopt, stop),
        m_errorMessage, [this](bool loading) { setLoading(loading); });
    // On failure the step stays as it is, and m_errorMessage was handed to sheet::send for the
    // reason.
    if (!sent)
        co_return;
    m_pendingEmail = address;
    m_showOTPStep = true;
    Q_EMIT changed();
}

Task<> EmailManagementModel::runVerifyCode(std::stop_token stop)
{
    const QString code = m_otpCode;
    const bool verified = co_await sheet::send(
        isRelayAccount() ? m_api.verifyAddEmail(code, stop) : m_api.verifyEmailChange(code, stop), m_errorMessage,
        [this](bool loading) { setLoading(loading); });
    if (!verified)
        co_return;
    // hide, not close: close does nothing while m_isLoading is set, and the sheet must go once the
    // code is accepted.
    hide();
    // The presenter reloads on its own time; the sheet is gone already.
    if (m_onComplete)
        m_onComplete();
}

} // namespace tavik
