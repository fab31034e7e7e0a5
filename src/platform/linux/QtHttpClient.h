// HTTP on Qt Network, on the main thread. The shared session keeps its cookies for the life of the client, and its
// connections until they are renewed; an ephemeral session has its own of each. Every send is made once: a body goes
// out through a device that cannot be read twice, so Qt cannot repeat the request when a connection closes, and
// redirects are followed here, not by Qt, so credentials never travel to another origin or over plain http.
#pragma once

#include "base/Clock.h"
#include "platform/Http.h"

#include <QList>
#include <QSslCertificate>

#include <memory>

namespace tavik {

struct QtHttpTransport;

class QtHttpClient final : public HttpClient {
public:
    // The authorities are trusted besides the system's, for a deployment or a test that brings its own.
    explicit QtHttpClient(Clock& clock, const QList<QSslCertificate>& extraCertificateAuthorities = {});
    ~QtHttpClient() override;

    Task<HttpResponse> send(HttpRequest request, std::stop_token stop) override;
    std::unique_ptr<HttpSession> makeEphemeralSession(bool waitsForConnectivity) override;
    Task<HttpResponse> download(
        HttpRequest request, QString destination, DownloadProgress progress, std::stop_token stop) override;

    // The shared session's next requests open connections of their own; those in flight finish on the old ones,
    // which then close. For when the way to the network has changed under the connections kept for reuse.
    void renewConnections();

private:
    std::shared_ptr<QtHttpTransport> m_shared;
};

} // namespace tavik
