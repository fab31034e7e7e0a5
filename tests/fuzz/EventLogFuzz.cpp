// The event log's file, which the tunnel service and every run of the application append to: whatever it holds,
// the viewer reads, exports and trims it without crashing, and an export stays within its budget. The input is a
// piece of the file and how many times it repeats, so that a short input can also make a file long enough to be
// trimmed and cut to the reader's limit.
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
    // The file is written whole for each input, so only the folder is kept from one to the next.
    static Surroundings surroundings;
    LogStore& log = surroundings.log;

    fuzz::Input input(data, size);
    // Mostly a few copies; one input in eight makes a file past the trim's 1,000 lines when the piece is one line,
    // which costs far more to read, export and trim.
    const bool isLong = input.choice(8) == 7;
    const int copies = isLong ? 1001 + input.choice(200) : 1 + input.choice(8);
    const QByteArray piece = input.rest();

    QFile file(*log.eventLogFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    for (int i = 0; i < copies; ++i)
        file.write(piece);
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
