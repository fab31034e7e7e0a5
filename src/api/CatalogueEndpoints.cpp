// The server catalogue, the plans and orders, and the support chat's read mark.
#include "api/APIClient.h"
#include "base/Text.h"
#include "models/KeychainManager.h"
#include "models/LogStore.h"
#include "platform/DeviceFacts.h"

namespace tavik {

using namespace Qt::StringLiterals;

// Only two catalogue languages are asked for: a Russian locale gives "ru", and any other, German
// for instance, gives "en". The server and country lists both take it from here, so the two
// requests cannot disagree.
QString APIClient::serverListLanguage() const
{
    return m_device.locale().language() == QLocale::Russian ? u"ru"_s : u"en"_s;
}

Task<ServersResponse> APIClient::fetchAvailableServers(std::stop_token stop)
{
    co_return co_await request<ServersResponse>(get(u"/servers/available?lang="_s + serverListLanguage()), stop);
}

Task<CountriesResponse> APIClient::fetchCountries(std::stop_token stop)
{
    Call call = get(u"/servers/countries?lang="_s + serverListLanguage());
    // Marked as needing no sign-in, unlike the server list above, which leaves the call as get()
    // made it.
    call.requiresAuth = false;
    co_return co_await request<CountriesResponse>(std::move(call), stop);
}

// Makes up to two attempts: first with the stored token, then without it. The flag in Plans tells
// the caller which one answered, true for the request with the token. An error from the second
// attempt goes to the caller.
Task<APIClient::Plans> APIClient::fetchPaymentPlans(std::stop_token stop)
{
    const auto token = m_keychain.read(KeychainManager::kAuthToken);
    if (token && !text::isBlank(*token)) {
        Call withToken = get(u"/payments/plans"_s);
        // A 401 here must not end the session, because the plans can still be had without the
        // token.
        withToken.clearSessionOn401 = false;
        try {
            co_return Plans {co_await request<PurchasePlansResponse>(std::move(withToken), stop), true};
        } catch (const APIError& error) {
            // A cancelled call ends here; it does not try again without the token.
            if (stop.stop_requested())
                throw;
            logPlansRetry(error);
        }
    }
    // Reached when the token is missing or blank, or when the first attempt failed with an
    // APIError. An exception of another type has already left the function.
    Call withoutToken = get(u"/payments/plans"_s);
    withoutToken.requiresAuth = false;
    co_return Plans {co_await request<PurchasePlansResponse>(std::move(withoutToken), stop), false};
}

Task<PurchaseOrderResponse> APIClient::createPaymentOrder(QString planId, QString currency, std::stop_token stop)
{
    const QJsonObject body {{u"plan_id"_s, planId}, {u"currency"_s, currency}};
    co_return co_await request<PurchaseOrderResponse>(post(u"/payments/create-order"_s, body), stop);
}

Task<OkResponse> APIClient::markSupportRead(qint64 messageId, std::stop_token stop)
{
    co_return co_await request<OkResponse>(post(u"/user/support/read"_s, {{u"message_id"_s, messageId}}), stop);
}

// Gives a fixed label and none of the error's own text. Anything that is not an APIError is told
// apart only as "Error" or "exception".
QString APIClient::shortErrorKind(const std::exception& error)
{
    const auto* api = dynamic_cast<const APIError*>(&error);
    if (!api)
        return dynamic_cast<const Error*>(&error) ? u"Error"_s : u"exception"_s;
    switch (api->kind()) {
    case APIError::Kind::networkError:
        return u"network"_s;
    case APIError::Kind::decodingError:
        return u"decoding"_s;
    case APIError::Kind::unauthorized:
        return u"401"_s;
    case APIError::Kind::forbidden:
        return u"403"_s;
    case APIError::Kind::notFound:
        return u"404"_s;
    case APIError::Kind::rateLimitExceeded:
        return u"429"_s;
    case APIError::Kind::noToken:
        return u"no token"_s;
    // These four kinds share one label. The switch has no default, so a compiler can warn about a
    // new kind; the return after it covers a value outside the list.
    case APIError::Kind::validationError:
    case APIError::Kind::serverError:
    case APIError::Kind::invalidURL:
    case APIError::Kind::subscriptionExpired:
        return u"server"_s;
    }
    return u"server"_s;
}

void APIClient::logPlansRetry(const std::exception& error)
{
    m_log.log(LogCategory::info,
        u"Plans: request with token failed ("_s + shortErrorKind(error) + u"), retrying without token"_s);
}

} // namespace tavik
