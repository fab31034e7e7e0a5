// The sheet that sets a first password on an account without one, or changes the password: the new one twice,
// and the current one when there is one, with a strength meter that judges the new one as it is typed. Saving
// needs eight characters, a matching confirmation and, to change, the current password. A reply that says it did
// not succeed keeps the sheet open with the service's words and the typed texts.
#pragma once

#include "base/TaskScope.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <stop_token>

namespace tavik {

class APIClient;

class PasswordSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the sign-in methods screen")

    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    // Change mode: the current password is asked for.
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY changed)
    Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
    Q_PROPERTY(QString currentPassword READ currentPassword WRITE setCurrentPassword NOTIFY changed)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY changed)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY changed)
    Q_PROPERTY(int strengthScore READ strengthScore NOTIFY changed)
    Q_PROPERTY(QString strengthText READ strengthText NOTIFY changed)
    // "critical", "pending" or "positive".
    Q_PROPERTY(QString strengthTone READ strengthTone NOTIFY changed)
    Q_PROPERTY(bool showsMismatch READ showsMismatch NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)

public:
    PasswordSheetModel(APIClient& api, std::function<void()> onComplete, QObject* parent = nullptr);
    ~PasswordSheetModel() override;

    bool shown() const { return m_shown; }
    bool hasPassword() const { return m_hasPassword; }
    QString titleText() const;
    const QString& currentPassword() const { return m_currentPassword; }
    void setCurrentPassword(const QString& password);
    const QString& newPassword() const { return m_newPassword; }
    void setNewPassword(const QString& password);
    const QString& confirmPassword() const { return m_confirmPassword; }
    void setConfirmPassword(const QString& password);
    // 0 to 4: eight characters, twelve, an ASCII capital, an ASCII digit or one of "!@#$%^&*".
    int strengthScore() const;
    QString strengthText() const;
    QString strengthTone() const;
    bool showsMismatch() const;
    bool canSave() const;
    bool isLoading() const { return m_isLoading; }
    const QString& errorMessage() const { return m_errorMessage; }

    void open(bool hasPassword);
    // Cancel; nothing while the request runs.
    Q_INVOKABLE void close();
    Q_INVOKABLE void save();

    Task<> runSave(std::stop_token stop = {});

Q_SIGNALS:
    void shownChanged();
    void changed();

private:
    void setText(QString& field, const QString& text);
    void setLoading(bool loading);

    APIClient& m_api;
    std::function<void()> m_onComplete;
    bool m_shown = false;
    bool m_hasPassword = false;
    QString m_currentPassword;
    QString m_newPassword;
    QString m_confirmPassword;
    bool m_isLoading = false;
    QString m_errorMessage;
    TaskScope m_tasks;
};

} // namespace tavik
