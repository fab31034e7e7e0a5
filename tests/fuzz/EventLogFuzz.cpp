// The event log's file, which the tunnel service and every run of the application append to: whatever it holds,
// the viewer reads, exports and trims it without crashing, and an export stays within its budget.
#include "FuzzInput.h"
#include "base/Clock.h"
#include "models/LogStore.h"
#include "support/Fakes.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

using namespace tavik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    struct Surroundings {
        Surroundings() { group.container = container.path(); }
        QTemporaryDir container;
        test::FakeAppGroup group;
        VirtualClock clock;
        test::FakeDeviceFacts device;
        LogStore log {group, clock, device};
    };
    static Surroundings surroundings;
    LogStore& log = surroundings.log;

    QFile file(*log.eventLogFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    Q_UNUSED(log.readEntries());
    Q_UNUSED(log.exportText());
    constexpr qint64 budget = 4096;
    if (log.exportContent(budget).size() > budget)
        std::abort();
    log.trimIfNeeded();
    Q_UNUSED(log.readEntries());
    return 0;
}
