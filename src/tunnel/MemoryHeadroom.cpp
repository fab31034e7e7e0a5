/*
 * Reduces the kernel's text about memory to one number, the least that is left anywhere.
 * systemMemoryHeadroom reads the two /proc files, passes their bytes to the parsers, and lets
 * memoryHeadroomMegabytes take the minimum. The /proc text comes in as an argument, while
 * ownGroupsMemory opens the group files itself under the given mount point. A source that cannot
 * be read or parsed drops out, and the others still count.
 */
#include "tunnel/MemoryHeadroom.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace tavik::tunnel {

using namespace Qt::StringLiterals;

namespace {

constexpr double bytesPerMegabyte = 1024.0 * 1024.0;
// A first-generation group without a limit shows the largest page-aligned number; nothing real comes near this.
constexpr qint64 noLimitAbove = qint64(1) << 62;

std::optional<QByteArray> readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(qint64(64) * 1024);
}

// Trimming removes the newline that ends these files. A word such as "max" fails to parse and
// gives none.
std::optional<qint64> byteCount(const QByteArray& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

// The group at the path and each of its parents up to the mount point, with the files of one generation.
void addGroupAndParents(
    QList<GroupMemory>& groups, const QString& root, QString path, const QString& limitFile, const QString& usageFile)
{
    while (true) {
        const QDir folder(root + path);
        const std::optional<QByteArray> limit = readSmallFile(folder.filePath(limitFile));
        const std::optional<QByteArray> usage = readSmallFile(folder.filePath(usageFile));
        if (limit && usage) {
            // A group without a limit is still added, with its limit empty; one whose usage does
            // not parse is left out.
            if (const std::optional<qint64> used = byteCount(*usage))
                groups.append({memoryLimit(*limit), *used});
        }
        // Tested after the reading, so that the mount point's own files are read too: "/a/b" goes
        // to "/a", then to the empty path, and stops.
        if (path.isEmpty() || path == u"/")
            return;
        path = path.section(u'/', 0, -2);
    }
}

} // namespace

std::optional<qint64> availableMemory(const QByteArray& meminfo)
{
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        // 13 is the length of "MemAvailable:". From "MemAvailable:   2048 kB" the parts are "2048"
        // and "kB", which gives 2097152 bytes.
        const QList<QByteArray> parts = line.mid(13).simplified().split(' ');
        const std::optional<qint64> kilobytes = byteCount(parts.value(0));
        if (!kilobytes || (parts.size() > 1 && parts.at(1) != "kB"))
            return std::nullopt;
        return *kilobytes * 1024;
    }
    return std::nullopt;
}

std::optional<qint64> memoryLimit(const QByteArray& text)
{
    const std::optional<qint64> limit = byteCount(text);
    if (!limit || *limit >= noLimitAbove)
        return std::nullopt;
    return limit;
}

std::optional<double> memoryHeadroomMegabytes(std::optional<qint64> available, const QList<GroupMemory>& groups)
{
    std::optional<qint64> headroom = available;
    for (const GroupMemory& group : groups) {
        if (!group.limit)
            continue;
        // Usage can exceed the limit, for instance after the limit was lowered; that counts as
        // nothing left.
        const qint64 left = std::max<qint64>(*group.limit - group.usage, 0);
        headroom = headroom ? std::min(*headroom, left) : left;
    }
    if (!headroom)
        return std::nullopt;
    return double(std::max<qint64>(*headroom, 0)) / bytesPerMegabyte;
}

QList<GroupMemory> ownGroupsMemory(const QByteArray& procSelfCgroup, const QString& mountPoint)
{
    QList<GroupMemory> groups;
    for (const QByteArray& line : procSelfCgroup.split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        // A group's name may itself contain colons, so the path is cut from the whole line:
        // "0::/a:b" gives "/a:b", not "/a".
        const QString path = QString::fromUtf8(line.mid(fields.at(0).size() + fields.at(1).size() + 2)).trimmed();
        // The path is appended to the mount point, and a ".." in it would lead to folders outside
        // the group's own parents.
        if (!path.startsWith(u'/') || path.contains(u"/../") || path.endsWith(u"/.."))
            continue;
        if (fields.at(0) == "0" && fields.at(1).isEmpty())
            addGroupAndParents(groups, mountPoint, path, u"memory.max"_s, u"memory.current"_s);
        else if (fields.at(1).split(',').contains("memory"))
            addGroupAndParents(
                groups, mountPoint + u"/memory"_s, path, u"memory.limit_in_bytes"_s, u"memory.usage_in_bytes"_s);
    }
    return groups;
}

std::optional<double> systemMemoryHeadroom()
{
    const std::optional<qint64> available = availableMemory(readSmallFile(u"/proc/meminfo"_s).value_or(QByteArray()));
    const QList<GroupMemory> groups
        = ownGroupsMemory(readSmallFile(u"/proc/self/cgroup"_s).value_or(QByteArray()), u"/sys/fs/cgroup"_s);
    return memoryHeadroomMegabytes(available, groups);
}

} // namespace tavik::tunnel
