/*
 * Turns failures, refusals and dates into the text that the account sheets show.
 */
#include "screens/profile/SheetOutcome.h"

#include "api/APIError.h"
#include "base/Localization.h"
#include "base/Text.h"

namespace tavik::sheet {

using namespace Qt::StringLiterals;

QString failureText(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const APIError*>(&error))
        return api->errorDescription();
    return localized("profile.request_failed");
}

QString refusalText(const QString& message)
{
    const QString trimmed = text::trimmed(message);
    return trimmed.isEmpty() ? localized("profile.request_failed") : trimmed;
}

QString longDay(const QLocale& locale, QDate day)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Longer patterns go first: taking the bare "dddd" out of "dddd, d MMMM yyyy" at the start
    // would leave its comma behind.
    for (const QString& weekday : {u"dddd, "_s, u"dddd "_s, u", dddd"_s, u"dddd"_s})
        format.remove(weekday);
    return locale.toString(day, format.trimmed());
}

} // namespace tavik::sheet
