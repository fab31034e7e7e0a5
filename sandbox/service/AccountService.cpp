/*
 * Answers requests as the account service would, and lets tests inject faults and look up what was
 * asked. handle() unwraps requests to the fallback host and passes all that it does not refuse to
 * dispatch(), which picks the part that answers by host and path; paths under the API prefix go on
 * to api() and the router. dispatch() also records the request, applies the first matching fault
 * and reports secrets. The fault list and the record of seen requests are shared between these
 * steps and the test-facing methods, and last until they are cleared or reset.
 */
#include "sandbox/service/AccountService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrlQuery>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

namespace {
// Measured on the encoded address, where a non-ASCII letter takes several characters. Exactly 8192
// still passes.
constexpr qsizetype maxUrl = 8192;
// The tunnelled form carries at most 6144 bytes of body, which is 8192 characters of Base64.
constexpr qsizetype maxTunnelledBody = 8192;

// Keeps the shape of the JSON and changes the type of its leaves: {"id":7,"ok":true,"name":"a"}
// becomes {"id":"7","ok":"true","name":42}. Null has no counterpart and stays null.
QJsonValue wrongTypes(const QJsonValue& value)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = wrongTypes(it.value());
        return object;
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const auto& element : value.toArray())
            array.append(wrongTypes(element));
        return array;
    }
    if (value.isString())
        return 42;
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    return value;
}

// A failure that a test asks for, in the words the service has for that status.
Reply failure(int status, Language language)
{
    struct Known {
        int status;
        const char16_t* code;
        Wording message;
    };
    static const QList<Known> known {
        {400, u"BAD_REQUEST", {u"The request could not be processed"_s, u"Не удалось обработать запрос"_s}},
        {401, u"UNAUTHORIZED", {u"Sign-in required"_s, u"Требуется вход"_s}},
        {403, u"FORBIDDEN", {u"Access denied"_s, u"Доступ запрещён"_s}},
        {404, u"NOT_FOUND", {u"Not found"_s, u"Не найдено"_s}},
        {409, u"CONFLICT",
            {u"The request conflicts with the current state, please try again"_s,
                u"Запрос противоречит текущему состоянию, попробуйте ещё раз"_s}},
        {422, u"VALIDATION_ERROR", {u"The request has invalid data"_s, u"В запросе неверные данные"_s}},
        {429, u"RATE_LIMITED",
            {u"Too many requests, try again in a minute"_s, u"Слишком много запросов, попробуйте через минуту"_s}},
        {503, u"SERVICE_UNAVAILABLE",
            {u"The service is temporarily unavailable, please try again later"_s,
                u"Сервис временно недоступен, попробуйте позже"_s}},
    };
    for (const Known& each : known)
        if (each.status == status)
            return errorReply(status, QString::fromUtf16(each.code), each.message.in(language));
    // Reached only by statuses missing from the table: 502 becomes INTERNAL_ERROR, while 503 has
    // its own entry and 418 falls through to REQUEST_FAILED.
    if (status >= 500)
        return errorReply(status, u"INTERNAL_ERROR"_s,
            Wording {u"Something went wrong on our side, please try again later"_s,
                u"У нас что-то пошло не так, попробуйте позже"_s}
                .in(language));
    return errorReply(status, u"REQUEST_FAILED"_s,
        Wording {u"The request failed, please try again"_s, u"Запрос не выполнен, попробуйте ещё раз"_s}.in(language));
}
} // namespace

// The parameter config is moved from in the first initializer, so the others read m_config.
// Members are initialized in the order of their declaration, which means m_config has to be
// declared ahead of those that use it.
AccountService::AccountService(Clock& clock, ServiceConfig config)
    : m_config(std::move(config))
    , m_apiHost(QUrl(m_config.apiBase).host())
    , m_apiPrefix(QUrl(m_config.apiBase).path())
    , m_accounts(clock, m_config)
    , m_catalogue(m_config)
    , m_subscriptions(m_config, m_accounts, m_catalogue)
    , m_support(clock, m_config)
    , m_payments(m_accounts)
    , m_misc(clock, m_catalogue)
    , m_internet(m_catalogue)
    , m_signInPages(clock, m_config, m_accounts)
{
    // api() finds its handlers in this router alone. The internet and sign-in page parts are not
    // added, since dispatch() calls them directly.
    m_accounts.addRoutes(m_router);
    m_catalogue.addRoutes(m_router);
    m_subscriptions.addRoutes(m_router);
    m_support.addRoutes(m_router);
    m_payments.addRoutes(m_router);
    m_misc.addRoutes(m_router);
}

