#include "tunnel/NftablesRouting.h"

#include "base/Console.h"
#include "tunnel/TunnelErrors.h"

#include <QStandardPaths>

namespace tavik::tunnel {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr Duration pollInterval = 10ms;
constexpr int applyPolls = 500;
constexpr int toolTimeoutMs = 5000;

// The local network, which stays reachable around the tunnel.
const QStringList localNetworks = {u"10.0.0.0/8"_s, u"172.16.0.0/12"_s, u"192.168.0.0/16"_s, u"169.254.0.0/16"_s};

QString hex(std::uint32_t mark)
{
    return u"0x"_s + QString::number(mark, 16);
}

// Runs the commands in one call of "ip", in their order: all of them where they may fail (a removal of what is not
// there), else up to the first that fails. What it printed goes to the output when one is given.
bool runIp(const QList<QStringList>& commands, bool mayFail, QByteArray* output = nullptr)
{
    QProcess ip;
    ip.setProgram(systemProgram(u"ip"_s));
    ip.setArguments(mayFail ? QStringList {u"-force"_s, u"-batch"_s, u"-"_s} : QStringList {u"-batch"_s, u"-"_s});
    ip.setProcessChannelMode(QProcess::MergedChannels);
    ip.start();
    QByteArray lines;
    for (const QStringList& command : commands)
        lines += command.join(u' ').toUtf8() + '\n';
    ip.write(lines);
    ip.closeWriteChannel();
    if (!ip.waitForFinished(toolTimeoutMs)) {
        ip.kill();
        ip.waitForFinished(toolTimeoutMs);
        return false;
    }
    if (output != nullptr)
        *output = ip.readAll();
    return ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0;
}

// A refusal for want of the right to change the network says how to get that right; any other names the tools.
Error routingRefusal(const QByteArray& toolOutput, const QString& what)
{
    if (toolOutput.contains("Operation not permitted"))
        return tunnelError(noPrivilege,
            u"The tunnel service may not change the network's routing. Start it through its unit, which grants it "
            "that right: systemctl --user restart tavik-tunnel"_s);
    return tunnelError(routingFailed,
        what
            + u" Check that nftables and iproute2 are installed, then restart the tunnel service: systemctl --user "
              "restart tavik-tunnel"_s);
}

} // namespace

QStringList nftablesCommands(const CoreSettings& settings, const RoutingMarks& marks)
{
    const QString table = u"inet "_s + NftablesRouting::tableName.toString();
    const QString core = hex(settings.mark);
    const QString route = hex(marks.route);
    return {
        u"add table %1 { flags owner; }"_s.arg(table),
        // What the tunnel takes: every IPv4 packet of TCP or UDP, except the core's own, loopback and the local
        // network, which stays reachable. Name lookups go through the tunnel even to a resolver on the local network.
        u"add chain %1 output { type route hook output priority mangle; policy accept; }"_s.arg(table),
        u"add rule %1 output meta mark %2 return"_s.arg(table, core),
        u"add rule %1 output ip daddr { 127.0.0.0/8, 224.0.0.0/4, 255.255.255.255 } return"_s.arg(table),
        // Nor what is for this machine's own addresses, such as the core's answers to datagrams, which it sends from
        // the address that the program asked for: handed back to the inbound, they would never reach the program.
        u"add rule %1 output meta nfproto ipv4 fib daddr type local return"_s.arg(table),
        u"add rule %1 output meta nfproto ipv4 meta l4proto { tcp, udp } th dport 53 meta mark set %2"_s.arg(
            table, route),
        u"add rule %1 output ip daddr { 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16, 169.254.0.0/16 } return"_s.arg(
            table),
        u"add rule %1 output meta nfproto ipv4 meta l4proto { tcp, udp } meta mark set %2"_s.arg(table, route),
        u"add chain %1 prerouting { type filter hook prerouting priority mangle; policy accept; }"_s.arg(table),
        u"add rule %1 prerouting meta mark %2 meta l4proto { tcp, udp } tproxy ip to 127.0.0.1:%3 accept"_s.arg(
            table, route, QString::number(settings.inboundPort)),
        // While a core is replaced nobody listens there: what the tunnel takes waits to be sent again, rather than
        // going on as the machine's own traffic.
        u"add rule %1 prerouting meta mark %2 drop"_s.arg(table, route),
        // What still leaves by an interface of its own: bound sockets of TCP and UDP. No other protocol goes that way
        // and no IPv6.
        u"add chain %1 leaving { type filter hook output priority filter; policy accept; }"_s.arg(table),
        u"add rule %1 leaving meta mark %2 return"_s.arg(table, core),
        u"add rule %1 leaving oifname \"lo\" return"_s.arg(table),
        // The core carries TCP and UDP only: anything else (ICMP above all) would leave in the open, so it is
        // refused, unless it is for the local network.
        u"add rule %1 leaving meta nfproto ipv4 meta l4proto != { tcp, udp } ip daddr != { 10.0.0.0/8, 172.16.0.0/12, "
        "192.168.0.0/16, 169.254.0.0/16, 224.0.0.0/4, 255.255.255.255 } reject"_s.arg(table),
        u"add rule %1 leaving meta nfproto ipv6 reject"_s.arg(table),
        // Nor does a name lookup. Through the output hook the kernel still names the interface that the packet was
        // routed to before the mark sent it to the local route, so there a lookup that the tunnel takes looks like
        // one from a bound socket; once routed, only the bound socket's still has the mark and an interface other
        // than loopback. (A refusal cannot be sent from here: the lookup is dropped.)
        u"add chain %1 bound { type filter hook postrouting priority filter; policy accept; }"_s.arg(table),
        u"add rule %1 bound meta mark %2 oifname != \"lo\" meta l4proto { tcp, udp } th dport 53 drop"_s.arg(
            table, route),
        // Its answer tells that every command before it was taken.
        u"list table %1"_s.arg(table),
    };
}

