// Whether anything on the internet answers while the tunnel is up: a few small HTTPS requests of the application,
// one after another until one is answered, within a deadline. A failure is one error of the session's domain
// (code -4) that names the last request error, if there was one.
#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "platform/Http.h"

#include <QStringList>
#include <QUrl>

#include <stop_token>

namespace tavik {

class ConnectivityProbe {
public:
    static constexpr Duration requestTimeout = std::chrono::seconds(4);
    static constexpr Duration deadline = std::chrono::seconds(15);

    // The four public checks' origins in order (two 204 checks, a captive-portal page, a trace endpoint) and the
    // service's API base, whose version check comes last.
    ConnectivityProbe(HttpClient& http, Clock& clock, QStringList checkOrigins, QString apiBaseUrl);

    // The five addresses, in the order they are tried.
    QList<QUrl> probeAddresses() const;
    // Returns when one address answered with a status from 200 to 399; throws the session's -4 Error otherwise.
    Task<> probeInternetThroughTunnel(std::stop_token stop);

private:
    HttpClient& m_http;
    Clock& m_clock;
    QStringList m_checkOrigins;
    QString m_apiBaseUrl;
};

} // namespace tavik