Reply AccountService::handle(const Request& request)
{
    if (request.url.toEncoded().size() > maxUrl)
        return errorReply(414, u"URI_TOO_LONG"_s,
            Wording {u"The address is too long"_s, u"Слишком длинный адрес"_s}.in(requestedLanguage(request)));
    if (request.url.host() == m_config.fallbackHost)
        return tunnelled(request);
    return dispatch(request, request.url.path(QUrl::FullyDecoded));
}

// The fallback host takes every request as a GET: the real method rides in X-Tavik-Method, the body in Base64 in
// X-Tavik-Body, and a "_r" query item keeps caches out of the way. Unwrapped, it is the original request.
Reply AccountService::tunnelled(const Request& request)
{
    // Counted before the checks, so refused requests to the fallback host are included.
    ++m_tunnelled;
    if (request.method != "GET" && request.method != "HEAD")
        return errorReply(405, u"METHOD_NOT_ALLOWED"_s,
            Wording {u"The fallback address accepts GET only"_s, u"Запасной адрес принимает только GET"_s}.in(
                requestedLanguage(request)));
    Request inner = request;
    inner.method = request.header("X-Tavik-Method").value_or("GET").toUpper();
    static const QList<QByteArray> methods {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE"};
    if (!methods.contains(inner.method))
        return errorReply(
            400, u"BAD_METHOD"_s, Wording {u"Unknown method"_s, u"Неизвестный метод"_s}.in(requestedLanguage(request)));
    // A body sent with the outer GET is dropped; only the header can supply one.
    inner.body.clear();
    if (const auto encoded = request.header("X-Tavik-Body")) {
        if (encoded->size() > maxTunnelledBody)
            return errorReply(413, u"PAYLOAD_TOO_LARGE"_s,
                Wording {u"The request is too large"_s, u"Слишком большой запрос"_s}.in(requestedLanguage(request)));
        // Strict decoding, because the default mode skips invalid characters and would hand on a
        // body other than the one sent.
        auto body = QByteArray::fromBase64Encoding(*encoded, QByteArray::AbortOnBase64DecodingErrors);
        if (!body)
            return errorReply(400, u"BAD_BODY"_s,
                Wording {u"The request body is damaged"_s, u"Тело запроса повреждено"_s}.in(
                    requestedLanguage(request)));
        inner.body = std::move(*body);
    }
    // The wrapping headers go, so that the handlers see the request as if it had come directly.
    inner.headers.removeIf([](const Header& header) {
        return header.first.compare("X-Tavik-Method", Qt::CaseInsensitive) == 0
            || header.first.compare("X-Tavik-Body", Qt::CaseInsensitive) == 0;
    });
    QUrlQuery query(request.url);
    query.removeAllQueryItems(u"_r"_s);
    // Only the host and query change: "/x?_r=17&a=1" on the fallback host becomes "/x?a=1" on the
    // API host. The path must already carry the API prefix to reach api().
    inner.url.setHost(m_apiHost);
    inner.url.setQuery(query);
    return dispatch(inner, inner.url.path(QUrl::FullyDecoded));
}

// Chooses how to answer first and runs the choice later, through produce, so that a failure fault
// can keep an API handler from acting at all.
Reply AccountService::dispatch(const Request& request, const QString& urlPath)
{
    const QString host = request.url.host();
    // HEAD is recorded and matched as GET, so a fault or a count for a GET endpoint covers both.
    const QByteArray method = request.method == "HEAD" ? QByteArrayLiteral("GET") : request.method;
    QString key = urlPath;
    std::function<Reply()> produce;
    // The added slash keeps a longer name from matching: with the prefix "/api", "/apiary" is not
    // an API path.
    if (host == m_apiHost && urlPath.startsWith(m_apiPrefix + u'/')) {
        // From here on the key has no prefix: "/api/login" under "/api" becomes "/login". Faults
        // and counts for API endpoints must be given in this short form.
        key = urlPath.mid(m_apiPrefix.size());
        produce = [&] { return api(request, key); };
    } else if (auto pageReply = m_signInPages.handle(request, urlPath)) {
        // The page was already handled in the condition above; this only hands over the finished
        // reply.
        produce = [reply = std::move(*pageReply)] { return reply; };
    } else if (urlPath == u"/generate_204"_s) {
        produce = [] { return Internet::connectivityCheck(); };
    } else if (urlPath == u"/library/test/success.html"_s) {
        produce = [] { return Internet::captivePortalPage(); };
    } else if (urlPath == u"/cdn-cgi/trace"_s) {
        produce = [&] { return m_internet.trace(request); };
    } else if (host == m_config.site && pathMatches(u"/sub/{}"_s, urlPath) && method == "GET") {
        // Position 5 is just past "/sub/", so "/sub/abc" passes on "abc".
        produce = [&] { return m_subscriptions.feed(request, urlPath.mid(5)); };
    } else if (host == m_config.site && pathMatches(u"/pay/{}"_s, urlPath) && method == "GET") {
        produce = [&] { return m_payments.paymentPage(urlPath.mid(5)); };
    } else if (host == m_config.ipInfoHost && urlPath == u"/"_s) {
        produce = [&] { return m_internet.ipInformation(request); };
    } else if (m_config.resolverHosts.contains(host) && (urlPath == u"/dns-query"_s || urlPath == u"/resolve"_s)) {
        produce = [&] { return m_internet.resolve(request); };
    } else {
        produce = [] { return textReply(404, "Not found\n"); };
    }

    // Recorded before the fault is looked up, so requests that are made to fail count too.
    see(method, key, request.body);
    // The pointer leads into m_faults, so that list must not change before useUp() is called.
    Fault* fault = faultFor(method, key);
    if (fault && fault->kind == Fault::Kind::fail) {
        Reply reply = fault->body.isEmpty() ? failure(fault->status, requestedLanguage(request))
                                            : textReply(fault->status, fault->body, "application/json");
        // Comes after the reply is built, since using up the last time removes the fault and its
        // body with it.
        useUp(*fault);
        return reply;
    }
    Reply reply = produce();
    // Done on the genuine reply, before garbling can make its JSON unreadable.
    tellOfSecrets(request.body, reply.body);
    if (!fault)
        return reply;
    if (fault->kind == Fault::Kind::stall) {
        // Without a delay the reply is marked as never to be sent; with one it is merely late. In
        // both cases the handler has already run and its changes stand.
        reply.stalled = !fault->delay.has_value();
        reply.delay = fault->delay.value_or(Duration {0});
    } else {
        reply = garbled(reply, fault->garbage);
    }
    useUp(*fault);
    return reply;
}

namespace {

// Every text under a key that names a password or a token, at any depth of a JSON body.
void collectSecrets(const QJsonValue& value, bool secretKey, QStringList& secrets)
{
    if (value.isString() && secretKey) {
        secrets.append(value.toString());
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString key = it.key().toLower();
            // Each key decides anew for its own value. In {"token":{"id":"b"}} the text "b" is not
            // collected, because "id" is the nearest key.
            collectSecrets(it.value(), key.contains(u"password"_s) || key.contains(u"token"_s), secrets);
        }
    } else if (value.isArray()) {
        // Elements have no key and take over the one of their array, so {"tokens":["a"]} yields
        // "a".
        for (const QJsonValue item : value.toArray())
            collectSecrets(item, secretKey, secrets);
    }
}

} // namespace

