#include "access/ServerDisplayNames.h"

#include "CatalogueFixture.h"
#include "base/Localization.h"

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale english(QLocale::English, QLocale::UnitedKingdom);

Server named(const QString& name, std::optional<QString> city = std::nullopt,
    std::optional<QString> translatedCity = std::nullopt)
{
    Server server;
    server.id = u"s1"_s;
    server.name = name;
    server.country = u"Germany"_s;
    server.city = std::move(city);
    server.translatedCity = std::move(translatedCity);
    return server;
}

QVariantMap storedMap(std::initializer_list<std::pair<QString, QVariant>> rows)
{
    QVariantMap map;
    for (const auto& [key, value] : rows)
        map.insert(key, value);
    return map;
}

class DisplayNames : public CatalogueTest {
protected:
    std::unique_ptr<ServerDisplayNames> open()
    {
        return std::make_unique<ServerDisplayNames>(preferences, device, transport, api.addresses().apiBase, clock);
    }
    void load(ServerDisplayNames& names) { call(names.loadServerTranslationsIfNeeded()); }
    void answerTranslations(const QByteArray& body, int status = 200)
    {
        translationsAnswer = HttpBehaviour::answer(status, body);
    }
    // Requests to the primary host; a failed one may also go to the fallback host, which is its own concern.
    QList<HttpRequest> translationRequestsSent() const
    {
        QList<HttpRequest> sent;
        for (const HttpRequest& request : http.sentTo(u"api.tavik.test"_s))
            if (request.url.path().endsWith(u"/servers/translations"_s))
                sent.append(request);
        return sent;
    }
    qsizetype translationRequests() const { return translationRequestsSent().size(); }
    HttpRequest lastTranslationRequest() const { return translationRequestsSent().last(); }
};

TEST_F(DisplayNames, CleansAndTranslatesServerNames)
{
    struct Case {
        QString name;
        bool withMap;
        QLocale locale;
        QString shown;
    };
    for (const auto& [name, withMap, locale, shown] : {
             Case {u"Frankfurt-2"_s, true, english, u"Франкфурт"_s},
             Case {u"Frankfurt-2"_s, false, english, u"Frankfurt"_s},
             Case {u"Amsterdam-NODE"_s, false, english, u"Amsterdam"_s},
             Case {u"Amsterdam_node"_s, false, english, u"Amsterdam"_s},
             Case {u"Paris-node-2"_s, false, english, u"Paris"_s},
             Case {u"Node 5"_s, false, english, u"Node 5"_s},
             Case {u"Riga · Premium"_s, false, english, u"Riga"_s},
             // White space of any kind around the separator and between the words.
             Case {u"Riga\u2003·\u2003Premium"_s, false, english, u"Riga"_s},
             Case {u"Tokyo [a]\u3000(b) Bay"_s, false, english, u"Tokyo Bay"_s},
             // The decorated name is looked up whole, so its city's translation does not apply.
             Case {u"Riga · Premium"_s, true, english, u"Riga"_s},
             Case {u"Tokyo [test] (beta)"_s, false, english, u"Tokyo"_s},
             Case {u"Moscow|2"_s, false, english, u"Moscow|2"_s},
             Case {u"New-York"_s, false, english, u"New York"_s},
             Case {u"[x]"_s, false, english, u"[x]"_s},
             Case {u"\tLisbon  "_s, false, english, u"Lisbon"_s},
             Case {u"Dublin-1"_s, false, russian, u"Дублин"_s},
             Case {u"Dublin-2"_s, false, russian, u"Дублин"_s},
             Case {u"Dublin-1"_s, false, english, u"Dublin"_s},
         }) {
        SCOPED_TRACE(name.toStdString());
        preferences.remove(ServerDisplayNames::kCityTranslations);
        if (withMap)
            preferences.set(ServerDisplayNames::kCityTranslations,
                storedMap({{u"Frankfurt"_s, u"Франкфурт"_s}, {u"Riga"_s, u"Рига"_s}}));
        device.systemLocale = locale;
        EXPECT_EQ(open()->displayName(named(name)), shown);
    }
}

TEST_F(DisplayNames, PrefersATranslatedCityThatSaysMoreThanTheName)
{
    const auto names = open();
    EXPECT_EQ(names->displayName(named(u"de-fra-1"_s, u"Frankfurt"_s, u"de-fra-1"_s)), u"Frankfurt"_s);
    EXPECT_EQ(names->displayName(named(u"de-fra-1"_s, u"Frankfurt"_s, u"Франкфурт"_s)), u"Франкфурт"_s);
    EXPECT_EQ(names->displayName(named(u"de-fra-1"_s, u""_s, u""_s)), u"de fra"_s);
}

TEST_F(DisplayNames, ShowsTheCountryTheServiceTranslated)
{
    preferences.set(ServerDisplayNames::kCountryTranslations, storedMap({{u"Germany"_s, u"Германия"_s}}));
    const auto names = open();
    Server server = named(u"Berlin"_s);
    EXPECT_EQ(names->displayCountry(server), u"Германия"_s);
    server.translatedCountry = u"Germany"_s;
    EXPECT_EQ(names->countryDisplayName(server), u"Германия"_s) << "the same text as the country says nothing";
    server.translatedCountry = u"Deutschland"_s;
    EXPECT_EQ(names->countryDisplayName(server), u"Deutschland"_s);
    server.country = u"Austria"_s;
    server.translatedCountry.reset();
    EXPECT_EQ(names->displayCountry(server), u"Austria"_s);
}

