// How the window writes numbers, sizes, prices and times in each of its languages, with the locale of a machine set
// to that language. Where the service's and the tunnel's own formats fix a point as the decimal separator (the
// traffic counters and the prices), both languages keep it; the units and everything else follow the language.
#include "base/Localization.h"
#include "screens/connection/ServerPing.h"
#include "screens/profile/PurchasePricing.h"
#include "vpn/SessionMeter.h"

#include <functional>
#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

struct Written {
    QString what;
    std::function<QString()> write;
    QString english;
    QString russian;
};

QLocale localeOf(Language language)
{
    return language == Language::russian ? QLocale(QLocale::Russian, QLocale::Russia)
                                         : QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

TEST(Formats, EachLanguageWritesNumbersSizesPricesAndTimesItsOwnWay)
{
    const QList<Written> table {
        {u"latency under a second"_s, [] { return pingLabelText(999); }, u"999 ms"_s, u"999 ms"_s},
        {u"latency of seconds"_s, [] { return pingLabelText(1500); }, u"1.5 s"_s, u"1,5 s"_s},
        {u"no latency"_s, [] { return pingLabelText(std::nullopt); }, u"— ms"_s, u"— ms"_s},
        {u"megabytes"_s, [] { return SessionMeter::formattedMegabytes(188); }, u"188 MB"_s, u"188 МБ"_s},
        {u"gigabytes"_s, [] { return SessionMeter::formattedMegabytes(2560); }, u"2.5 GB"_s, u"2.5 ГБ"_s},
        {u"whole price in roubles"_s, [] { return formatPrice(299, u"RUB"_s); }, u"299 ₽"_s, u"299 ₽"_s},
        {u"price with kopecks"_s, [] { return formatPrice(254.15, u"RUB"_s); }, u"254.15 ₽"_s, u"254.15 ₽"_s},
        {u"price in dollars"_s, [] { return formatPrice(4.49, u"USD"_s); }, u"$4.49"_s, u"$4.49"_s},
        {u"price in tenge"_s, [] { return formatPrice(1990, u"KZT"_s); }, u"1990 ₸"_s, u"1990 ₸"_s},
        {u"a time of day just after midnight"_s, [] { return timeOfDay(QTime(0, 0, 2)); }, u"12:00 AM"_s, u"00:00"_s},
        {u"a time of day in the afternoon"_s, [] { return timeOfDay(QTime(14, 5, 59)); }, u"2:05 PM"_s, u"14:05"_s},
    };
    const QLocale previous;
    for (const Language language : {Language::english, Language::russian}) {
        const Localization texts(language);
        QLocale::setDefault(localeOf(language));
        for (const Written& each : table) {
            const QString expected = language == Language::russian ? each.russian : each.english;
            // The locale may part a time from its AM with a narrow space; a reader sees a space.
            QString written = each.write();
            written.replace(QChar(0x202F), u' ');
            EXPECT_EQ(written, expected) << each.what.toStdString() << " in " << languageCode(language).toStdString();
        }
    }
    QLocale::setDefault(previous);
}

TEST(Formats, ATimeOfDayNeverShowsSeconds)
{
    const QTime time(9, 7, 42);
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
             QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::Russian, QLocale::Russia),
             QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Finnish, QLocale::Finland)}) {
        const QString written = timeOfDay(time, locale);
        EXPECT_FALSE(written.contains(u"42"_s)) << locale.name().toStdString() << ": " << written.toStdString();
        EXPECT_TRUE(written.contains(u"07"_s)) << locale.name().toStdString() << ": " << written.toStdString();
        EXPECT_TRUE(written.contains(u'9')) << locale.name().toStdString() << ": " << written.toStdString();
    }
    EXPECT_EQ(timeOfDay(time, QLocale::c()), u"09:07"_s);
}