void AccountService::tellOfSecrets(const QByteArray& requestBody, const QByteArray& replyBody) const
{
    if (!m_config.secretShared)
        return;
    QStringList secrets;
    // A body that is not a JSON object parses to an empty one here and adds nothing.
    for (const QByteArray& body : {requestBody, replyBody})
        collectSecrets(QJsonDocument::fromJson(body).object(), false, secrets);
    for (const QString& secret : std::as_const(secrets))
        m_config.secretShared(secret);
}

// The checks run in a fixed order, and the first to fail decides the answer: path and method,
// size, JSON, sign-in, block, subscription. A damaged body is therefore answered with 400 even
// when the caller is not signed in.
Reply AccountService::api(const Request& request, const QString& path)
{
    bool pathKnown = false;
    // pathKnown tells a path that exists under another method (405) from one that does not exist
    // (404).
    const auto match = m_router.match(request.method == "HEAD" ? "GET" : request.method, path, &pathKnown);
    if (!match)
        return pathKnown
            ? errorReply(405, u"METHOD_NOT_ALLOWED"_s,
                  Wording {u"Method not allowed"_s, u"Метод не поддерживается"_s}.in(requestedLanguage(request)))
            : errorReply(
                  404, u"NOT_FOUND"_s, Wording {u"Not found"_s, u"Нет такого адреса"_s}.in(requestedLanguage(request)));
    const Route& route = *match->route;
    if (request.body.size() > route.maxBody)
        return errorReply(413, u"PAYLOAD_TOO_LARGE"_s,
            Wording {u"The request is too large"_s, u"Слишком большой запрос"_s}.in(requestedLanguage(request)));
    Call call {request, path, match->params, QUrlQuery(request.url), Body(), nullptr, requestedLanguage(request)};
    // A body on a GET route is ignored, and a blank one on other routes leaves call.body empty
    // instead of failing as JSON.
    if (route.method != "GET" && !request.body.trimmed().isEmpty()) {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return errorReply(400, u"INVALID_JSON"_s,
                Wording {u"The request body is not a JSON object"_s, u"Тело запроса не является объектом JSON"_s}.in(
                    requestedLanguage(request)));
        call.body = Body(document.object());
    }
    // Open routes skip the lookup even when an Authorization header is sent, so call.account stays
    // null for their handlers.
    if (route.access != Access::open) {
        call.account = m_accounts.byAuthorization(request.header("Authorization"));
        if (!call.account)
            return errorReply(401, u"UNAUTHORIZED"_s,
                Wording {u"Sign-in required"_s, u"Требуется вход"_s}.in(requestedLanguage(request)));
        if (call.account->blocked)
            return errorReply(403, u"USER_BLOCKED"_s,
                Wording {u"The account is blocked"_s, u"Аккаунт заблокирован"_s}.in(requestedLanguage(request)));
        if (route.access == Access::subscriber && !m_accounts.subscriptionActive(*call.account))
            return errorReply(403, u"SUBSCRIPTION_EXPIRED"_s,
                Wording {u"The subscription has expired"_s, u"Подписка истекла"_s}.in(requestedLanguage(request)));
    }
    try {
        return route.handler(call);
    } catch (const Rejection& rejection) {
        // Handlers refuse by throwing a Rejection, which becomes an error reply in the caller's
        // language. Other exceptions pass through.
        return errorReply(rejection.status, rejection.code, call.say(rejection.message), rejection.field);
    }
}

