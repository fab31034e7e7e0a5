/*
 * Picks Russian or English from a locale, loads that language's compiled translations from the
 * resources into the application, and looks texts up by id. The lookups go through the translators
 * installed in the application, so a Localization has to be alive for keys to turn into texts.
 */
#include "base/Localization.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QRegularExpression>

namespace tavik {

using namespace Qt::StringLiterals;

Language languageFor(const QLocale& locale)
{
    return locale.language() == QLocale::Russian ? Language::russian : Language::english;
}

QString languageCode(Language language)
{
    return language == Language::russian ? u"ru"_s : u"en"_s;
}

QString timeOfDay(const QTime& time, const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // The seconds with the separator before them; a format speaks of them only as "s" or "ss".
    static const QRegularExpression seconds(u"[:.]?s{1,2}"_s);
    // "h:mm:ss AP" becomes "h:mm AP": the separator goes together with the seconds.
    format.remove(seconds);
    return locale.toString(time, format.trimmed());
}

QString localized(const char* key)
{
    return qtTrId(key);
}

QString localized(const QString& key)
{
    const QByteArray bytes = key.toUtf8();
    return qtTrId(bytes.constData());
}

Localization::Localization(Language language)
    : m_language(language)
{
    const QString suffix = language == Language::russian ? u"_ru.qm"_s : u"_en.qm"_s;
    QDirIterator files(u":/i18n"_s);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!path.endsWith(suffix))
            continue;
        auto translator = std::make_unique<QTranslator>();
        // The application keeps a bare pointer, so m_translators must own each installed
        // translator. One that fails to load or install is destroyed at the end of its pass.
        if (translator->load(path) && QCoreApplication::installTranslator(translator.get()))
            m_translators.push_back(std::move(translator));
    }
}

Localization::~Localization()
{
    for (const auto& translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
}

} // namespace tavik
