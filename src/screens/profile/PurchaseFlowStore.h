// The purchase flow as the whole application shares it: whether the plans sheet is asked for, and whether the user
// left for the web payment page, in which case the next activation of the application reloads the profile, at once
// and again a little later, when the payment has had time to arrive. The sheet is offered only while the service
// allows purchase links; when it stops allowing them, a sheet that is up goes.
#pragma once

#include "base/Clock.h"
#include "base/TaskScope.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <stop_token>

namespace tavik {

class Notifications;
class RemoteAppConfigStore;

class PurchaseFlowStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application's wiring")
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)

public:
    static constexpr Duration presentationDelay = std::chrono::milliseconds(350);
    static constexpr Duration secondRefreshDelay = std::chrono::seconds(8);

    PurchaseFlowStore(
        RemoteAppConfigStore& remoteConfig, Notifications& notifications, Clock& clock, QObject* parent = nullptr);
    ~PurchaseFlowStore() override;

    bool isPresented() const { return m_isPresented; }
    // Asks for the sheet, when purchase links are allowed; otherwise nothing happens.
    Q_INVOKABLE void present();
    // The sheet closed, whichever way.
    Q_INVOKABLE void dismiss();
    // Waits a moment, so that whatever asked can close first, then presents. A cancelled wait presents at once.
    Task<> presentAfterDelay(std::stop_token stop = {});

    bool awaitingPaymentReturn() const { return m_awaitingPaymentReturn; }
    void setAwaitingPaymentReturn(bool awaiting) { m_awaitingPaymentReturn = awaiting; }
    // Each time the application comes to the front.
    void handleAppActivation();

Q_SIGNALS:
    void isPresentedChanged();

private:
    void setPresented(bool presented);
    Task<> refreshAgainLater(std::stop_token stop);

    RemoteAppConfigStore& m_remoteConfig;
    Notifications& m_notifications;
    Clock& m_clock;
    bool m_isPresented = false;
    bool m_awaitingPaymentReturn = false;
    TaskScope m_tasks;
};

} // namespace tavik
