/*
 * Plain sends, sends through an ephemeral session and downloads all end in answer(), which records
 * the request, picks a behaviour, waits out its delay and then replies or fails. The ephemeral
 * session is only a thin front that marks its requests as such, so both kinds share one record and
 * one set of scripts.
 */
#include "support/FakeHttp.h"

#include <QFile>

namespace tavik::test {

using namespace Qt::StringLiterals;

HttpBehaviour HttpBehaviour::answer(int status, QByteArray body, Duration after)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return {after, response, std::nullopt};
}

HttpBehaviour HttpBehaviour::fail(URLError code, Duration after)
{
    return {after, std::nullopt, code};
}

HttpBehaviour HttpBehaviour::hang()
{
    // Neither reply nor failure is set, which is what answer() takes as a request that hangs.
    return {Duration(0), std::nullopt, std::nullopt};
}

class FakeEphemeralSession : public HttpSession {
public:
    explicit FakeEphemeralSession(FakeHttpClient& client)
        : m_client(client)
    {
    }
    Task<HttpResponse> send(HttpRequest request, std::stop_token stop) override
    {
        return m_client.answer(std::move(request), stop, true);
    }

private:
    // A reference to the client that made the session, which must outlive it.
    FakeHttpClient& m_client;
};

Task<HttpResponse> FakeHttpClient::send(HttpRequest request, std::stop_token stop)
{
    return answer(std::move(request), stop, false);
}

std::unique_ptr<HttpSession> FakeHttpClient::makeEphemeralSession(bool)
{
    ++ephemeralSessions;
    return std::make_unique<FakeEphemeralSession>(*this);
}

Task<HttpResponse> FakeHttpClient::download(
    HttpRequest request, QString destination, DownloadProgress progress, std::stop_token stop)
{
    HttpResponse response = co_await answer(std::move(request), stop, false);
    // Only 200 to 299 counts as a download: a 404 throws here, before the destination is opened,
    // so an existing file there stays as it was.
    if (response.status < 200 || response.status > 299)
        throw urlError(URLError::badServerResponse);
    // Progress is told once, with the whole size as both numbers.
    if (progress)
        progress(response.body.size(), response.body.size());
    QFile file(destination);
    if (!file.open(QIODevice::WriteOnly) || file.write(response.body) != response.body.size())
        throw urlError(URLError::cannotWriteToFile);
    co_return response;
}

QList<HttpRequest> FakeHttpClient::sentTo(const QString& host) const
{
    QList<HttpRequest> matching;
    for (const HttpRequest& each : sent)
        if (each.url.host() == host)
            matching.append(each);
    return matching;
}

Task<HttpResponse> FakeHttpClient::answer(HttpRequest request, std::stop_token stop, bool ephemeral)
{
    sent.append(request);
    ephemeralSent.append(ephemeral);
    // What a request gets when there is no handler and its host has no script.
    HttpBehaviour behaviour = HttpBehaviour::fail(URLError::cannotFindHost);
    if (handler) {
        behaviour = handler(request);
    } else if (auto it = m_scripts.find(request.url.host()); it != m_scripts.end() && !it->isEmpty()) {
        // Takes from the list while more than one is left: of two behaviours, the first request
        // gets the first and every later one the second.
        behaviour = it->size() > 1 ? it->takeFirst() : it->first();
    }
    const bool hangs = !behaviour.reply && !behaviour.failure;
    try {
        // A hang is a sleep of 365 days on the injected clock, so a test has to stop the request
        // rather than wait it out.
        co_await m_clock.sleep(hangs ? Duration(std::chrono::hours(24 * 365)) : behaviour.delay, stop);
    } catch (const Cancelled&) {
        // A stop during the delay is noted and reaches the caller as a URL error, not as
        // Cancelled.
        cancelled.append(request);
        throw urlError(URLError::cancelled, u"cancelled"_s);
    }
    if (behaviour.failure)
        throw urlError(*behaviour.failure);
    HttpResponse response = *behaviour.reply;
    response.url = request.url;
    co_return response;
}

} // namespace tavik::test
