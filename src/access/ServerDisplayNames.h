// The two labels a server shows, its display name and its display country, for the server list, the menu bar, the
// connection screen and the tunnel. They come from the names the service sent, the country and city translations
// the service delivers once a day per language, a small alias table, and the clean-up of decorated names
// ("Riga · Premium", "Tokyo [test]"). The automatic entries get localised labels of their own.
//
// The translation maps are read from the preferences once, on first use, and then held in memory; a stored map
// with one value that is not a text counts as empty. Everything here belongs to the main thread; names are
// normalised by the link choice's rule and memo (normalizedCityName).
#pragma once

#include "base/Clock.h"
#include "models/Server.h"

#include <QHash>
#include <QString>

#include <optional>
#include <stop_token>

namespace tavik {

class APIFallbackTransport;
class DeviceFacts;
class KeyValueStore;

class ServerDisplayNames {
public:
    inline static const QString kCountryTranslations = QStringLiteral("cached_country_translations");
    inline static const QString kCityTranslations = QStringLiteral("cached_city_translations");
    inline static const QString kLanguage = QStringLiteral("translations_cache_lang");
    inline static const QString kTimestamp = QStringLiteral("translations_cache_timestamp");
    static constexpr auto freshness = std::chrono::hours(24);
    static constexpr auto requestTimeout = std::chrono::seconds(10);

    // apiBase is the primary API base, ending in "/api/v2".
    ServerDisplayNames(KeyValueStore& preferences, const DeviceFacts& device, APIFallbackTransport& transport,
        QString apiBase, Clock& clock);

    QString displayName(const Server& server) const;
    // The line under a server: its display country, or a hint for the automatic entries.
    QString countryDisplayName(const Server& server) const;
    // The country a server is listed and sorted under.
    QString displayCountry(const Server& server) const;
    // The translation of a raw city or server name, else its normalised form (or its alias in Russian).
    QString translatedCityName(const QString& raw) const;
    // Without the decorations: a " · " tail, bracketed and parenthesised parts. A name that is nothing but
    // decorations stays as it is.
    static QString strippedServerName(const QString& name);

    // Fetches the maps of the current language unless fresh ones (under a day old) are held. Never fails: a failed
    // or refused fetch keeps what is held and allows another attempt at the next call.
    Task<> loadServerTranslationsIfNeeded(std::stop_token stop = {});

    const QHash<QString, QString>& countryTranslations() const;
    const QHash<QString, QString>& cityTranslations() const;

private:
    bool isRussian() const;
    void ensureLoaded() const;

    KeyValueStore& m_preferences;
    const DeviceFacts& m_device;
    APIFallbackTransport& m_transport;
    QString m_apiBase;
    Clock& m_clock;

    mutable bool m_loaded = false;
    mutable QHash<QString, QString> m_countryTranslations;
    mutable QHash<QString, QString> m_cityTranslations;
};

} // namespace tavik
