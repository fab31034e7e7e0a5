/*
 * Keeps a list of blocked hosts in a small text file and turns it into the effects of each kind of
 * block. The list feeds two separate layers: the firewall script covers the ways that act on
 * packets, while the hosts file and the resolver's answer cover the two that act on names.
 * isResolverWay draws that line, and the table of ways supplies the names used in the file and the
 * ICMP codes used in the script.
 */
#include "sandbox/world/Censor.h"

#include <QFile>
#include <QSaveFile>

#include <array>

namespace tavik::sandbox::censor {

using namespace Qt::StringLiterals;

namespace {

struct Named {
    Way way;
    const char16_t* name;
    // The ICMP code of the "destination unreachable" it answers with; -1 for the other ways.
    int icmpCode;
};

// The names are also the file format of the blocks, so renaming one makes lines already written
// with it be skipped. A new way needs a row here and a larger array size.
constexpr std::array<Named, 20> ways {{
    {Way::netUnreachable, u"icmp-net-unreachable", 0},
    {Way::hostUnreachable, u"icmp-host-unreachable", 1},
    {Way::protocolUnreachable, u"icmp-protocol-unreachable", 2},
    {Way::portUnreachable, u"icmp-port-unreachable", 3},
    {Way::sourceRouteFailed, u"icmp-source-route-failed", 5},
    {Way::netUnknown, u"icmp-net-unknown", 6},
    {Way::hostUnknown, u"icmp-host-unknown", 7},
    {Way::hostIsolated, u"icmp-host-isolated", 8},
    {Way::netProhibited, u"icmp-net-prohibited", 9},
    {Way::hostProhibited, u"icmp-host-prohibited", 10},
    {Way::netUnreachableForService, u"icmp-net-unreachable-for-service", 11},
    {Way::hostUnreachableForService, u"icmp-host-unreachable-for-service", 12},
    {Way::adminProhibited, u"icmp-admin-prohibited", 13},
    {Way::precedenceViolation, u"icmp-precedence-violation", 14},
    {Way::precedenceCutoff, u"icmp-precedence-cutoff", 15},
    {Way::reset, u"reset", -1},
    {Way::drop, u"drop", -1},
    {Way::cutAtFirstMessage, u"cut-at-first-message", -1},
    {Way::wrongAnswer, u"dns-wrong-answer", -1},
    {Way::noAnswer, u"dns-no-answer", -1},
}};

// A way without a row would be taken for the first one, icmp-net-unreachable.
const Named& named(Way way)
{
    for (const Named& each : ways)
        if (each.way == way)
            return each;
    return ways.front();
}

QString fileIn(const QString& folder)
{
    return folder + u"/censor"_s;
}

// The first block for a host wins, whatever the case of its letters. The pointer leads into the
// caller's list and is valid while that list is unchanged.
const Block* blockFor(const QString& host, const QList<Block>& blocks)
{
    for (const Block& block : blocks)
        if (block.host.compare(host, Qt::CaseInsensitive) == 0)
            return &block;
    return nullptr;
}

} // namespace

QString nameOf(Way way)
{
    return QString::fromUtf16(named(way).name);
}

std::optional<Way> wayNamed(const QString& name)
{
    for (const Named& each : ways)
        if (name == QString::fromUtf16(each.name))
            return each.way;
    return std::nullopt;
}

QList<Way> allWays()
{
    QList<Way> all;
    for (const Named& each : ways)
        all.append(each.way);
    return all;
}

bool isResolverWay(Way way)
{
    return way == Way::wrongAnswer || way == Way::noAnswer;
}

// A file that cannot be opened counts as no blocks. Each line is a host and a way, such as
// "example.org reset"; lines with another number of fields or an unknown way are skipped, among
// them the empty piece after the last line end.
QList<Block> blocksIn(const QString& folder)
{
    QFile file(fileIn(folder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Block> blocks;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 2)
            continue;
        if (const std::optional<Way> way = wayNamed(QString::fromUtf8(fields[1])))
            blocks.append({QString::fromUtf8(fields[0]), *way});
    }
    return blocks;
}

// Replaces the whole list. The host must contain no spaces, or blocksIn would see more than two
// fields and skip the line. QSaveFile puts the new file in place at commit, so a reader finds the
// old list or the new one, never half of it.
void writeBlocks(const QString& folder, const QList<Block>& blocks)
{
    QByteArray text;
    for (const Block& block : blocks)
        text += block.host.toUtf8() + ' ' + nameOf(block.way).toUtf8() + '\n';
    QSaveFile file(fileIn(folder));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw std::runtime_error("cannot write the censor's blocks");
}

// The script rebuilds the whole table, so loading it again also removes the rules of blocks no
// longer listed. The table is for IPv4, so addressOf must give IPv4 addresses; a host without an
// address gets no rule.
QByteArray firewallScript(
    const QList<Block>& blocks, const std::function<std::optional<QString>(const QString&)>& addressOf)
{
    // Declaring the table first makes its deletion safe when it does not exist yet.
    QByteArray script = "table ip censor\ndelete table ip censor\ntable ip censor {\n"
                        "  chain input {\n    type filter hook input priority -10; policy accept;\n";
    for (const Block& block : blocks) {
        const std::optional<QString> address = addressOf(block.host);
        if (isResolverWay(block.way) || !address)
            continue;
        const QByteArray to = "    ip daddr " + address->toLatin1() + ' ';
        switch (block.way) {
        case Way::reset:
            // A TCP reset can answer nothing but TCP, so the second rule drops the host's other
            // traffic, such as UDP.
            script += to + "meta l4proto tcp reject with tcp reset\n" + to + "drop\n";
            break;
        case Way::drop:
            script += to + "drop\n";
            break;
        case Way::cutAtFirstMessage:
            // A packet without SYN, FIN or RST that is longer than its headers carries data: the first is the
            // client's first message.
            script += to + "tcp flags & (syn | fin | rst) == 0 ip length > 100 reject with tcp reset\n";
            break;
        // Reached only by the ways with an ICMP code: the resolver ways were skipped above and the
        // others have their own case. A new way whose code is -1 needs a case too.
        default:
            script += to + "reject with icmp type " + QByteArray::number(named(block.way).icmpCode) + '\n';
            break;
        }
    }
    script += "  }\n}\n";
    return script;
}

// Works on lines of an address and a name. With a wrong answer the address is replaced by the
// sinkhole's, with no answer the line is left out, and lines under a firewall block stay as they
// are. Pass the uncensored contents each time, since a line removed earlier cannot be brought back
// from the result.
QByteArray censoredHostsFile(const QByteArray& original, const QList<Block>& blocks)
{
    QByteArray text;
    for (const QByteArray& line : original.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        const Block* block = fields.size() >= 2 ? blockFor(QString::fromUtf8(fields[1]), blocks) : nullptr;
        if (block && block->way == Way::noAnswer)
            continue;
        if (block && block->way == Way::wrongAnswer)
            text += QByteArray(sinkholeAddress) + ' ' + fields[1] + '\n';
        else
            text += line + '\n';
    }
    return text;
}

std::optional<QString> censoredAnswer(
    const QString& name, const std::optional<QString>& answer, const QList<Block>& blocks)
{
    const Block* block = blockFor(name, blocks);
    // A name that had no answer stays without one, even when its block calls for a wrong answer.
    if (!block || !answer)
        return answer;
    if (block->way == Way::noAnswer)
        return std::nullopt;
    if (block->way == Way::wrongAnswer)
        return QString::fromLatin1(sinkholeAddress);
    return answer;
}

} // namespace tavik::sandbox::censor