// Keeps one entry for each pair of method and path. After A, B and A again the list holds B with a
// count of 1, then A with 2.
void AccountService::see(const QByteArray& method, const QString& path, const QByteArray& body)
{
    for (qsizetype i = 0; i < m_seen.size(); ++i)
        if (m_seen[i].method == method && m_seen[i].path == path) {
            Seen seen = m_seen.takeAt(i);
            ++seen.count;
            seen.lastBody = body;
            // The most recent stays last, so that lastBody finds it first from the end.
            m_seen.append(seen);
            return;
        }
    m_seen.append({method, path, 1, body});
}

// Takes one use off a limited fault and removes it at zero: a fault with 2 times serves two
// requests. A negative count is left alone, so such a fault stays until clearFaults() or reset().
// The reference may dangle after the call, so callers must not use the fault again.
void AccountService::useUp(Fault& fault)
{
    if (fault.times <= 0)
        return;
    fault.times -= 1;
    if (fault.times == 0)
        m_faults.removeIf([](const Fault& each) { return each.times == 0; });
}

// The earliest added match wins. A second fault for the same endpoint waits until the first is
// used up, which lets a test queue a sequence of faults.
AccountService::Fault* AccountService::faultFor(const QByteArray& method, const QString& path)
{
    for (Fault& fault : m_faults)
        if (fault.endpoint.method == method && pathMatches(fault.endpoint.path, path))
            return &fault;
    return nullptr;
}

