// The sheet that gives an account its first real address, when it has only a relay address, or moves it to a new
// one: the address, a code sent there, the code typed back. Which endpoints serve depends only on whether the
// current address is a relay one. A reply that says it did not succeed keeps the sheet on its step with the
// service's words.
#pragma once

#include "base/TaskScope.h"
#include "models/User.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <stop_token>

namespace tavik {

class APIClient;

class EmailManagementModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the profile screen")

    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool isRelayAccount READ isRelayAccount NOTIFY changed)
    Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
    // The current address, for the row that shows it; empty when there is none to show.
    Q_PROPERTY(QString currentEmail READ currentEmail NOTIFY changed)
    Q_PROPERTY(QString newEmail READ newEmail WRITE setNewEmail NOTIFY changed)
    Q_PROPERTY(bool isNewEmailValid READ isNewEmailValid NOTIFY changed)
    Q_PROPERTY(QString otpCode READ otpCode WRITE setOtpCode NOTIFY changed)
    Q_PROPERTY(QString pendingEmail READ pendingEmail NOTIFY changed)
    Q_PROPERTY(bool showOTPStep READ showOTPStep NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)

public:
    // relayDomain is "@" and the service's relay domain.
    EmailManagementModel(
        APIClient& api, QString relayDomain, std::function<void()> onComplete, QObject* parent = nullptr);
    ~EmailManagementModel() override;

    bool shown() const { return m_shown; }
    bool isRelayAccount() const;
    QString titleText() const;
    QString currentEmail() const;
    const QString& newEmail() const { return m_newEmail; }
    void setNewEmail(const QString& email);
    // An "@", a "." and six characters at least, on the text as typed.
    bool isNewEmailValid() const;
    const QString& otpCode() const { return m_otpCode; }
    void setOtpCode(const QString& code);
    const QString& pendingEmail() const { return m_pendingEmail; }
    bool showOTPStep() const { return m_showOTPStep; }
    bool isLoading() const { return m_isLoading; }
    const QString& errorMessage() const { return m_errorMessage; }

    void open(std::optional<User> user);
    // Cancel; nothing while a request runs.
    Q_INVOKABLE void close();
    Q_INVOKABLE void sendCode();
    Q_INVOKABLE void verifyCode();

    Task<> runSendCode(std::stop_token stop = {});
    Task<> runVerifyCode(std::stop_token stop = {});

Q_SIGNALS:
    void shownChanged();
    void changed();

private:
    void setLoading(bool loading);
    void hide();

    APIClient& m_api;
    QString m_relayDomain;
    std::function<void()> m_onComplete;
    bool m_shown = false;
    std::optional<User> m_user;
    QString m_newEmail;
    QString m_otpCode;
    QString m_pendingEmail;
    bool m_showOTPStep = false;
    bool m_isLoading = false;
    QString m_errorMessage;
    TaskScope m_tasks;
};

} // namespace tavik
