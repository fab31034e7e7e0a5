// Interface texts are id-based translations ("vpn.connected"), in English and Russian. A key without a
// translation shows as the key itself.
#pragma once

#include <QLocale>
#include <QString>
#include <QTime>
#include <QTranslator>

#include <memory>
#include <vector>

namespace tavik {

// The language of texts and of the server names asked of the service: Russian when the system prefers it.
enum class Language { english, russian };

Language languageFor(const QLocale& locale);
// "ru" or "en", as the service's "lang" parameter wants it.
QString languageCode(Language language);

// The localised text of a key.
QString localized(const char* key);
QString localized(const QString& key);

// A time of day as the locale writes it in short, never with seconds: "14:05" in Russian, "2:05 PM" in American
// English. A locale whose short form keeps the seconds (the C locale's "HH:mm:ss") loses them, so that a time never
// reads as a duration.
QString timeOfDay(const QTime& time, const QLocale& locale = QLocale());

// Loads the translations of one language, every area's, into the application for its lifetime.
class Localization {
public:
    explicit Localization(Language language);
    ~Localization();
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    Language language() const { return m_language; }

private:
    Language m_language;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};

} // namespace tavik
