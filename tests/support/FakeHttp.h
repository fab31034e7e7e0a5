// A scripted HTTP client on the injected clock: each request is answered by a handler, after the delay it names.
#pragma once

#include "platform/Http.h"

#include <QHash>

namespace tavik::test {

struct HttpBehaviour {
    Duration delay {0};
    // A reply, or else a failure; with neither, the request never ends until it is cancelled.
    std::optional<HttpResponse> reply;
    std::optional<URLError> failure;

    static HttpBehaviour answer(int status, QByteArray body = {}, Duration after = Duration(0));
    static HttpBehaviour fail(URLError code, Duration after = Duration(0));
    static HttpBehaviour hang();
};

class FakeHttpClient : public HttpClient {
public:
    explicit FakeHttpClient(Clock& clock)
        : m_clock(clock)
    {
    }

    using Handler = std::function<HttpBehaviour(const HttpRequest&)>;
    // Every request goes to the handler; without one, to the behaviours scripted for its host, in turn, the last
    // one repeating.
    Handler handler;
    void script(const QString& host, QList<HttpBehaviour> behaviours) { m_scripts.insert(host, behaviours); }

    Task<HttpResponse> send(HttpRequest request, std::stop_token stop) override;
    std::unique_ptr<HttpSession> makeEphemeralSession(bool waitsForConnectivity) override;
    Task<HttpResponse> download(
        HttpRequest request, QString destination, DownloadProgress progress, std::stop_token stop) override;

    QList<HttpRequest> sent;
    QList<HttpRequest> cancelled;
    int ephemeralSessions = 0;
    QList<bool> ephemeralSent;

    QList<HttpRequest> sentTo(const QString& host) const;

private:
    friend class FakeEphemeralSession;
    Task<HttpResponse> answer(HttpRequest request, std::stop_token stop, bool ephemeral);

    Clock& m_clock;
    QHash<QString, QList<HttpBehaviour>> m_scripts;
};

} // namespace tavik::test
