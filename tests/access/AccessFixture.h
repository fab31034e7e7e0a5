// The access configuration over fakes: the API client of the API tests, routed by path to scripted replies, a
// session state in plain members, a catalogue in a list, and the virtual clock, which moves only when told to.
#pragma once

#include "access/AccessConfiguration.h"
#include "api/APIClientFixture.h"
#include "support/FakeAccessState.h"
#include "support/FakeCatalogue.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tavik::test {

// Gives the access tests a scripted server and an access configuration that talks to it. A test
// first fills the route table with the reply helpers, then runs a call through drive or lets loose
// work finish with settle, and reads the outcome from the stored preferences and the request
// counts. The HTTP handler joins the two halves: it turns each request into a route key, counts it
// and answers from the table.
class AccessTest : public APIClientTest {
protected:
    static inline const QString feedUrl = QStringLiteral("https://sub.tavik.test/feed/abc");

    AccessTest()
    {
        signIn();
        // The table is read at the time of each request, so a test may script or change a reply
        // after construction, even between two calls.
        http.handler = [this](const HttpRequest& request) {
            QString path = request.url.path();
            // Route keys carry no API prefix: a request for /api/v2/user/config is looked up and
            // counted as /user/config.
            path.remove(QStringLiteral("/api/v2"));
            // The feed serves its links, or its configurations when asked for JSON.
            if (path == u"/feed/abc" && request.header("X-Tavik-Format"))
                path = QStringLiteral("/feed/abc.json");
            // Counted after the rewriting and before the lookup, so a request without a scripted
            // reply counts too, and the feed's two forms are counted apart.
            ++asked[path];
            return routes.value(path, HttpBehaviour::answer(404, R"({"message":"Not found"})"));
        };
    }

    void reply(const QString& path, const QJsonValue& body, Duration after = Duration(0))
    {
        // A second reply for the same path replaces the first; replies do not queue up.
        routes.insert(path, HttpBehaviour::answer(200, json::compact(body), after));
    }
    void refuse(const QString& path, int status, const QString& code = {})
    {
        const QJsonObject body {{QStringLiteral("message"), QStringLiteral("refused")},
            {QStringLiteral("error"), QJsonObject {{QStringLiteral("code"), code}}}};
        routes.insert(path, HttpBehaviour::answer(status, json::compact(body)));
    }
    void replySubscription(const QStringList& links, const QString& address = {}, qint64 keyId = 7)
    {
        reply(QStringLiteral("/user/subscription"),
            QJsonObject {{QStringLiteral("success"), true},
                {QStringLiteral("subscription"),
                    QJsonObject {{QStringLiteral("key_id"), keyId}, {QStringLiteral("uuid"), QStringLiteral("u-1")},
                        {QStringLiteral("subscription_url"), address},
                        {QStringLiteral("links"), QJsonArray::fromStringList(links)},
                        {QStringLiteral("servers"), QJsonArray()}, {QStringLiteral("base64"), QString()},
                        {QStringLiteral("servers_count"), 0}, {QStringLiteral("protocols_count"), 0}}}});
    }
    void replyFeed(const QStringList& links)
    {
        // Only the plain form is scripted here, one link per line. A request for the JSON form
        // still gets a 404 unless /feed/abc.json has a route of its own.
        routes.insert(QStringLiteral("/feed/abc"), HttpBehaviour::answer(200, links.join(u'\n').toUtf8()));
    }
    void replyUserConfig(const QStringList& rawLinks, qint64 keyId = 3)
    {
        reply(QStringLiteral("/user/config"),
            QJsonObject {{QStringLiteral("success"), true},
                {QStringLiteral("configs"),
                    QJsonArray {QJsonObject {{QStringLiteral("key_id"), keyId},
                        {QStringLiteral("uuid"), QStringLiteral("u-1")}, {QStringLiteral("servers"), QJsonArray()},
                        {QStringLiteral("raw_links"), QJsonArray::fromStringList(rawLinks)}}}}});
    }
    // The default key ids of the three account replies differ (7, 3 and 9), so a stored key id can
    // show which reply it came from.
    void replyNewKey(const QStringList& links, const QString& connectionString = {}, qint64 keyId = 9)
    {
        QJsonObject config {{QStringLiteral("key_id"), keyId}, {QStringLiteral("uuid"), QStringLiteral("u-1")},
            {QStringLiteral("links"), QJsonArray::fromStringList(links)}};
        // Without a connection string the field is absent from the reply, not present and empty.
        if (!connectionString.isEmpty())
            config.insert(QStringLiteral("connection_string"), connectionString);
        reply(QStringLiteral("/user/generate-key"),
            QJsonObject {{QStringLiteral("success"), true}, {QStringLiteral("config"), config}});
    }

    // Runs the task, waking every sleeper whose time has come but moving no time.
    template <typename T> T drive(Task<T> task)
    {
        return test::run(std::move(task), [this] { clock.advance(Duration(0)); });
    }
    // Lets the work nobody awaits finish, as far as it can without time moving on.
    void settle()
    {
        // Events and sleepers take turns because a woken sleeper may post new events, and those
        // may start new sleeps. The fixed count ends the loop even when work keeps rescheduling
        // itself.
        for (int turn = 0; turn < 50; ++turn) {
            QCoreApplication::processEvents();
            clock.advance(Duration(0));
        }
    }

    QString stored() const
    {
        // The marker keeps a missing value apart from a stored empty string.
        return preferences.string(StoredLink::kConnectionString).value_or(QStringLiteral("<none>"));
    }
    std::optional<QString> storedServerId() const { return preferences.string(StoredLink::kConnectionStringServerId); }
    std::optional<qint64> storedKeyId() const { return preferences.integer(StoredLink::kCurrentKeyId); }
    // Takes the path as the route table spells it, without the prefix; a path never requested
    // gives 0.
    int requests(const QString& path) const { return asked.value(path); }

    static Server server(const QString& id, const QString& address, std::optional<QString> transport = {})
    {
        Server s;
        s.id = id;
        s.name = id;
        s.ipAddress = address;
        s.port = 443;
        s.available = true;
        s.transport = std::move(transport);
        return s;
    }

    QHash<QString, HttpBehaviour> routes;
    QHash<QString, int> asked;
    FakeAccessState state;
    FakeNameResolver resolver;
    FakeCatalogue catalogue;
    BypassPlanStore bypassPlan {group, clock};
    // Must stay below the members it is built from, since members are initialized in the order of
    // their declaration.
    AccessConfiguration access {
        {state, api, preferences, group, log, keychain, clock, resolver, catalogue, bypassPlan}};
};

} // namespace tavik::test
