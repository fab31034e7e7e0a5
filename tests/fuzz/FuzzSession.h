// The whole session over fakes, signed in, for the targets that drive a screen's model through a sequence of
// the service's replies: every request gets the reply of the moment, and a task that the reply makes fail just ends.
#pragma once

#include "vpn/ManagerFixture.h"

namespace tavik::fuzz {

struct SignedInSession : test::SessionWorld {
    SignedInSession() { keychain.save(QStringLiteral("token"), KeychainManager::kAuthToken); }

    // Whatever is asked of the service from now on gets this reply.
    void answerEverythingWith(QByteArray body)
    {
        http.handler = [body](const HttpRequest&) { return test::HttpBehaviour::answer(200, body); };
    }

    template <typename T> void await(Task<T> task)
    {
        try {
            drive(std::move(task));
        } catch (const APIError&) {
        } catch (const Error&) {
        }
    }
};

} // namespace tavik::fuzz
