// The bench's child processes, one figure set each, so that every start and every memory reading belongs to one
// process of its own. Each prints its figures (see report) and returns the process's exit status.
#pragma once

#include <QStringList>

#include <optional>

namespace tavik::bench {

// An empty Qt Quick window of the application's size: its first frame after the process was spawned at the given
// time, and its memory once settled. The reference for the application's window.
int emptyWindow(double spawnedAtMs);

// The application's window, signed in: its first frame, its idle frames and memory, a press to the first byte
// through the tunnel, the idle processor time of window and service while connected, and the throughput.
int applicationWindow(double spawnedAtMs, qint64 servicePid);

// A keystroke in the server list's search over this many servers: the median time of one, in the model and its rows.
int search(int servers);

// The sign-in screen's globe turning in a window of the application's size: the processor time of a frame, the
// picture alone, and what it costs while it stands still (reduced motion) and while the window is hidden.
int globe();

// Connects and disconnects the selected server again and again: memory, descriptors, cores and rules left over.
int cycles(qint64 servicePid, int count);

// 64 MiB from the echo site, three times, through a SOCKS proxy on loopback when given a port: the best of the three
// in megabytes a second from the first byte to the last, or 0 when one did not arrive whole. The best, since what the
// path carries is the figure, and a download that another process on the machine slowed says nothing of it.
double throughput(quint16 socksPort = 0);
// When the first byte of the echo site's answer came, on the monotonic clock; none when none came. The exchange ends
// there: what a core does with a half-closed connection afterwards is no part of the time.
std::optional<double> firstByteAt(quint16 socksPort = 0);

} // namespace tavik::bench
