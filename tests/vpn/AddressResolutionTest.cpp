// Addresses for the tunnel service: which answer of the DNS-over-HTTPS resolvers counts, how the system's resolver
// and theirs are combined, and that a host text cannot change the query.
#include "vpn/AddressResolution.h"

#include "api/ServiceRoute.h"
#include "support/Fakes.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Addresses in 192.88.99.x stand for public ones throughout, since the code under test does not
// accept documentation ranges such as 203.0.113.x as public.
const QString primary = u"192.88.99.53"_s;
const QString secondary = u"192.88.99.54"_s;

// A resolver's JSON answer holding records of the given types and data, in order.
QByteArray dnsAnswer(const QList<std::pair<int, QString>>& records)
{
    QJsonArray answer;
    // The type is written as a JSON number, as resolvers send it: 1 is an A record and 5 a
    // canonical name. The order of the records is kept because the first usable one wins.
    for (const auto& [type, data] : records)
        answer.append(QJsonObject {{u"name"_s, u"host.example."_s}, {u"type"_s, type}, {u"data"_s, data}});
    return QJsonDocument(QJsonObject {{u"Status"_s, 0}, {u"Answer"_s, answer}}).toJson();
}

HttpBehaviour records(const QList<std::pair<int, QString>>& list)
{
    // The status is fixed at 200, so only the records decide whether the answer counts.
    return HttpBehaviour::answer(200, dnsAnswer(list));
}

// Joins the resolution to a scripted HTTP client, a scripted system resolver and a virtual clock.
// The clock and both fakes are declared first because the resolution is built from them.
class AddressResolutionTest : public ::testing::Test {
protected:
    template <typename T> T drive(Task<T> task)
    {
        // Time passes only through this callback, 100 ms at a step, so a five-second failure takes
        // about fifty steps and no real waiting.
        return test::run(std::move(task), [this] { clock.advance(100ms); });
    }
    void resolvers(const HttpBehaviour& first, const HttpBehaviour& second)
    {
        // Scripts are chosen by host, so each resolver can behave differently whatever the order
        // of the requests.
        http.script(primary, {first});
        http.script(secondary, {second});
    }
    void systemAnswers(const QString& host, const QString& address)
    {
        // A host without an entry here is one the system cannot resolve.
        resolver.answers.insert(host, {QHostAddress(address)});
    }

    VirtualClock clock;
    FakeHttpClient http {clock};
    FakeNameResolver resolver;
    AddressResolution resolution {http, resolver, u"https://"_s + primary, u"https://"_s + secondary};
};

TEST_F(AddressResolutionTest, TakesTheFirstPublicARecordOfTheFirstResolverThatHasOne)
{
    // The number of requests shows whether the second resolver was asked: 1 means that the first
    // one's answer was enough.
    struct Case {
        const char* name;
        HttpBehaviour first;
        HttpBehaviour second;
        std::optional<QString> expected;
        int requests;
    };
    const HttpBehaviour good = records({{1, u"192.88.99.20"_s}});
    const QList<Case> cases {
        {"canonical names only", records({{5, u"alias.example."_s}}), good, u"192.88.99.20"_s, 2},
        {"a private record, then a public one", records({{1, u"10.1.2.3"_s}, {1, u"192.88.99.7"_s}}), good,
            u"192.88.99.7"_s, 1},
        {"a status other than 200", HttpBehaviour::answer(503, dnsAnswer({{1, u"192.88.99.8"_s}})), good,
            u"192.88.99.20"_s, 2},
        {"a body that is not JSON", HttpBehaviour::answer(200, "<html>busy</html>"), good, u"192.88.99.20"_s, 2},
        {"no Answer member", HttpBehaviour::answer(200, R"({"Status":3})"), good, u"192.88.99.20"_s, 2},
        {"a type given as text", HttpBehaviour::answer(200, R"({"Answer":[{"type":"1","data":"192.88.99.9"}]})"), good,
            u"192.88.99.20"_s, 2},
        {"a transport failure", HttpBehaviour::fail(URLError::timedOut, 5s), good, u"192.88.99.20"_s, 2},
        {"both failing", HttpBehaviour::answer(500), HttpBehaviour::answer(200, "not json"), std::nullopt, 2},
        {"only reserved records", records({{1, u"127.0.0.1"_s}}), records({{1, u"203.0.113.5"_s}}), std::nullopt, 2},
    };
    for (const Case& each : cases) {
        // Emptied for each case, or the count would include earlier requests.
        http.sent.clear();
        resolvers(each.first, each.second);
        EXPECT_EQ(drive(resolution.resolveViaDoH(u"host.example"_s, {})), each.expected) << each.name;
        EXPECT_EQ(http.sent.size(), each.requests) << each.name;
    }
}

