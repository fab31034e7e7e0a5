// The routing on Linux. An nftables table that belongs to a child "nft -i" (flags owner) vanishes with that child,
// so a crash of the service can never leave the machine's traffic pointed at a core that is gone. Its output chain
// of type route marks every packet except the core's own (which carry the core's mark) and loopback; a policy rule
// sends that mark to a local route, and the prerouting chain hands it to the core's inbound by tproxy. A socket bound
// to an interface goes around this, as pings and probes need; a system resolver could bind too, so port 53 is
// dropped on that way out. IPv6, which the inbound does not take, may leave only through loopback or the core.
//
// A TCP connection takes its segment size from the route that its socket was given when it connected, before any
// mark: the uplink's would hold the connection to the core, which runs over loopback, to segments of 1,448 bytes,
// and the program to an acknowledgement for every two of them. So a second policy rule gives an unmarked TCP socket
// a route over loopback from the start, except to the local network, whose routes throw it back to the system's.
// Its packets are marked and handed over as every other; only the size of their segments changes.
#pragma once

#include "base/Clock.h"
#include "tunnel/Routing.h"

#include <QProcess>
#include <QStringList>

#include <memory>

namespace tavik::tunnel {

struct RoutingMarks {
    // The mark that the output chain puts on what the tunnel takes.
    std::uint32_t route = 0x7457;
    // The route table of the local route.
    int table = 7457;
    // The route table that an unmarked TCP socket connects by.
    int connectTable = 7458;
};

// Where the system's own program of that name is ("nft", "ip"): looked for in the system's program folders only,
// never on the caller's search path, which an ordinary user's shell gives without the administrator's folders.
// The bare name when none is there, so that starting it fails as a missing program does.
QString systemProgram(const QString& name);

// The commands for "nft -i", one a line.
QStringList nftablesCommands(const CoreSettings& settings, const RoutingMarks& marks);
// The arguments of each "ip" call that sets, and that removes, the policy rules and their routes.
QList<QStringList> policyRoutingCommands(const RoutingMarks& marks);
QList<QStringList> policyRoutingRemovals(const RoutingMarks& marks);
// The script of the child that takes the connect rule away when its standard input ends, for "sh -c", with the path
// of "ip" as its first argument.
QString connectRuleCleanerScript(const RoutingMarks& marks);

class NftablesRouting : public Routing {
    Q_OBJECT

public:
    explicit NftablesRouting(Clock& clock, RoutingMarks marks = {});
    ~NftablesRouting() override;

    Task<> apply(CoreSettings settings, std::stop_token stop) override;
    void remove() override;

    static constexpr QStringView tableName = u"tavik";

private:
    Clock& m_clock;
    RoutingMarks m_marks;
    std::unique_ptr<QProcess> m_owner;
    std::unique_ptr<QProcess> m_cleaner;
    bool m_set = false;
};

} // namespace tavik::tunnel
