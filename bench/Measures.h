// What the bench reads of its processes and the clock: times on the monotonic clock, a process's proportional
// memory, processor time and open descriptors, the proxy cores in this network, the tunnel's routing tables, and
// the median of a few runs. A child reports a figure as one line, "figure NAME VALUE", which the bench reads back.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tavik::bench {

double monotonicMs();
// Proportional set size in KiB; none when the process is gone.
std::optional<double> pssKiB(qint64 pid);
// The process's anonymous memory (its heap, stacks and other pages backed by no file), in KiB: what a leak grows, and
// unlike the proportional size (or the private size, whose clean pages of a library become private once no other
// process maps them), it does not move as other processes on the machine map and unmap the libraries they share.
std::optional<double> anonymousKiB(qint64 pid);
// User and system time, in seconds.
double processorSeconds(qint64 pid);
int descriptorCount(qint64 pid);
// The processes of v2ray or xray that share this process's network.
int coresInThisNetwork();
// The process of v2ray or xray that this process started; none when it has none.
std::optional<qint64> coreStartedBy(qint64 parent);
// The nftables tables that the tunnel service owns now.
int tunnelTables();

double median(QList<double> values);

// Runs the event loop for the time, or until the condition holds; whether it holds.
bool waitUntil(const std::function<bool()>& condition, int milliseconds);
void pause(int milliseconds);

void report(const char* name, double value);

} // namespace tavik::bench
