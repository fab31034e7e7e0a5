#include "models/SubscriptionAutoEntry.h"

#include "platform/KeyValueStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStringDecoder>

namespace tavik::SubscriptionAutoEntry {

using namespace Qt::StringLiterals;

namespace {

// Outbounds that lead to no server.
bool leadsNowhere(const QString& protocol)
{
    return protocol == u"freedom" || protocol == u"blackhole" || protocol == u"dns" || protocol == u"loopback";
}

// The first element of a non-empty array of objects.
std::optional<QJsonObject> firstObject(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    if (array.isEmpty())
        return std::nullopt;
    for (const auto& element : array)
        if (!element.isObject())
            return std::nullopt;
    return array.first().toObject();
}

bool isRegionalIndicator(char32_t scalar)
{
    return scalar >= 0x1F1E6 && scalar <= 0x1F1FF;
}

QString remarkOf(const QJsonObject& config)
{
    const QJsonValue remarks = config.value(u"remarks"_s);
    return remarks.isString() ? remarks.toString() : QString();
}

bool balances(const QJsonObject& config)
{
    const QJsonValue routing = config.value(u"routing"_s);
    if (!routing.isObject())
        return false;
    const QJsonValue balancers = routing.toObject().value(u"balancers"_s);
    return balancers.isArray() && !balancers.toArray().isEmpty();
}

} // namespace

bool isAutomaticConfiguration(const QJsonObject& config)
{
    // A remark with a country flag marks a server's own configuration, even when it balances.
    return balances(config) && !containsFlagEmoji(remarkOf(config));
}

QList<Entry> entries(const QList<QJsonObject>& fromConfigs)
{
    std::optional<Entry> wifi;
    std::optional<Entry> lte;
    for (const QJsonObject& config : fromConfigs) {
        if (!isAutomaticConfiguration(config))
            continue;
        const QString remark = remarkOf(config);
        const Kind kind = remark.contains(u"LTE", Qt::CaseInsensitive) ? Kind::lte : Kind::wifi;
        std::optional<Entry>& slot = kind == Kind::lte ? lte : wifi;
        // The first automatic configuration of each kind in feed order wins.
        if (slot)
            continue;
        const QList<Endpoint> found = endpoints(config);
        if (found.isEmpty())
            continue;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString xrayJson = decoder.decode(QJsonDocument(config).toJson(QJsonDocument::Compact));
        if (decoder.hasError())
            continue;
        QStringList hosts;
        QSet<QString> seen;
        for (const Endpoint& each : found) {
            if (!seen.contains(each.host)) {
                seen.insert(each.host);
                hosts.append(each.host);
            }
        }
        slot = Entry {kind, remark, xrayJson, hosts, found.first().port};
    }
    QList<Entry> result;
    if (wifi)
        result.append(*wifi);
    if (lte)
        result.append(*lte);
    return result;
}

QList<Endpoint> endpoints(const QJsonObject& in)
{
    const QJsonValue outbounds = in.value(u"outbounds"_s);
    if (!outbounds.isArray())
        return {};
    const QJsonArray array = outbounds.toArray();
    for (const auto& outbound : array)
        if (!outbound.isObject())
            return {};
    QList<Endpoint> found;
    for (const auto& outbound : array)
        if (auto each = endpoint(outbound.toObject()))
            found.append(*each);
    return found;
}

std::optional<Endpoint> endpoint(const QJsonObject& fromOutbound)
{
    const QJsonValue protocol = fromOutbound.value(u"protocol"_s);
    if (!protocol.isString() || leadsNowhere(protocol.toString()))
        return std::nullopt;
    const QJsonValue settingsValue = fromOutbound.value(u"settings"_s);
    if (!settingsValue.isObject())
        return std::nullopt;
    const QJsonObject settings = settingsValue.toObject();
    // Most outbounds list their server under "vnext" or "servers"; some put it into the settings themselves.
    auto listed = firstObject(settings.value(u"vnext"_s));
    if (!listed)
        listed = firstObject(settings.value(u"servers"_s));
    const QJsonObject server = listed.value_or(settings);
    const QJsonValue address = server.value(u"address"_s);
    if (!address.isString() || address.toString().isEmpty() || address.toString() == u"0.0.0.0")
        return std::nullopt;
    const QJsonValue tag = fromOutbound.value(u"tag"_s);
    return Endpoint {
        .tag = tag.isString() ? tag.toString() : QString(),
        .host = address.toString(),
        .port = json::exactInteger(server.value(u"port"_s)).value_or(443),
    };
}

bool containsFlagEmoji(const QString& text)
{
    bool previousWasIndicator = false;
    for (char32_t scalar : text.toUcs4()) {
        if (!isRegionalIndicator(scalar)) {
            previousWasIndicator = false;
            continue;
        }
        if (previousWasIndicator)
            return true;
        previousWasIndicator = true;
    }
    return false;
}

Server server(const Entry& autoEntry)
{
    const bool isLte = autoEntry.kind == Kind::lte;
    return Server {
        .id = isLte ? u"auto-lte"_s : u"auto-wifi"_s,
        .name = isLte ? u"Auto LTE"_s : u"Auto Wi-Fi"_s,
        .country = QString(),
        .countryCode = QString(),
        .city = std::nullopt,
        .region = std::nullopt,
        .ipAddress = autoEntry.hosts.value(0),
        .port = autoEntry.firstPort,
        .protocol = u"vless"_s,
        .load = std::nullopt,
        .pingMs = std::nullopt,
        .available = true,
        .premium = false,
        .mobileBypass = isLte,
        .transport = std::nullopt,
        .transportLabel = std::nullopt,
        .nodeId = std::nullopt,
        .lteMethod = std::nullopt,
        .crimeaOnly = std::nullopt,
        .manualOnly = std::nullopt,
        .translatedCountry = std::nullopt,
        .translatedCity = std::nullopt,
    };
}

QList<Entry> loadAutoEntries(const KeyValueStore& preferences)
{
    const auto stored = preferences.data(kAutoEntries);
    if (!stored)
        return {};
    try {
        return json::decode<QList<Entry>>(*stored);
    } catch (const json::DecodeError&) {
        return {};
    }
}

void saveAutoEntries(KeyValueStore& preferences, const QList<Entry>& entries)
{
    preferences.set(kAutoEntries, json::write(entries));
}

std::optional<Entry> autoEntry(Kind kind, const KeyValueStore& preferences)
{
    for (const Entry& entry : loadAutoEntries(preferences))
        if (entry.kind == kind)
            return entry;
    return std::nullopt;
}

} // namespace tavik::SubscriptionAutoEntry