QString systemProgram(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name, {u"/usr/sbin"_s, u"/usr/bin"_s, u"/sbin"_s, u"/bin"_s});
    return found.isEmpty() ? name : found;
}

QList<QStringList> policyRoutingCommands(const RoutingMarks& marks)
{
    const QString table = QString::number(marks.table);
    const QString connectTable = QString::number(marks.connectTable);
    QList<QStringList> commands {
        {u"rule"_s, u"add"_s, u"fwmark"_s, hex(marks.route), u"lookup"_s, table},
        {u"route"_s, u"replace"_s, u"local"_s, u"0.0.0.0/0"_s, u"dev"_s, u"lo"_s, u"table"_s, table},
        {u"route"_s, u"replace"_s, u"0.0.0.0/0"_s, u"dev"_s, u"lo"_s, u"table"_s, connectTable},
    };
    // The local network stays on the system's routes, as the output chain leaves it. (Loopback and this machine's
    // own addresses are found in the local table before any of these.) A socket bound to an interface finds no route
    // here either: the one route here is loopback's.
    for (const QString& network : localNetworks)
        commands.append({u"route"_s, u"replace"_s, u"throw"_s, network, u"table"_s, connectTable});
    // Only a socket without a mark: the core's own are marked, and so is every packet once the output chain took it.
    commands.append(
        {u"rule"_s, u"add"_s, u"fwmark"_s, u"0/0xffffffff"_s, u"ipproto"_s, u"tcp"_s, u"lookup"_s, connectTable});
    return commands;
}

namespace {

QList<QStringList> connectRuleRemovals(const RoutingMarks& marks)
{
    const QString connectTable = QString::number(marks.connectTable);
    return {
        {u"rule"_s, u"del"_s, u"fwmark"_s, u"0/0xffffffff"_s, u"ipproto"_s, u"tcp"_s, u"lookup"_s, connectTable},
        {u"route"_s, u"flush"_s, u"table"_s, connectTable},
    };
}

} // namespace

QList<QStringList> policyRoutingRemovals(const RoutingMarks& marks)
{
    const QString table = QString::number(marks.table);
    QList<QStringList> removals = connectRuleRemovals(marks);
    removals.append({u"rule"_s, u"del"_s, u"fwmark"_s, hex(marks.route), u"lookup"_s, table});
    removals.append({u"route"_s, u"flush"_s, u"table"_s, table});
    return removals;
}

QString connectRuleCleanerScript(const RoutingMarks& marks)
{
    // Hangups and the stop of the service's unit are for the service: this child waits for the end of its input,
    // which comes however the service ends, even when it is killed.
    QString script = u"trap '' HUP INT TERM; while read -r line; do :; done"_s;
    for (const QStringList& removal : connectRuleRemovals(marks))
        script += u"; \"$0\" "_s + removal.join(u' ');
    return script;
}

