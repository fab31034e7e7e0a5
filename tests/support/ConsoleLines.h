// Collects the console lines written while it lives, in place of standard output.
#pragma once

#include "base/Console.h"

#include <QStringList>

namespace tavik::test {

class ConsoleLines {
public:
    ConsoleLines()
        : m_previous(setConsoleSink([this](const QString& line) { lines.append(line); }))
    {
    }
    ~ConsoleLines() { setConsoleSink(std::move(m_previous)); }
    ConsoleLines(const ConsoleLines&) = delete;
    ConsoleLines& operator=(const ConsoleLines&) = delete;

    bool contains(const QString& line) const { return lines.contains(line); }

    QStringList lines;

private:
    ConsoleSink m_previous;
};

} // namespace tavik::test