TEST_F(AddressResolutionTest, AsksEachResolverInItsOwnFormWithTheHostAsOneQueryValue)
{
    resolvers(HttpBehaviour::answer(500), HttpBehaviour::answer(500));
    // Pasted in unescaped, the ampersand would add a second type to the query and the hash would
    // cut off the rest as a fragment. Both resolvers fail so that both forms of request are sent.
    drive(resolution.resolveViaDoH(u"evil.example&type=AAAA#x"_s, {}));
    ASSERT_EQ(http.sent.size(), 2);
    for (const auto& [request, path] :
        {std::pair {http.sent.at(0), u"/dns-query"_s}, std::pair {http.sent.at(1), u"/resolve"_s}}) {
        EXPECT_EQ(request.url.path(), path);
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.timeout, AddressResolution::dohTimeout);
        EXPECT_EQ(request.header("Accept"), "application/dns-json");
        const QUrlQuery query(request.url);
        // Decoding must give back the whole host text, which shows that it travelled as a single
        // value.
        EXPECT_EQ(query.queryItemValue(u"name"_s, QUrl::FullyDecoded), u"evil.example&type=AAAA#x"_s);
        // Exactly one type is present and it is A, so the AAAA in the host text did not become a
        // parameter.
        EXPECT_EQ(query.allQueryItemValues(u"type"_s), QStringList {u"A"_s});
        EXPECT_TRUE(request.url.fragment().isEmpty());
    }
    EXPECT_EQ(http.sent.at(0).url.host(), primary);
    EXPECT_EQ(http.sent.at(1).url.host(), secondary);
}

TEST_F(AddressResolutionTest, AServerAddressIsThePublicAnswerOfTheFirstSourceThatHasOne)
{
    // Besides the result, each case gives the names put to the system's resolver, in order, so a
    // needless lookup fails the test too.
    struct Case {
        const char* name;
        QString address;
        QString link;
        QList<std::pair<QString, QString>> system;
        HttpBehaviour doh;
        QString expected;
        QStringList systemAsked;
    };
    const QString link = u"vless://id@link.example:443?security=tls"_s;
    const HttpBehaviour dohFails = HttpBehaviour::answer(500);
    const QList<Case> cases {
        {"a public literal", u"192.88.99.30"_s, link, {}, dohFails, u"192.88.99.30"_s, {}},
        {"the system's answer for the address", u"srv.example"_s, link, {{u"srv.example"_s, u"192.88.99.31"_s}},
            dohFails, u"192.88.99.31"_s, {u"srv.example"_s}},
        {"the system's answer for the link's host", u"srv.example"_s, link, {{u"link.example"_s, u"192.88.99.32"_s}},
            dohFails, u"192.88.99.32"_s, {u"srv.example"_s, u"link.example"_s}},
        {"a private system answer, then the resolvers", u"srv.example"_s, link, {{u"srv.example"_s, u"10.0.0.5"_s}},
            records({{1, u"192.88.99.33"_s}}), u"192.88.99.33"_s, {u"srv.example"_s}},
        {"a private system answer the resolvers cannot better", u"srv.example"_s, link,
            {{u"srv.example"_s, u"10.0.0.5"_s}}, dohFails, u"10.0.0.5"_s, {u"srv.example"_s}},
        {"a loopback literal nobody knows better", u"127.0.0.1"_s, link, {}, dohFails, u"127.0.0.1"_s, {}},
        {"a name nobody knows", u"nowhere.example"_s, u"not a link"_s, {}, dohFails, u"nowhere.example"_s,
            {u"nowhere.example"_s, u"nowhere.example"_s}},
    };
    for (const Case& each : cases) {
        resolver.answers.clear();
        resolver.asked.clear();
        http.sent.clear();
        for (const auto& [host, address] : each.system)
            systemAnswers(host, address);
        // The second resolver always fails, so a resolver's answer can only come from the first.
        resolvers(each.doh, dohFails);
        EXPECT_EQ(drive(resolution.resolvePublicIPv4(each.address, each.link, {})), each.expected) << each.name;
        EXPECT_EQ(resolver.asked, each.systemAsked) << each.name;
    }
}

