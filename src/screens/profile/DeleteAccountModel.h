// The sheet that deletes the account for good: what will be lost, the account's address typed as confirmation, a
// last question, then the deletion. Only a deletion the service confirms signs the user out; a refusal is shown
// and the account and the session stay. The deletion runs on when the sheet closes meanwhile.
#pragma once

#include "base/TaskScope.h"
#include "models/User.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <stop_token>

namespace tavik {

class APIClient;
class Clock;

class DeleteAccountModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the profile screen")

    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString typed READ typed WRITE setTyped NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    Q_PROPERTY(QString subscriptionLossText READ subscriptionLossText NOTIFY changed)
    Q_PROPERTY(QString confirmationPrompt READ confirmationPrompt NOTIFY changed)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY changed)
    Q_PROPERTY(bool showFinalAlert READ showFinalAlert NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    DeleteAccountModel(APIClient& api, const Clock& clock, std::function<void()> onDeleted, QObject* parent = nullptr);
    ~DeleteAccountModel() override;

    bool shown() const { return m_shown; }
    QString email() const { return m_user ? m_user->email : QString(); }
    const QString& typed() const { return m_typed; }
    void setTyped(const QString& typed);
    // The typed text, trimmed, is the address in any letter case; never for an account without one.
    bool canDelete() const;
    QString subscriptionLossText() const;
    // The whole days from one moment to another by the zone's calendar, so that a day across a clock change is one
    // day all the same; negative when the second moment comes first.
    static qint64 calendarDaysBetween(const QDateTime& from, const QDateTime& to, const QTimeZone& zone);
    QString confirmationPrompt() const;
    bool isDeleting() const { return m_isDeleting; }
    bool showFinalAlert() const { return m_showFinalAlert; }
    const QString& errorText() const { return m_errorText; }

    // Brings the sheet up afresh for the account.
    void open(std::optional<User> user);
    Q_INVOKABLE void close();
    // The delete button: the last question.
    Q_INVOKABLE void requestDelete();
    Q_INVOKABLE void cancelFinalAlert();
    Q_INVOKABLE void confirmDelete();

    Task<> performDelete(std::stop_token stop = {});

Q_SIGNALS:
    void shownChanged();
    void changed();

private:
    APIClient& m_api;
    const Clock& m_clock;
    std::function<void()> m_onDeleted;
    bool m_shown = false;
    std::optional<User> m_user;
    QString m_typed;
    bool m_isDeleting = false;
    bool m_showFinalAlert = false;
    QString m_errorText;
    TaskScope m_tasks;
};

} // namespace tavik
