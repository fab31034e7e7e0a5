// Console diagnostics: one line each, with an emoji prefix ("❌", "⚠️", "✅"). They never reach the event log, and
// no secret (a token, a password, a share link, a subscription address) is ever part of one.
#pragma once

#include <QLoggingCategory>
#include <QString>

namespace tavik {

Q_DECLARE_LOGGING_CATEGORY(lcConsole)

void consoleLine(const QString& line);

} // namespace tavik
