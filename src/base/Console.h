// Console diagnostics: one line each on standard output, with an emoji prefix ("❌", "⚠️", "✅"). They never reach
// the event log, and no secret (a token, a password, a share link, a subscription address) is ever part of one.
#pragma once

#include <QString>

#include <functional>

namespace tavik {

// Writes the line and a line feed with one write, from any thread.
void consoleLine(const QString& line);

// Takes the lines in place of standard output from now on (a test collects them), or gives them back to it when
// empty; returns what took them before.
using ConsoleSink = std::function<void(const QString& line)>;
ConsoleSink setConsoleSink(ConsoleSink sink);

} // namespace tavik
