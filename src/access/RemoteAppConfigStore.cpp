/*
 * Fetches the client's switches from the service and hands the outcome to apply, the one place
 * that changes them and signals the difference. A reply first delivers its probe hosts, then its
 * switches; a failure the caller did not ask for reaches apply as two switches off. Each refresh
 * draws a number before it suspends, and that number decides afterwards whether its outcome still
 * counts.
 */
#include "access/RemoteAppConfigStore.h"

#include "api/APIClient.h"
#include "models/AppConfigResponse.h"
#include "platform/KeyValueStore.h"

namespace tavik {

using namespace Qt::StringLiterals;

RemoteAppConfigStore::RemoteAppConfigStore(APIClient& api, AppGroup& group, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_group(group)
{
}

Task<> RemoteAppConfigStore::refresh(std::stop_token stop)
{
    const int generation = ++m_refreshGeneration;
    APIClient::Call call = APIClient::get(u"/app-config?platform=catalyst"_s);
    call.requiresAuth = false;
    call.clearSessionOn401 = true;
    std::optional<AppConfigResponse> reply;
    try {
        reply = co_await m_api.request<AppConfigResponse>(std::move(call), stop);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        // Network, status and decoding failures alike; a refresh called off by its caller changes nothing.
        if (stop.stop_requested())
            co_return;
    }
    // Two overlapping refreshes draw 1 and 2; when the first resumes, the counter reads 2, so its
    // reply or failure is dropped, probe hosts included.
    if (generation != m_refreshGeneration)
        co_return;
    if (!reply) {
        apply(false, false);
        co_return;
    }
    // The probe hosts are taken whatever the reply's success says.
    if (reply->probe) {
        if (KeyValueStore* suite = m_group.suite()) {
            suite->set(kProbeWhitelisted, reply->probe->whitelistedHost);
            suite->set(kProbeNeutral, reply->probe->neutralHost);
        }
    }
    apply(reply->externalPurchaseLinksEnabled(), reply->supportChatEnabled());
}

void RemoteAppConfigStore::apply(bool externalPurchaseLinks, bool supportChat)
{
    // Each field is set before its signal goes out, so a slot that reads the getter finds the new
    // value.
    if (!m_hasResolved) {
        m_hasResolved = true;
        Q_EMIT hasResolvedChanged(true);
    }
    if (m_externalPurchaseLinksEnabled != externalPurchaseLinks) {
        m_externalPurchaseLinksEnabled = externalPurchaseLinks;
        Q_EMIT externalPurchaseLinksEnabledChanged(externalPurchaseLinks);
    }
    if (m_supportChatEnabled != supportChat) {
        m_supportChatEnabled = supportChat;
        Q_EMIT supportChatEnabledChanged(supportChat);
    }
}

} // namespace tavik
