// The stand-in for the account service: one function from request to reply, with a little state. Tests call it
// directly under the virtual clock; the sandbox serves it over HTTPS. It answers on its own hosts: the API (and the
// fallback host's tunnelled GET form of the same requests), the web site's subscription feeds, the IP-information
// service, the DNS-over-HTTPS resolvers and the connectivity check.
//
// Tests steer it through the methods below, never through HTTP: an endpoint can be made to fail, stall or send
// garbage, and every request is counted per endpoint.
#pragma once

#include "base/Clock.h"
#include "sandbox/service/Accounts.h"
#include "sandbox/service/Catalogue.h"
#include "sandbox/service/Exchange.h"
#include "sandbox/service/Internet.h"
#include "sandbox/service/Misc.h"
#include "sandbox/service/Payments.h"
#include "sandbox/service/Router.h"
#include "sandbox/service/ServiceConfig.h"
#include "sandbox/service/SignInPages.h"
#include "sandbox/service/Subscriptions.h"
#include "sandbox/service/Support.h"

#include <QHash>
#include <QList>

#include <optional>

namespace tavik::sandbox {

// An endpoint as the control interface names it: the method and the path below the API prefix ("/auth/login"),
// or the path on another host ("/sub/{}"). A "{}" segment matches any one segment.
struct Endpoint {
    QByteArray method;
    QString path;
};

enum class Garbage {
    // The first half of the real reply.
    truncatedJson,
    // The real reply's shape with every value of the wrong type: texts become numbers, numbers texts, flags texts.
    wrongTypes,
    // An HTML error page instead of JSON.
    notJson,
};

class AccountService {
public:
    explicit AccountService(Clock& clock, ServiceConfig config = {});
    AccountService(const AccountService&) = delete;
    AccountService& operator=(const AccountService&) = delete;

    Reply handle(const Request& request);

    // ---- Faults ----

    // The endpoint answers with this status and body (the service's error shape when the body is empty), without
    // doing its work. times < 0 means until cleared.
    void fail(const Endpoint& endpoint, int status, const QByteArray& body = {}, int times = -1);
    // The endpoint does its work and then never answers, or answers only after the delay on the service's clock.
    void stall(const Endpoint& endpoint, std::optional<Duration> answerAfter = std::nullopt, int times = -1);
    // The endpoint does its work and answers 200 with garbage of that kind.
    void garble(const Endpoint& endpoint, Garbage kind, int times = -1);
    void clearFaults();

    // ---- What the service saw ----

    int requestCount(const Endpoint& endpoint) const;
    // The body of the last request to the endpoint, as it arrived (for a tunnelled one, after unwrapping).
    std::optional<QByteArray> lastBody(const Endpoint& endpoint) const;
    // Requests that came in the fallback host's tunnelled form.
    int tunnelledCount() const { return m_tunnelled; }

    // ---- The world around the service ----

    Accounts& accounts() { return m_accounts; }
    Support& support() { return m_support; }
    Payments& payments() { return m_payments; }
    Misc& misc() { return m_misc; }
    const Catalogue& catalogue() const { return m_catalogue; }
    Subscriptions& subscriptions() { return m_subscriptions; }
    std::optional<QString> lastCodeFor(const QString& email) const { return m_accounts.lastCodeFor(email); }

    // Back to a fresh start: seeded accounts only, no faults, nothing counted.
    void reset();

private:
    struct Fault {
        Endpoint endpoint;
        enum class Kind { fail, stall, garble } kind = Kind::fail;
        int status = 500;
        QByteArray body;
        std::optional<Duration> delay;
        Garbage garbage = Garbage::truncatedJson;
        int times = -1;
    };
    struct Seen {
        QByteArray method;
        QString path;
        int count = 0;
        QByteArray lastBody;
    };

    Reply api(const Request& request, const QString& path);
    Reply tunnelled(const Request& request);
    Reply dispatch(const Request& request, const QString& path);
    void see(const QByteArray& method, const QString& path, const QByteArray& body);
    void tellOfSecrets(const QByteArray& requestBody, const QByteArray& replyBody) const;
    Fault* faultFor(const QByteArray& method, const QString& path);
    void useUp(Fault& fault);
    static Reply garbled(const Reply& reply, Garbage kind);

    ServiceConfig m_config;
    QString m_apiHost;
    QString m_apiPrefix;
    Accounts m_accounts;
    Catalogue m_catalogue;
    Subscriptions m_subscriptions;
    Support m_support;
    Payments m_payments;
    Misc m_misc;
    Internet m_internet;
    SignInPages m_signInPages;
    Router m_router;
    QList<Fault> m_faults;
    QList<Seen> m_seen;
    int m_tunnelled = 0;
};

} // namespace tavik::sandbox
