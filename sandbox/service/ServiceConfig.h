// The names the stand-in answers to and the addresses it hands out. The defaults are the sandbox's own hosts: all
// under .test, all addresses from 192.88.99.0/24.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavik::sandbox {

struct ServiceConfig {
    // Where the API lives; requests on this host under this path reach the endpoints.
    QString apiBase = QStringLiteral("https://api.tavik.test/api/v2");
    // The second API host, which takes every request in its tunnelled GET form.
    QString fallbackHost = QStringLiteral("api2.tavik.test");
    // The web site: the subscription feeds live under /sub/ there.
    QString site = QStringLiteral("tavik.test");
    // How a relay address ends: an account with one has no real address of its own yet.
    QString relayEmailDomain = QStringLiteral("@relay.tavik.test");
    // The IP-information service that names the caller's network provider and country.
    QString ipInfoHost = QStringLiteral("ipinfo.tavik.test");
    // The DNS-over-HTTPS resolvers, by host; they answer for names under .test.
    QStringList resolverHosts = {QStringLiteral("192.88.99.53"), QStringLiteral("192.88.99.54")};
    // Where the service's VPN servers live: each server's host is a name under this domain.
    QString serverDomain = QStringLiteral("vpn.tavik.test");
    // Addresses of the infrastructure hosts; the VPN servers get theirs from the catalogue.
    QMap<QString, QString> hostAddresses = {
        {QStringLiteral("api.tavik.test"), QStringLiteral("192.88.99.2")},
        {QStringLiteral("api2.tavik.test"), QStringLiteral("192.88.99.3")},
        {QStringLiteral("tavik.test"), QStringLiteral("192.88.99.4")},
        // The identity provider that stands in for Google and Apple.
        {QStringLiteral("accounts.tavik.test"), QStringLiteral("192.88.99.70")},
        {QStringLiteral("ipinfo.tavik.test"), QStringLiteral("192.88.99.5")},
        {QStringLiteral("probe.tavik.test"), QStringLiteral("192.88.99.6")},
        {QStringLiteral("probe1.tavik.test"), QStringLiteral("192.88.99.6")},
        {QStringLiteral("probe2.tavik.test"), QStringLiteral("192.88.99.7")},
        {QStringLiteral("probe3.tavik.test"), QStringLiteral("192.88.99.8")},
        {QStringLiteral("probe4.tavik.test"), QStringLiteral("192.88.99.9")},
        {QStringLiteral("echo.tavik.test"), QStringLiteral("192.88.99.60")},
        // The echo site's second address, over plain HTTP, for a test to place inside a direct-routing region.
        {QStringLiteral("region.echo.tavik.test"), QStringLiteral("192.88.99.61")},
    };
    // The desktop clients registered with the stand-in Google, each identifier with its client secret.
    QMap<QString, QString> googleClients = {
        {QStringLiteral("tavik-desktop.google.tavik.test"), QStringLiteral("tavik-desktop-secret.google.tavik.test")}};
    // The service's page on the site that the stand-in Apple posts its answers to, the one redirect it allows.
    QString appleReturnPath = QStringLiteral("/auth/apple/return");
    // Length of the trial a new account gets, so that it can connect at once.
    int trialDays = 3;
    // Told of each access key's identifier as it is made, so that the sandbox's VPN servers can take it at once.
    std::function<void(const QString& uuid)> keyIssued;
    // Told of every secret that the client comes to hold: the passwords it sends, the tokens it is given, its
    // subscription's token. The sandbox checks that none of them shows where it must not. None by default.
    std::function<void(const QString& secret)> secretShared;
    // Where the lines for the person at the sandbox console go: codes sent, seeded accounts. None by default.
    std::function<void(const QString&)> console;
    // Each code sent to an address, as the mail would carry it. None by default.
    std::function<void(const QString& email, const QString& code)> codeSent;
};

} // namespace tavik::sandbox
