// The account's statistics and Telegram link, keys, the carrier, push tokens and the version check.
#include "api/APIClient.h"
#include "models/DeviceIdentity.h"
#include "platform/DeviceFacts.h"

namespace tavik {

using namespace Qt::StringLiterals;

Task<StatsResponse> APIClient::fetchUserStats(QString period, std::stop_token stop)
{
    co_return co_await request<StatsResponse>(get(u"/user/stats?period="_s + pathValue(period)), stop);
}

Task<TelegramLinkCodeResponse> APIClient::telegramLinkCode(std::stop_token stop)
{
    // An empty object, not an absent body.
    co_return co_await request<TelegramLinkCodeResponse>(post(u"/user/telegram/link-code"_s, QJsonObject {}), stop);
}

Task<GenerateKeyResponse> APIClient::generateKey(std::optional<QString> serverId, std::stop_token stop)
{
    QJsonObject body {{u"device_id"_s, m_identity.currentHWID()}};
    if (serverId)
        body.insert(u"server_id"_s, *serverId);
    co_return co_await request<GenerateKeyResponse>(post(u"/user/generate-key"_s, body), stop);
}

Task<std::optional<QString>> APIClient::networkWhoami(QString networkType, std::stop_token stop)
{
    try {
        const auto reply = co_await request<std::optional<NetworkWhoamiResponse>>(
            get(u"/user/network/whoami?network_type="_s + pathValue(networkType)), stop);
        co_return reply ? reply->carrier : std::nullopt;
    } catch (const APIError&) {
        co_return std::nullopt;
    }
}

Task<PushTokenResponse> APIClient::registerPushToken(QString deviceToken, std::stop_token stop)
{
    const QJsonObject body {{u"token"_s, deviceToken}, {u"platform"_s, u"ios"_s},
        {u"app_version"_s, appVersion(m_device)}, {u"build"_s, appBuild(m_device)}};
    co_return co_await request<PushTokenResponse>(post(u"/user/push-token"_s, body), stop);
}

Task<VersionCheckResponse> APIClient::checkVersion(std::stop_token stop)
{
    const QStringList preferred = m_device.locale().uiLanguages();
    const QString language = !preferred.isEmpty() && preferred.first().startsWith(u"ru"_s) ? u"ru"_s : u"en"_s;
    Call call = get(u"/version/check?version="_s + pathValue(appVersion(m_device)) + u"&build="_s
        + pathValue(appBuild(m_device)) + u"&platform=macos&lang="_s + language);
    call.requiresAuth = false;
    co_return co_await request<VersionCheckResponse>(std::move(call), stop);
}

} // namespace tavik
