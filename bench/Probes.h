// The bench's child processes, one figure set each, so that every start and every memory reading belongs to one
// process of its own. Each prints its figures (see report) and returns the process's exit status.
#pragma once

#include <QJsonObject>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tavik::bench {

// An empty Qt Quick window of the application's size: its first frame after the process was spawned at the given
// time, and its memory once settled. The reference for the application's window.
int emptyWindow(double spawnedAtMs);

// The application's window, signed in: its first frame, its idle frames and memory, a press to the first byte
// through the tunnel, and the idle processor time of window and service while connected.
int applicationWindow(double spawnedAtMs, qint64 servicePid);

// A keystroke in the server list's search over this many servers: the median time of one, in the model and its rows.
int search(int servers);

// The sign-in screen's globe turning in a window of the application's size: the processor time of a frame, the
// picture alone, and what it costs while it stands still (reduced motion) and while the window is hidden.
int globe();

// Connects and disconnects the selected server again and again: memory, descriptors, cores and rules left over.
int cycles(qint64 servicePid, int count);

// The bare core's configuration: a SOCKS inbound on loopback and the link's outbound alone, its sockets marked so when
// a mark is given.
QJsonObject bareCoreConfiguration(const QString& link, quint16 socksPort, std::uint32_t mark = 0);

// The throughput, round after round: 64 MiB from the echo site with no core at all (around the tunnel, by the mark of
// the tunnel's own core), through the bare core (beside the tunnel, likewise around it) and through the tunnel, with
// each round's two ratios to the bare core, and the processor time of each core a MiB.
int throughput(qint64 servicePid, int rounds);

} // namespace tavik::bench
