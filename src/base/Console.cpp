#include "base/Console.h"

namespace tavik {

Q_LOGGING_CATEGORY(lcConsole, "tavik.console")

void consoleLine(const QString& line)
{
    qCInfo(lcConsole).noquote() << line;
}

} // namespace tavik
