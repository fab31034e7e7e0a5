// A download of known size from the echo site, read as an ordinary program reads a socket: one blocking socket of its
// own, read in large pieces on a thread of its own, so that what it measures is the path and not the turns of an
// event loop (Qt's socket, above all through its SOCKS engine, takes one turn for every piece the sender wrote, which
// held a download through a proxy core to a tenth of the plain one). The same reader serves every path: plain,
// through the tunnel where one is up, through a SOCKS5 proxy on loopback, and with a firewall mark that takes it
// around the tunnel.
#pragma once

#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace tavik::bench {

struct DownloadPath {
    // A SOCKS5 proxy on loopback to ask for the echo site by name; 0 for none.
    quint16 socksPort = 0;
    // The firewall mark of the socket; 0 for none.
    std::uint32_t mark = 0;
};

// The rate in MiB a second from the first byte of the answer to the last; none when the answer did not arrive whole
// in time. The calling thread's event loop turns meanwhile.
std::optional<double> downloadMiBps(qint64 bytes, DownloadPath path, int timeoutMs = 120000);

// When the first byte of the echo site's answer came, on the monotonic clock; none when none came in time.
std::optional<double> firstByteAt(DownloadPath path, int timeoutMs = 20000);

} // namespace tavik::bench
