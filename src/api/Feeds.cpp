// The subscriber's own feeds at the subscription address: the share links, the proxy-core configurations, and a ping
// that only shows the device to the panel. They go straight to the shared session, without the API's headers, token
// or second host, and never throw. The address is a credential: it is fetched only over https and never printed.
#include "api/APIClient.h"
#include "base/Console.h"
#include "models/DeviceIdentity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// Refuses the whole text on one bad byte sequence, and Stateless makes a character cut off at the
// end count as bad too.
std::optional<QString> utf8(const QByteArray& bytes)
{
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens as the result is turned into a QString, so hasError has to be asked
    // after this line.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool succeeded(const HttpResponse& reply)
{
    return reply.status >= 200 && reply.status <= 299;
}

// Base64 with its padding restored, and nothing outside the standard alphabet.
std::optional<QString> decodedBase64(const QString& text)
{
    // toLatin1 cannot keep characters beyond Latin-1, so the round trip in the next check shows
    // whether any were lost.
    QByteArray bytes = text.toLatin1();
    if (QString::fromLatin1(bytes) != text)
        return std::nullopt;
    // Three characters such as "YWI" get one "=" and decode to "ab"; a length that is already a
    // multiple of four gets none.
    while (bytes.size() % 4 != 0)
        bytes.append('=');
    // Decoding stops at the first character outside the alphabet, so a line break inside the text
    // makes it fail. The caller therefore trims the ends first.
    auto decoded = QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return utf8(*decoded);
}

bool isShareLink(const QString& line)
{
    const QString lower = line.toLower();
    return line.startsWith(u"vless://"_s) || line.startsWith(u"vmess://"_s) || line.startsWith(u"trojan://"_s)
        || lower.startsWith(u"hysteria2://"_s) || lower.startsWith(u"hy2://"_s);
}

// Trimmed of spaces, tabs and line breaks only.
QString trimmedOf(const QString& text, const QString& characters)
{
    // start and end bound the part that is kept, with end just past it. For " ab " they finish at
    // 1 and 3, which gives "ab"; a text made only of such characters leaves them equal and gives
    // empty text.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text[start]))
        ++start;
    while (end > start && characters.contains(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Turns one element of the feed into a server entry. nullopt means that this element is left out;
// fetchXrayConfigs goes on with the others.
std::optional<XrayServerConfig> serverConfig(const QJsonObject& element)
{
    // A balancing configuration is one of the automatic entries, unless its remark names a country.
    if (SubscriptionAutoEntry::isAutomaticConfiguration(element))
        return std::nullopt;
    const QJsonValue remarks = element.value(u"remarks"_s);

    const QJsonValue outboundsValue = element.value(u"outbounds"_s);
    if (!outboundsValue.isArray())
        return std::nullopt;
    const QJsonArray outbounds = outboundsValue.toArray();
    for (const auto& each : outbounds)
        if (!each.isObject())
            return std::nullopt;
    // Two passes in order of preference: an outbound tagged "proxy" wins wherever it stands, and
    // only without one does the first with the protocol "hysteria" count. With a hysteria outbound
    // first and a "proxy" one second, the second is chosen. Testing chosen in both loops keeps the
    // first match.
    std::optional<QJsonObject> chosen;
    for (const auto& each : outbounds)
        if (!chosen && each.toObject().value(u"tag"_s) == QJsonValue(u"proxy"_s))
            chosen = each.toObject();
    for (const auto& each : outbounds)
        if (!chosen && each.toObject().value(u"protocol"_s) == QJsonValue(u"hysteria"_s))
            chosen = each.toObject();
    if (!chosen || !chosen->value(u"settings"_s).isObject())
        return std::nullopt;

    const QJsonObject settings = chosen->value(u"settings"_s).toObject();
    const QJsonValue vnext = settings.value(u"vnext"_s);
    // The address and port are looked for in the first vnext entry, which counts only if all
    // entries of that list are objects.
    std::optional<QJsonObject> server;
    if (vnext.isArray() && !vnext.toArray().isEmpty()) {
        const QJsonArray list = vnext.toArray();
        bool allObjects = true;
        for (const auto& each : list)
            allObjects = allObjects && each.isObject();
        if (allObjects)
            server = list.first().toObject();
    }
    // A hysteria outbound without a usable vnext holds its address and port directly in settings.
    // For other protocols a missing vnext ends the attempt.
    if (!server && chosen->value(u"protocol"_s) == QJsonValue(u"hysteria"_s))
        server = settings;
    if (!server || !server->value(u"address"_s).isString())
        return std::nullopt;

    const QString address = server->value(u"address"_s).toString();
    const auto port = json::exactInteger(server->value(u"port"_s));
    // The address serves as the name when remarks is not text, and 443 as the port when no integer
    // could be read. The whole element is kept as JSON, not just the chosen outbound, so its other
    // sections are there for later use.
    return XrayServerConfig {
        .serverName = remarks.isString() ? remarks.toString() : address,
        .host = address,
        .port = port.value_or(443),
        .vlessLink = std::nullopt,
        .xrayJson = QString::fromUtf8(QJsonDocument(element).toJson(QJsonDocument::Compact)),
    };
}

} // namespace

// Builds the request shared by the three feeds. nullopt means that the address was refused, and
// each caller then stops before anything is sent.
std::optional<HttpRequest> APIClient::feedRequest(const QString& address, Duration timeout, bool json)
{
    const QUrl url(address, QUrl::StrictMode);
    // The address and the device's identifier would travel in the clear over anything but https.
    if (!url.isValid() || url.scheme() != u"https"_s || url.host().isEmpty())
        return std::nullopt;
    HttpRequest request;
    request.url = url;
    request.timeout = timeout;
    request.setHeader("User-Agent", userAgent(m_device).toUtf8());
    // Only fetchXrayConfigs sets this; the links and the ping go to the same kind of address
    // without it.
    if (json)
        request.setHeader("X-Tavik-Format", "json");
    request.setHeader("X-HWID", m_identity.currentHWID().toUtf8());
    request.setHeader("X-Device-OS", "macOS");
    request.setHeader("X-Ver-OS", osVersionString(m_device).toUtf8());
    request.setHeader("X-Device-Model", deviceModelName(m_device).toUtf8());
    return request;
}

// An empty list stands for a refused address, a failed request, a status outside 200 to 299, a
// body that is not UTF-8 and a feed without links alike, so the caller cannot take it as proof
// that the subscription has none.
Task<QStringList> APIClient::fetchSubscriptionLinks(QString address, std::stop_token stop)
{
    auto request = feedRequest(address, std::chrono::seconds(15), false);
    if (!request)
        co_return QStringList();
    HttpResponse reply;
    try {
        reply = co_await m_http.send(std::move(*request), stop);
    } catch (const Error& error) {
        consoleLine(u"⚠️ Remnawave подписка не загрузилась: "_s + error.description());
        co_return QStringList();
    }
    const auto body = succeeded(reply) ? utf8(reply.body) : std::nullopt;
    if (!body)
        co_return QStringList();

    const QString trimmed = trimmedOf(*body, u" \t\r\n"_s);
    QString text = trimmed;
    if (!trimmed.contains(u"://"_s))
        text = decodedBase64(trimmed).value_or(trimmed);

    QStringList links;
    // The pair \r\n stands first so that it counts as one break. Being static, the pattern is
    // built only once.
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
    for (const QString& line : text.split(lineBreak, Qt::SkipEmptyParts)) {
        const QString candidate = trimmedOf(line, u" \t"_s);
        if (isShareLink(candidate))
            links.append(candidate);
    }
    co_return links;
}

// Unlike the links, failure and emptiness differ here: nullopt is a failed or unreadable feed,
// while the body [] gives a result with no configurations.
Task<std::optional<APIClient::XrayConfigs>> APIClient::fetchXrayConfigs(QString address, std::stop_token stop)
{
    auto request = feedRequest(address, std::chrono::seconds(15), true);
    if (!request)
        co_return std::nullopt;
    HttpResponse reply;
    try {
        reply = co_await m_http.send(std::move(*request), stop);
    } catch (const Error& error) {
        consoleLine(u"⚠️ Remnawave xray-config не загрузился: "_s + error.description());
        co_return std::nullopt;
    }
    if (!succeeded(reply))
        co_return std::nullopt;
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        co_return std::nullopt;
    // One element that is not an object refuses the whole reply, whereas an object that
    // serverConfig cannot use is merely skipped.
    QList<QJsonObject> elements;
    for (const auto& each : document.array()) {
        if (!each.isObject())
            co_return std::nullopt;
        elements.append(each.toObject());
    }

    // The automatic entries are drawn from the full list, before the loop below, in which
    // serverConfig passes over the automatic configurations.
    XrayConfigs result {.configs = {}, .autoEntries = SubscriptionAutoEntry::entries(elements)};
    for (const QJsonObject& element : elements)
        if (auto config = serverConfig(element))
            result.configs.append(std::move(*config));
    co_return result;
}

// The request with its device headers is the whole point, so neither the status nor the body of
// the reply is looked at. The caller still waits for it, and a failure is only printed.
Task<> APIClient::pingSubscriptionHWID(QString address, std::stop_token stop)
{
    auto request = feedRequest(address, std::chrono::seconds(10), false);
    if (!request)
        co_return;
    try {
        co_await m_http.send(std::move(*request), stop);
    } catch (const Error& error) {
        consoleLine(u"⚠️ Subscription HWID ping failed: "_s + error.description());
    }
}

} // namespace tavik
