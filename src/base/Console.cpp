#include "base/Console.h"

#include <QByteArray>

#include <cstdio>
#include <mutex>
#include <utility>

namespace tavik {

namespace {

std::mutex& consoleMutex()
{
    static std::mutex mutex;
    return mutex;
}

ConsoleSink& currentSink()
{
    static ConsoleSink sink;
    return sink;
}

} // namespace

void consoleLine(const QString& line)
{
    const std::scoped_lock lock(consoleMutex());
    if (const ConsoleSink& sink = currentSink()) {
        sink(line);
        return;
    }
    // One write for the whole line, flushed at once: standard output is a pipe or a file more often than a
    // terminal, and a line kept in the buffer would be lost with the process.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

ConsoleSink setConsoleSink(ConsoleSink sink)
{
    const std::scoped_lock lock(consoleMutex());
    return std::exchange(currentSink(), std::move(sink));
}

} // namespace tavik
