// An API client wired over fakes: a scripted HTTP client on the virtual clock, an in-memory keychain, preferences
// and application group, and a log in a temporary container.
#pragma once

#include "ClientSurroundings.h"
#include "api/APIClient.h"
#include "models/DeviceIdentity.h"
#include "models/KeychainManager.h"
#include "models/LogStore.h"
#include "support/FakeHttp.h"
#include "support/Fakes.h"
#include "support/RunTask.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavik::test {

class APIClientTest : public ::testing::Test, protected ClientSurroundings {
protected:
    FakeHttpClient http {clock};
    APIFallbackState state {clock};
    APIFallbackTransport transport {http, state, clock,
        {QUrl(QStringLiteral("https://api.tavik.test")), QUrl(QStringLiteral("https://api2.tavik.test"))}};
    APIClient api {transport, http, keychain, identity, device, preferences, notifications, log, clock,
        {QStringLiteral("https://api.tavik.test/api/v2"), QStringLiteral("https://ipinfo.tavik.test")}};

    void signIn(const QString& token = QStringLiteral("token-1")) { keychain.save(token, KeychainManager::kAuthToken); }
    void answer(int status, QByteArray body)
    {
        http.script(QStringLiteral("api.tavik.test"), {HttpBehaviour::answer(status, std::move(body))});
    }

    template <typename T> T call(Task<T> task)
    {
        return test::run(std::move(task), [this] { clock.advance(std::chrono::milliseconds(100)); });
    }

    // The APIError a task ends with.
    template <typename T> APIError failure(Task<T> task)
    {
        try {
            call(std::move(task));
        } catch (const APIError& error) {
            return error;
        }
        ADD_FAILURE() << "the call succeeded";
        return APIError(APIError::Kind::serverError);
    }

    const HttpRequest& lastRequest() const { return http.sent.last(); }
    QJsonObject lastBody() const { return QJsonDocument::fromJson(lastRequest().body.value_or(QByteArray())).object(); }
};

} // namespace tavik::test
