// A censor on the world's side of the link, blocking hosts the ways real networks do: an nftables table in the
// world's network namespace answers with each kind of ICMP "unreachable", resets, drops, or resets a TCP connection at
// its first message (a TLS handshake cut after the ClientHello); the sandbox's resolver and hosts file give a wrong
// address for a name, or none. The blocks live in the sandbox's folder, in the file "censor" (one "host way" a line),
// so that every stage and the resolver read the same ones; `tavik-sandbox --censor` sets them from inside.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavik::sandbox::censor {

enum class Way {
    // ICMP destination unreachable, one way for each code that refuses (all but "fragmentation needed").
    netUnreachable,
    hostUnreachable,
    protocolUnreachable,
    portUnreachable,
    sourceRouteFailed,
    netUnknown,
    hostUnknown,
    hostIsolated,
    netProhibited,
    hostProhibited,
    netUnreachableForService,
    hostUnreachableForService,
    adminProhibited,
    precedenceViolation,
    precedenceCutoff,
    // A TCP reset for every connect (other packets are dropped).
    reset,
    // Nothing comes back.
    drop,
    // The TCP connection is reset at the first packet that carries data: a TLS handshake cut after the ClientHello.
    cutAtFirstMessage,
    // The resolver and the hosts file give an address where nothing answers.
    wrongAnswer,
    // The resolver knows no such name, and the hosts file does not have it.
    noAnswer,
};

// The ways' names, as the command line and the file take them.
QString nameOf(Way way);
std::optional<Way> wayNamed(const QString& name);
QList<Way> allWays();
bool isResolverWay(Way way);

// Where a wrong answer points: an address of the link that nobody has.
inline constexpr auto sinkholeAddress = "192.88.99.250";

struct Block {
    QString host;
    Way way;
};

// The blocks of the sandbox's folder; unknown lines are skipped.
QList<Block> blocksIn(const QString& folder);
void writeBlocks(const QString& folder, const QList<Block>& blocks);

// The nftables script that replaces the censor's table with one for the blocks; addressOf gives each host's address.
QByteArray firewallScript(
    const QList<Block>& blocks, const std::function<std::optional<QString>(const QString&)>& addressOf);

// The hosts file under the blocks: a name without an answer is left out, a wrong answer names the sinkhole.
QByteArray censoredHostsFile(const QByteArray& original, const QList<Block>& blocks);

// What the resolver answers for the name under the blocks: the address it would give, another, or none.
std::optional<QString> censoredAnswer(
    const QString& name, const std::optional<QString>& answer, const QList<Block>& blocks);

} // namespace tavik::sandbox::censor
