/*
 * Turns a server record into the labels shown for it and keeps the translation maps those labels
 * draw on. A display name is chosen from the record, looked up among the city translations,
 * stripped of decorations and freed of hyphens, in that order. The maps reach memory through
 * ensureLoaded on first use; loadServerTranslationsIfNeeded later replaces them both in memory and
 * in the preferences, so lookups never wait for the network.
 */
#include "access/ServerDisplayNames.h"

#include "access/StoredLink.h"
#include "api/APIFallbackTransport.h"
#include "base/Console.h"
#include "base/Localization.h"
#include "platform/DeviceFacts.h"
#include "platform/KeyValueStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// Spaces and tabs go; a line break stays.
QString trimmedInline(const QString& text)
{
    // Separator_Space takes in the no-break space U+00A0 too. Tab and line feed are control
    // characters in Unicode, so the tab has to be named here and the line feed is not matched.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool present(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// The map when every value is a text; none otherwise, whole or nothing.
std::optional<QHash<QString, QString>> textMap(const QVariantMap& from)
{
    QHash<QString, QString> map;
    map.reserve(from.size());
    for (auto it = from.begin(); it != from.end(); ++it) {
        // The type is tested before toString, which would quietly turn a stored number 5 into the
        // text "5".
        if (it.value().typeId() != QMetaType::QString)
            return std::nullopt;
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

std::optional<QHash<QString, QString>> textMap(const QJsonValue& from)
{
    if (!from.isObject())
        return std::nullopt;
    const QJsonObject object = from.toObject();
    QHash<QString, QString> map;
    map.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

QVariantMap storedForm(const QHash<QString, QString>& map)
{
    QVariantMap stored;
    for (auto it = map.begin(); it != map.end(); ++it)
        stored.insert(it.key(), it.value());
    return stored;
}

// Used only in Russian, for names the service's maps may miss.
QString cityAlias(const QString& name)
{
    if (name == u"Dublin" || name == u"Dublin-1")
        return u"Дублин"_s;
    return {};
}

} // namespace

ServerDisplayNames::ServerDisplayNames(KeyValueStore& preferences, const DeviceFacts& device,
    APIFallbackTransport& transport, QString apiBase, Clock& clock)
    : m_preferences(preferences)
    , m_device(device)
    , m_transport(transport)
    , m_apiBase(std::move(apiBase))
    , m_clock(clock)
{
}

bool ServerDisplayNames::isRussian() const
{
    return languageFor(m_device.locale()) == Language::russian;
}

void ServerDisplayNames::ensureLoaded() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    const auto load = [this](const QString& key) {
        const auto stored = m_preferences.map(key);
        return stored ? textMap(*stored).value_or(QHash<QString, QString>()) : QHash<QString, QString>();
    };
    m_countryTranslations = load(kCountryTranslations);
    m_cityTranslations = load(kCityTranslations);
}

const QHash<QString, QString>& ServerDisplayNames::countryTranslations() const
{
    ensureLoaded();
    return m_countryTranslations;
}

const QHash<QString, QString>& ServerDisplayNames::cityTranslations() const
{
    ensureLoaded();
    return m_cityTranslations;
}

QString ServerDisplayNames::displayName(const Server& server) const
{
    if (server.id == u"auto-wifi")
        return localized("servers.auto_wifi");
    if (server.id == u"auto-lte")
        return localized("servers.auto_lte");
    QString base = server.name;
    // A translatedCity that merely repeats the name is passed over in favour of city; when city is
    // absent or empty as well, the name itself stands.
    if (present(server.translatedCity) && *server.translatedCity != server.name)
        base = *server.translatedCity;
    else if (present(server.city))
        base = *server.city;
    // The hyphens go last because the map lookup and the counter rule of normalizedCityName need
    // them: with no translation held, "New-York-2" is normalised to "New-York" and shown as "New
    // York".
    return strippedServerName(translatedCityName(base)).replace(u'-', u' ');
}

QString ServerDisplayNames::countryDisplayName(const Server& server) const
{
    if (server.id == u"auto-wifi")
        return localized("servers.auto_wifi.hint");
    if (server.id == u"auto-lte")
        return localized("servers.auto_lte.hint");
    return displayCountry(server);
}

QString ServerDisplayNames::displayCountry(const Server& server) const
{
    // A translatedCountry equal to the country does not count as a translation, so the map still
    // gets its turn; a country the map lacks is shown as the record has it.
    if (present(server.translatedCountry) && *server.translatedCountry != server.country)
        return *server.translatedCountry;
    const auto& countries = countryTranslations();
    const auto found = countries.constFind(server.country);
    return found != countries.constEnd() ? *found : server.country;
}

QString ServerDisplayNames::translatedCityName(const QString& raw) const
{
    // The raw name is looked up first, so an entry for "Riga-2" wins over one for "Riga"; only
    // when it is missing does the normalised form get a lookup.
    const auto& cities = cityTranslations();
    if (const auto found = cities.constFind(raw); found != cities.constEnd())
        return *found;
    QString normalized = normalizedCityName(raw);
    if (normalized != raw) {
        if (const auto found = cities.constFind(normalized); found != cities.constEnd())
            return *found;
    }
    if (!isRussian())
        return normalized;
    if (QString alias = cityAlias(raw); !alias.isEmpty())
        return alias;
    // Catches what the raw name missed: "Dublin-3" is not in the alias table, but its normalised
    // form "Dublin" is.
    if (QString alias = cityAlias(normalized); !alias.isEmpty())
        return alias;
    return normalized;
}

QString ServerDisplayNames::strippedServerName(const QString& name)
{
    // A name with none of these marks is returned untouched, its inner runs of white space
    // included, and no pattern is run on it.
    const QStringView marks = u"[·•|(";
    const bool decorated = std::any_of(marks.begin(), marks.end(), [&name](QChar mark) { return name.contains(mark); });
    if (!decorated)
        return name;
    // The mark needs white space on both sides to start a tail: "Riga · Premium" becomes "Riga",
    // while "A|B" keeps its bar.
    static const QRegularExpression separatedTail(
        u"\\s+[·•|]\\s+.*$"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression bracketed(u"\\[[^\\]]*\\]"_s);
    static const QRegularExpression parenthesised(u"\\([^)]*\\)"_s);
    static const QRegularExpression whiteRun(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString stripped = name;
    stripped.remove(separatedTail);
    // A space takes the place of each bracketed part so that its neighbours do not fuse:
    // "New[x]York" becomes "New York". The surplus spaces this leaves are merged and trimmed
    // below.
    stripped.replace(bracketed, u" "_s);
    stripped.replace(parenthesised, u" "_s);
    stripped.replace(whiteRun, u" "_s);
    stripped = trimmedInline(stripped);
    return stripped.isEmpty() ? name : stripped;
}

Task<> ServerDisplayNames::loadServerTranslationsIfNeeded(std::stop_token stop)
{
    const QString language = isRussian() ? u"ru"_s : u"en"_s;
    // In seconds. A missing stamp reads as 0, which the test below refuses; the limit is 86400
    // seconds, so a stamp 86399 seconds old is fresh and one of 86400 is not.
    const double stamp = m_preferences.number(kTimestamp).value_or(0);
    const auto storedLanguage = m_preferences.string(kLanguage);
    const double now = double(m_clock.now().toMSecsSinceEpoch()) / 1000.0;
    // A stamp in the future counts as fresh.
    const bool fresh = stamp > 0 && now - stamp < double(std::chrono::seconds(freshness).count());
    // A fresh stamp is not enough by itself: an empty country map, a missing stored language or a
    // different one still leads to a fetch.
    if (fresh && !countryTranslations().isEmpty() && storedLanguage == language)
        co_return;
    // Maps of another language are dropped before the request suspends, so labels asked for
    // meanwhile fall back to the record's own names. Loading comes first, since otherwise the next
    // lookup would read the old maps in again.
    if (storedLanguage && *storedLanguage != language) {
        ensureLoaded();
        m_countryTranslations.clear();
        m_cityTranslations.clear();
    }

    HttpRequest request;
    request.url = QUrl(m_apiBase + u"/servers/translations?lang="_s + language);
    request.timeout = requestTimeout;
    HttpResponse reply;
    try {
        reply = co_await m_transport.sessionData(request, stop);
    } catch (const Error& error) {
        consoleLine(u"⚠️ Не удалось загрузить переводы: "_s + error.description());
        co_return;
    }
    if (reply.status != 200)
        co_return;
    QJsonParseError parsing {};
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parsing);
    if (parsing.error != QJsonParseError::NoError) {
        consoleLine(u"⚠️ Не удалось загрузить переводы: "_s + parsing.errorString());
        co_return;
    }
    const QJsonObject body = document.object();
    // Only a JSON true is accepted; a success of 1 or "true" is refused. Reading body beforehand
    // does no harm, as object() is empty when the document is not an object.
    if (!document.isObject() || !body.value(u"success"_s).isBool() || !body.value(u"success"_s).toBool())
        co_return;

    // Marks the maps as loaded before they are replaced; otherwise the first lookup afterwards
    // would put the stored maps over the ones in memory. It also means that a map the reply lacks
    // keeps its held value.
    ensureLoaded();
    if (auto countries = textMap(body.value(u"countries"_s))) {
        m_countryTranslations = std::move(*countries);
        m_preferences.set(kCountryTranslations, storedForm(m_countryTranslations));
    }
    if (auto cities = textMap(body.value(u"cities"_s))) {
        m_cityTranslations = std::move(*cities);
        m_preferences.set(kCityTranslations, storedForm(m_cityTranslations));
    }
    // The clock is read again, so the day runs from the arrival of the reply. The failures above
    // return before this point and leave stamp and language alone, which lets the next call try
    // again.
    m_preferences.set(kTimestamp, double(m_clock.now().toMSecsSinceEpoch()) / 1000.0);
    m_preferences.set(kLanguage, language);
}

} // namespace tavik
