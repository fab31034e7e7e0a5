// How the account sheets read a reply and a failure, and write what they show. A reply that says it did not succeed
// is a refusal like any other, told in the service's own words when it gave some.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <exception>

namespace tavik::sheet {

// The text of a failure: the service's own for its errors, a fixed one for anything else.
QString failureText(const std::exception& error);
// The text of a reply with "success" false: its message, or a fixed text when it has none.
QString refusalText(const QString& message);

// Characters as a person counts them: "é" typed as e and an accent is one.
int visibleLength(const QString& text);

// A day as the locale writes it in full, without the weekday, which reads badly after "until" in most languages.
QString longDay(const QLocale& locale, QDate day);

} // namespace tavik::sheet
