// How much more memory the proxy core may take before the system ends it: what the tightest memory limit of the
// service's control groups leaves (the core is the service's child, so it is in them too), and never more than
// the machine has available. The application reads the last sample after a drop, to tell an out-of-memory kill.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tavik::tunnel {

// One control group's limit and use, in bytes; no limit when it has none.
struct GroupMemory {
    std::optional<qint64> limit;
    qint64 usage = 0;
};

// "MemAvailable" of /proc/meminfo, in bytes; none when it is not there.
std::optional<qint64> availableMemory(const QByteArray& meminfo);

// A limit file's text ("max", or a number of bytes); none for no limit, including the huge number that a first-
// generation group shows for none.
std::optional<qint64> memoryLimit(const QByteArray& text);

// The headroom in megabytes (of 1024 × 1024 bytes), at least 0; none when nothing is known.
std::optional<double> memoryHeadroomMegabytes(std::optional<qint64> available, const QList<GroupMemory>& groups);

// The folders of the control groups that hold this process and their parents, with what is read from each, as
// /proc/self/cgroup names them under the mount point; those that cannot be read are left out.
QList<GroupMemory> ownGroupsMemory(const QByteArray& procSelfCgroup, const QString& mountPoint);

// The headroom of the running system.
std::optional<double> systemMemoryHeadroom();

} // namespace tavik::tunnel
