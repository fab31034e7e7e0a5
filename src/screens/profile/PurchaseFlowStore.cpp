/*
 * Holds whether the purchase sheet is up and lets it open only while the remote configuration
 * allows purchase links. It also turns the first activation after the payment page into two
 * profile reload requests, one at once and one after a delay, sent through the shared
 * notifications.
 */
#include "screens/profile/PurchaseFlowStore.h"

#include "access/RemoteAppConfigStore.h"
#include "base/Notifications.h"

namespace tavik {

using namespace Qt::StringLiterals;

PurchaseFlowStore::PurchaseFlowStore(
    RemoteAppConfigStore& remoteConfig, Notifications& notifications, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_remoteConfig(remoteConfig)
    , m_notifications(notifications)
    , m_clock(clock)
{
    QObject::connect(
        &remoteConfig, &RemoteAppConfigStore::externalPurchaseLinksEnabledChanged, this, [this](bool enabled) {
            // Withdrawing the permission closes an open sheet; granting it opens nothing.
            if (!enabled)
                dismiss();
        });
}

PurchaseFlowStore::~PurchaseFlowStore() = default;

void PurchaseFlowStore::present()
{
    if (m_remoteConfig.externalPurchaseLinksEnabled())
        setPresented(true);
}

void PurchaseFlowStore::dismiss()
{
    setPresented(false);
}

Task<> PurchaseFlowStore::presentAfterDelay(std::stop_token stop)
{
    co_await m_clock.sleepUnlessStopped(presentationDelay, stop);
    present();
}

void PurchaseFlowStore::handleAppActivation()
{
    // Ordinary activations, with no payment awaited, cause no reload.
    if (!m_awaitingPaymentReturn)
        return;
    // Lowered before the request goes out, so one payment visit is answered once, however often
    // the application is activated afterwards.
    m_awaitingPaymentReturn = false;
    Q_EMIT m_notifications.refreshProfile();
    // The payment may reach the service a little after the user is back.
    m_tasks.spawn(u"profile reload after the payment page"_s,
        [this](std::stop_token stop) { return refreshAgainLater(std::move(stop)); });
}

Task<> PurchaseFlowStore::refreshAgainLater(std::stop_token stop)
{
    // Only the store's own end cancels the wait, and then nobody is left to reload.
    if (co_await m_clock.sleepUnlessStopped(secondRefreshDelay, stop))
        Q_EMIT m_notifications.refreshProfile();
}

void PurchaseFlowStore::setPresented(bool presented)
{
    // Only a real change is announced, so repeated calls to present or dismiss are harmless.
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    Q_EMIT isPresentedChanged();
}

} // namespace tavik
