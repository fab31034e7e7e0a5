// Routes a fake HTTP client's requests to the stand-in service, called directly under the virtual clock.
#pragma once

#include "sandbox/service/AccountService.h"
#include "support/FakeHttp.h"

namespace tavik::test {

inline FakeHttpClient::Handler routeTo(sandbox::AccountService& service)
{
    return [&service](const HttpRequest& request) {
        sandbox::Request incoming {request.method, request.url, {}, request.body.value_or(QByteArray()), {}};
        for (const HttpHeader& header : request.headers)
            incoming.headers.append({header.name, header.value});
        const sandbox::Reply reply = service.handle(incoming);
        if (reply.stalled)
            return HttpBehaviour::hang();
        HttpBehaviour answer = HttpBehaviour::answer(reply.status, reply.body, reply.delay);
        for (const auto& [name, value] : reply.headers)
            answer.reply->headers.append({name, value});
        return answer;
    };
}

} // namespace tavik::test