TEST_F(DisplayNames, LabelsTheAutomaticEntriesInEitherLanguage)
{
    Server wifi = named(u"Anything"_s);
    wifi.id = u"auto-wifi"_s;
    Server lte = named(u"Anything"_s);
    lte.id = u"auto-lte"_s;
    const auto names = open();
    {
        const Localization texts(Language::english);
        EXPECT_EQ(names->displayName(wifi), u"Auto (Wi-Fi)"_s);
        EXPECT_EQ(names->displayName(lte), u"Auto (LTE)"_s);
        EXPECT_EQ(names->countryDisplayName(lte), u"Gets through mobile network restrictions"_s);
    }
    {
        const Localization texts(Language::russian);
        EXPECT_EQ(names->displayName(wifi), u"Авто (Wi-Fi)"_s);
        EXPECT_EQ(names->countryDisplayName(wifi), u"Лучший сервер для вашей сети"_s);
        EXPECT_EQ(names->countryDisplayName(lte), u"Обходит ограничения мобильной сети"_s);
    }
}

TEST_F(DisplayNames, AStoredMapWithOneValueThatIsNoTextLoadsEmpty)
{
    preferences.set(
        ServerDisplayNames::kCityTranslations, storedMap({{u"Frankfurt"_s, u"Франкфурт"_s}, {u"Paris"_s, qint64(5)}}));
    EXPECT_TRUE(open()->cityTranslations().isEmpty());
}

TEST_F(DisplayNames, FetchesTheMapsOnceADayPerLanguage)
{
    device.systemLocale = russian;
    auto names = open();
    answerTranslations(R"({"success": true, "countries": {"Germany": "Германия"}, "cities": {"Berlin": "Берлин"}})");
    load(*names);
    EXPECT_EQ(translationRequests(), 1);
    EXPECT_EQ(lastTranslationRequest().url.query(), u"lang=ru"_s);
    EXPECT_FALSE(lastTranslationRequest().header("Authorization")) << "the translations are public";
    EXPECT_EQ(names->displayName(named(u"Berlin-3"_s)), u"Берлин"_s);
    EXPECT_EQ(preferences.string(ServerDisplayNames::kLanguage), u"ru"_s);

    // Fresh within a day, and so from the next launch too.
    clock.advance(std::chrono::hours(23));
    names = open();
    load(*names);
    EXPECT_EQ(translationRequests(), 1);
    EXPECT_EQ(names->displayCountry(named(u"Berlin"_s)), u"Германия"_s);

    // A language change empties the maps before the fetch, so that a failed fetch leaves plain names.
    device.systemLocale = english;
    translationsAnswer = HttpBehaviour::fail(URLError::notConnectedToInternet);
    load(*names);
    EXPECT_EQ(translationRequests(), 1 + 1);
    EXPECT_EQ(lastTranslationRequest().url.query(), u"lang=en"_s);
    EXPECT_EQ(names->displayName(named(u"Berlin-3"_s)), u"Berlin"_s);
    EXPECT_EQ(preferences.string(ServerDisplayNames::kLanguage), u"ru"_s) << "the failure stamps nothing";
    EXPECT_FALSE(preferences.map(ServerDisplayNames::kCountryTranslations)->isEmpty()) << "the stored maps stay";
}

TEST_F(DisplayNames, AnAnswerWithoutUsableMapsKeepsTheMaps)
{
    preferences.set(ServerDisplayNames::kCountryTranslations, storedMap({{u"Germany"_s, u"Deutschland"_s}}));
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        bool stamps;
    };
    for (const auto& [what, status, body, stamps] : {
             Case {"not JSON", 200, "{\"success\": tru", false},
             Case {"refused", 200, R"({"success": false, "countries": {"Germany": "X"}})", false},
             Case {"success as text", 200, R"({"success": "true", "countries": {"Germany": "X"}})", false},
             Case {"another 2xx", 203, R"({"success": true, "countries": {"Germany": "X"}})", false},
             Case {"ill-typed map", 200, R"({"success": true, "countries": {"Germany": 1}})", true},
             Case {"no maps", 200, R"({"success": true})", true},
         }) {
        SCOPED_TRACE(what);
        preferences.remove(ServerDisplayNames::kTimestamp);
        answerTranslations(body, status);
        const auto names = open();
        load(*names);
        EXPECT_EQ(names->countryTranslations().value(u"Germany"_s), u"Deutschland"_s);
        EXPECT_EQ(preferences.number(ServerDisplayNames::kTimestamp).has_value(), stamps);
    }
}

TEST_F(DisplayNames, FreshnessNeedsCountriesAndAcceptsAStampAhead)
{
    const double now = double(clock.now().toSecsSinceEpoch());
    struct Case {
        const char* what;
        double stamp;
        bool countries;
        bool fetches;
    };
    for (const auto& [what, stamp, countries, fetches] : {
             Case {"an hour old", now - 3600, true, false},
             Case {"a day old", now - 86400, true, true},
             Case {"stamped ahead", now + 7200, true, false},
             Case {"no countries held", now - 60, false, true},
         }) {
        SCOPED_TRACE(what);
        preferences.set(ServerDisplayNames::kTimestamp, stamp);
        preferences.set(ServerDisplayNames::kLanguage, u"en"_s);
        preferences.set(ServerDisplayNames::kCountryTranslations,
            countries ? storedMap({{u"Germany"_s, u"Deutschland"_s}}) : QVariantMap());
        const qsizetype before = translationRequests();
        answerTranslations(R"({"success": true})");
        load(*open());
        EXPECT_EQ(translationRequests() - before, fetches ? 1 : 0);
    }
}

} // namespace