// The result has status 200 whatever the genuine reply had, and none of that reply's own headers
// are carried over.
Reply AccountService::garbled(const Reply& reply, Garbage kind)
{
    switch (kind) {
    case Garbage::truncatedJson: {
        // An empty body is replaced so that there is something to cut. Half of the 16 bytes of
        // {"success":true} leaves {"succes, and the lower bound of 1 keeps a one-byte body from
        // becoming empty.
        const QByteArray body = reply.body.isEmpty() ? QByteArrayLiteral("{\"success\":tr") : reply.body;
        return textReply(200, body.left(std::max<qsizetype>(1, body.size() / 2)), "application/json");
    }
    case Garbage::wrongTypes: {
        const QJsonDocument document = QJsonDocument::fromJson(reply.body);
        if (document.isObject())
            return jsonReply(200, wrongTypes(document.object()));
        if (document.isArray())
            return jsonReply(200, wrongTypes(document.array()));
        // A reply that is not JSON has no values to convert, so a fixed object with a text for
        // "success" takes its place.
        return jsonReply(200, QJsonObject {{u"success"_s, u"yes"_s}});
    }
    case Garbage::notJson:
        break;
    }
    return textReply(200, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
}

// The real handler of an API endpoint does not run while this fault applies. An empty body selects
// the service's own wording for the status.
void AccountService::fail(const Endpoint& endpoint, int status, const QByteArray& body, int times)
{
    Fault fault;
    fault.endpoint = endpoint;
    fault.kind = Fault::Kind::fail;
    fault.status = status;
    fault.body = body;
    fault.times = times;
    m_faults.append(fault);
}

// Leaving answerAfter empty means that no reply is ever sent.
void AccountService::stall(const Endpoint& endpoint, std::optional<Duration> answerAfter, int times)
{
    Fault fault;
    fault.endpoint = endpoint;
    fault.kind = Fault::Kind::stall;
    fault.delay = answerAfter;
    fault.times = times;
    m_faults.append(fault);
}

void AccountService::garble(const Endpoint& endpoint, Garbage kind, int times)
{
    Fault fault;
    fault.endpoint = endpoint;
    fault.kind = Fault::Kind::garble;
    fault.garbage = kind;
    fault.times = times;
    m_faults.append(fault);
}

// The record of seen requests stays, so counts go on across a change of faults.
void AccountService::clearFaults()
{
    m_faults.clear();
}

// The endpoint's path may be a pattern that covers several entries: with "/devices/{}", two
// requests for "/devices/1" and one for "/devices/2" give 3.
int AccountService::requestCount(const Endpoint& endpoint) const
{
    int count = 0;
    for (const Seen& seen : m_seen)
        if (seen.method == endpoint.method && pathMatches(endpoint.path, seen.path))
            count += seen.count;
    return count;
}

// None means that no such request was seen; a request without a body gives an empty array instead.
std::optional<QByteArray> AccountService::lastBody(const Endpoint& endpoint) const
{
    for (auto it = m_seen.crbegin(); it != m_seen.crend(); ++it)
        if (it->method == endpoint.method && pathMatches(endpoint.path, it->path))
            return it->lastBody;
    return std::nullopt;
}

// Clears faults and records along with the state of the parts called here. The routes stay
// registered, so the service can be used again at once.
void AccountService::reset()
{
    m_accounts.reset();
    m_support.reset();
    m_payments.reset();
    m_misc.reset();
    m_faults.clear();
    m_seen.clear();
    m_tunnelled = 0;
}

} // namespace tavik::sandbox