TEST_F(AddressResolutionTest, TheResolversAreAskedForTheLinksHost)
{
    resolvers(HttpBehaviour::answer(500), HttpBehaviour::answer(500));
    // The literal is loopback, so a better address is sought through the link. The host must be
    // taken out from between the secret and the port; with both resolvers failing, the literal
    // itself is returned.
    EXPECT_EQ(drive(resolution.resolvePublicIPv4(u"127.0.0.1"_s, u"hy2://secret@link.example:8443/?sni=x"_s, {})),
        u"127.0.0.1"_s);
    ASSERT_EQ(http.sent.size(), 2);
    EXPECT_EQ(QUrlQuery(http.sent.at(0).url).queryItemValue(u"name"_s), u"link.example"_s);
}

TEST_F(AddressResolutionTest, EachAutomaticHostIsLookedUpOnceAndLiteralsStandAsTheyAre)
{
    systemAnswers(u"wifi.example"_s, u"192.88.99.40"_s);
    // A private address from the system is not good enough, so this host goes on to the HTTPS
    // resolvers.
    systemAnswers(u"lte.example"_s, u"172.16.0.9"_s);
    // Answers by the name asked for, not by resolver, so lte is settled by the first request and
    // any other name fails at both.
    http.handler = [](const HttpRequest& request) {
        const QString name = QUrlQuery(request.url).queryItemValue(u"name"_s);
        return name == u"lte.example"_s ? records({{1, u"192.88.99.41"_s}}) : HttpBehaviour::answer(404);
    };
    const QMap<QString, QString> addresses = drive(resolution.resolveAutoServerIPs(
        {u"wifi.example"_s, u"192.0.2.7"_s, u"wifi.example"_s, u"lte.example"_s, u"gone.example"_s, u"gone.example"_s},
        {}));
    // The host that nobody can resolve is left out of the map instead of being mapped to itself.
    const QMap<QString, QString> expected {
        {u"wifi.example"_s, u"192.88.99.40"_s},
        {u"192.0.2.7"_s, u"192.0.2.7"_s},
        {u"lte.example"_s, u"192.88.99.41"_s},
    };
    EXPECT_EQ(addresses, expected);
    // Three names are asked for in the order of their first appearance; the literal is not among
    // them.
    EXPECT_EQ(resolver.asked, (QStringList {u"wifi.example"_s, u"lte.example"_s, u"gone.example"_s}));
    EXPECT_EQ(http.sent.size(), 3) << "one resolver for lte, both for the unknown host, once";
    EXPECT_TRUE(drive(resolution.resolveAutoServerIPs({}, {})).isEmpty());
}

TEST_F(AddressResolutionTest, AStopEndsTheLookupAsCancelled)
{
    // The system has no answer for the host, so the lookup reaches the first resolver and waits
    // there until it is stopped.
    resolvers(HttpBehaviour::hang(), HttpBehaviour::hang());
    std::stop_source stop;
    Task<QString> lookup
        = resolution.resolvePublicIPv4(u"srv.example"_s, u"vless://id@srv.example"_s, stop.get_token());
    // Resolver failures fall back to the address text, but a stop must surface as Cancelled and
    // not look like a result.
    EXPECT_THROW(test::run(std::move(lookup), [&] { stop.request_stop(); }), Cancelled);
    EXPECT_EQ(http.sent.size(), 1) << "the second resolver is not asked after a stop";
}

TEST_F(AddressResolutionTest, TheStandInServiceResolversUnderstandTheQueries)
{
    sandbox::AccountService service(clock);
    http.handler = routeTo(service);
    const sandbox::CatalogueServer& server = service.catalogue().servers().first();
    // The expected address is read from the catalogue, so the test holds whatever servers it
    // lists.
    EXPECT_EQ(drive(resolution.resolveViaDoH(server.host, {})), service.catalogue().addressOf(server.host));
    // A name outside the catalogue gives no address, not an error.
    EXPECT_EQ(drive(resolution.resolveViaDoH(u"unknown.example"_s, {})), std::nullopt);
}

} // namespace