NftablesRouting::NftablesRouting(Clock& clock, RoutingMarks marks)
    : m_clock(clock)
    , m_marks(marks)
{
}

NftablesRouting::~NftablesRouting()
{
    remove();
}

Task<> NftablesRouting::apply(CoreSettings settings, std::stop_token stop)
{
    remove();
    // A run that ended without tidying up may have left the policy rule, which must not be there twice.
    runIp(policyRoutingRemovals(m_marks), true);
    m_owner = std::make_unique<QProcess>();
    m_owner->setProgram(systemProgram(u"nft"_s));
    m_owner->setArguments({u"-i"_s});
    m_owner->start();
    if (!m_owner->waitForStarted(toolTimeoutMs)) {
        remove();
        throw tunnelError(
            routingFailed, u"nftables could not be started. Install the nftables package, then connect again."_s);
    }
    // Standard input stays open: the table lives as long as this child does.
    m_owner->write(nftablesCommands(settings, m_marks).join(u'\n').toUtf8() + '\n');

    const QByteArray listed = "table inet " + tableName.toLatin1();
    QByteArray output;
    QByteArray errors;
    for (int poll = 0; poll < applyPolls; ++poll) {
        output += m_owner->readAllStandardOutput();
        errors += m_owner->readAllStandardError();
        if (!errors.isEmpty() || m_owner->state() == QProcess::NotRunning || output.contains(listed))
            break;
        try {
            co_await m_clock.sleep(pollInterval, stop);
        } catch (const Cancelled&) {
            remove();
            throw;
        }
    }
    if (!errors.isEmpty() || !output.contains(listed)) {
        remove();
        throw routingRefusal(errors, u"nftables refused the tunnel's rules."_s);
    }
    // A connect rule left behind would send every new TCP connection to loopback with no core there: unlike the
    // table, it does not go with the owner. A child of its own takes it away once the service has ended, whatever
    // ended it.
    m_cleaner = std::make_unique<QProcess>();
    m_cleaner->setProgram(systemProgram(u"sh"_s));
    m_cleaner->setArguments({u"-c"_s, connectRuleCleanerScript(m_marks), systemProgram(u"ip"_s)});
    m_cleaner->setStandardOutputFile(QProcess::nullDevice());
    m_cleaner->setStandardErrorFile(QProcess::nullDevice());
    m_cleaner->start();
    if (!m_cleaner->waitForStarted(toolTimeoutMs)) {
        remove();
        throw tunnelError(routingFailed,
            u"The tunnel's route could not be set: no shell could be started. Restart the tunnel service: systemctl "
            "--user restart tavik-tunnel"_s);
    }
    if (QByteArray ipErrors; !runIp(policyRoutingCommands(m_marks), false, &ipErrors)) {
        remove();
        throw routingRefusal(ipErrors, u"The tunnel's route could not be set."_s);
    }
    m_set = true;
    connect(m_owner.get(), &QProcess::finished, this, [this] {
        if (!m_set)
            return;
        m_set = false;
        // Without the table's marks, the connect rule would send new connections to loopback and leave them there.
        runIp(connectRuleRemovals(m_marks), true);
        Q_EMIT lost(tunnelError(routingFailed, u"The tunnel's rules went away."_s));
    });
}

void NftablesRouting::remove()
{
    const bool wasSet = m_set || m_owner;
    m_set = false;
    if (m_owner) {
        std::unique_ptr<QProcess> owner = std::move(m_owner);
        QObject::disconnect(owner.get(), nullptr, this, nullptr);
        // The table goes with its owner.
        owner->closeWriteChannel();
        if (!owner->waitForFinished(toolTimeoutMs)) {
            owner->kill();
            owner->waitForFinished(toolTimeoutMs);
        }
    }
    if (wasSet)
        runIp(policyRoutingRemovals(m_marks), true);
    if (m_cleaner) {
        std::unique_ptr<QProcess> cleaner = std::move(m_cleaner);
        cleaner->closeWriteChannel();
        if (!cleaner->waitForFinished(toolTimeoutMs)) {
            cleaner->kill();
            cleaner->waitForFinished(toolTimeoutMs);
        }
    }
}

} // namespace tavik::tunnel
