// The core's memory headroom: the machine's available memory, narrowed by the tightest limit of the service's
// control groups, of either generation.
#include "tunnel/MemoryHeadroom.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavik::tunnel;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 megabyte = qint64(1024) * 1024;

// The ASSERT inside ends only this helper, not the test that called it.
void write(const QString& path, const QByteArray& text)
{
    // Sections 0 to -2 are everything before the last slash, so the file's folders are made first;
    // opening a file for writing does not create them.
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(MemoryHeadroom, ReadsAvailableMemoryAndLimits)
{
    // The field is in kB and the result in bytes: 2048 * 1024 is 2 megabytes.
    EXPECT_EQ(
        availableMemory("MemTotal:       32000000 kB\nMemFree:  100 kB\nMemAvailable:   2048 kB\n"), 2 * megabyte);
    // A missing or unreadable figure gives no value, which must stay distinct from zero bytes
    // available.
    for (const QByteArray& meminfo : {QByteArray(), QByteArray("MemFree: 100 kB\n"), QByteArray("MemAvailable: x kB")})
        EXPECT_FALSE(availableMemory(meminfo)) << meminfo.toStdString();

    EXPECT_EQ(memoryLimit("268435456\n"), 256 * megabyte);
    // A number just under the largest qint64 counts as no limit, the same as "max" or an empty
    // file.
    for (const QByteArray& none : {QByteArray("max\n"), QByteArray("9223372036854771712\n"), QByteArray("")})
        EXPECT_FALSE(memoryLimit(none)) << none.toStdString();
}

TEST(MemoryHeadroom, IsWhatTheTightestLimitLeavesAndNeverMoreThanIsAvailable)
{
    // Each group is a limit, if it has one, followed by its usage, both in bytes; the expected
    // headroom is in megabytes.
    struct Case {
        std::optional<qint64> available;
        QList<GroupMemory> groups;
        std::optional<double> megabytes;
    };
    // In the third case the groups leave 256 - 64 = 192 and 512 - 500 = 12, so 12 wins although
    // its limit is the larger one. In the fourth, the 10 available are less than the 192 left.
    const Case cases[] = {
        {1000 * megabyte, {}, 1000.0},
        {1000 * megabyte, {{std::nullopt, 5 * megabyte}}, 1000.0},
        {1000 * megabyte, {{256 * megabyte, 64 * megabyte}, {512 * megabyte, 500 * megabyte}}, 12.0},
        {10 * megabyte, {{256 * megabyte, 64 * megabyte}}, 10.0},
        {std::nullopt, {{256 * megabyte, 255 * megabyte + megabyte / 2}}, 0.5},
        // A group over its limit has no headroom left, not a negative one.
        {1000 * megabyte, {{256 * megabyte, 300 * megabyte}}, 0.0},
        {std::nullopt, {}, std::nullopt},
    };
    for (const Case& item : cases)
        EXPECT_EQ(memoryHeadroomMegabytes(item.available, item.groups), item.megabytes);
}

TEST(MemoryHeadroom, ReadsTheServicesOwnGroupsAndTheirParentsOfEitherGeneration)
{
    QTemporaryDir mount;
    const QString root = mount.path();
    // The service's own group has no limit here, so the headroom has to come from its parent.
    write(root + u"/user.slice/tavik-tunnel.service/memory.max"_s, "max\n");
    write(root + u"/user.slice/tavik-tunnel.service/memory.current"_s, "1048576\n");
    write(root + u"/user.slice/memory.max"_s, "104857600\n");
    write(root + u"/user.slice/memory.current"_s, "52428800\n");
    write(root + u"/memory/box/memory.limit_in_bytes"_s, "20971520\n");
    write(root + u"/memory/box/memory.usage_in_bytes"_s, "10485760\n");

    // Two entries are the service's group and user.slice. The parent leaves 104857600 - 52428800
    // bytes, which is 50 megabytes.
    const QList<GroupMemory> unified = ownGroupsMemory("0::/user.slice/tavik-tunnel.service\n", root);
    ASSERT_EQ(unified.size(), 2);
    EXPECT_EQ(memoryHeadroomMegabytes(std::nullopt, unified), 50.0);

    // In the first generation the memory controller has its own folder under the mount, so /box is
    // read from memory/box: 20971520 - 10485760 bytes are 10 megabytes. The cpu line adds no
    // limit.
    const QList<GroupMemory> first = ownGroupsMemory("4:memory:/box\n1:cpu:/\n", root);
    EXPECT_EQ(memoryHeadroomMegabytes(std::nullopt, first), 10.0);

    // A path that climbs out of the mount is not followed.
    EXPECT_TRUE(ownGroupsMemory("0::/user.slice/../../etc\n", root).isEmpty());
    // The -1 turns a missing reading into a failure, so this line needs a machine whose memory
    // figures can be read.
    EXPECT_TRUE(systemMemoryHeadroom().value_or(-1) >= 0) << "this machine's own reading";
}
