/*
 * Reads dotted-decimal IPv4 texts in two ways. The system's inet_pton decides whether a host
 * already is an address, and resolveIPv4 asks the resolver only when it is not. The range checks
 * use the lenient octets() instead and judge the text by how many numbers come out; isReservedIPv4
 * then folds those into one 32-bit value and tests it against its table through ipv4InCIDR. No
 * state is kept between calls.
 */
#include "models/IPv4.h"

#include <QList>

#include <algorithm>
#include <arpa/inet.h>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// An unsigned 32-bit decimal: an optional "+", digits only; a "-" only in front of zero.
std::optional<std::uint32_t> unsignedDecimal(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Before each step the value is at most 0xFFFFFFFF, so ten times it plus a digit fits in 64
    // bits however long the text is.
    std::uint64_t value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + std::uint64_t(c.unicode() - u'0');
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return std::uint32_t(value);
}

// The octets as written, leniently: empty pieces are dropped and pieces that are not numbers are skipped, so
// the caller decides by how many are left.
QList<std::uint32_t> octets(const QString& text)
{
    QList<std::uint32_t> result;
    for (const QStringView piece : QStringView(text).split(u'.', Qt::SkipEmptyParts))
        if (auto value = unsignedDecimal(piece))
            result.append(*value);
    return result;
}

std::uint32_t numeric(const QList<std::uint32_t>& octets)
{
    return (octets[0] << 24) | (octets[1] << 16) | (octets[2] << 8) | octets[3];
}

struct Network {
    QString address;
    int prefixLength;
};

} // namespace

int inetPtonIPv4(const QString& host, std::array<std::uint8_t, 4>& address)
{
    const QByteArray text = host.toUtf8();
    return inet_pton(AF_INET, text.constData(), address.data());
}

bool isIPv4Address(const QString& host)
{
    std::array<std::uint8_t, 4> address {};
    // Compared with 1 because inet_pton can also return -1, which would count as true.
    return inetPtonIPv4(host, address) == 1;
}

// The host and the stop token are taken by value, so the coroutine keeps its own copies across the
// co_await; the resolver is only referenced and must outlive the task.
Task<std::optional<QString>> resolveIPv4(NameResolver& resolver, QString host, std::stop_token stop)
{
    if (isIPv4Address(host))
        co_return std::optional<QString>(host);
    const QList<QHostAddress> addresses = co_await resolver.lookupIPv4(host, stop);
    if (addresses.isEmpty())
        co_return std::optional<QString>();
    bool isIPv4 = false;
    // The flag is also set for an IPv4-mapped IPv6 address; building the text from the number
    // gives plain dotted decimal in that case too.
    const quint32 first = addresses.first().toIPv4Address(&isIPv4);
    if (!isIPv4)
        co_return std::optional<QString>();
    co_return std::optional<QString>(QHostAddress(first).toString());
}

bool isReservedIPv4(const QString& address)
{
    const QList<std::uint32_t> parts = octets(address);
    if (parts.size() != 4 || std::ranges::any_of(parts, [](std::uint32_t octet) { return octet > 255; }))
        return true;
    // This network, loopback, multicast and everything above it.
    if (parts[0] == 0 || parts[0] == 127 || parts[0] >= 224)
        return true;
    const Network reserved[] = {
        {u"10.0.0.0"_s, 8},
        {u"172.16.0.0"_s, 12},
        {u"192.168.0.0"_s, 16},
        {u"169.254.0.0"_s, 16}, // link-local
        {u"100.64.0.0"_s, 10}, // shared by carrier-grade NAT
        {u"198.18.0.0"_s, 15}, // benchmarking
        {u"192.0.2.0"_s, 24}, // documentation
        {u"198.51.100.0"_s, 24},
        {u"203.0.113.0"_s, 24},
    };
    const std::uint32_t value = numeric(parts);
    return std::ranges::any_of(
        reserved, [value](const Network& each) { return ipv4InCIDR(each.address, each.prefixLength, value); });
}

bool ipv4InCIDR(const QString& network, int prefixLength, std::uint32_t address)
{
    const QList<std::uint32_t> parts = octets(network);
    if (parts.size() != 4)
        return false;
    if (prefixLength <= 0)
        return true;
    const std::uint32_t mask = prefixLength >= 32 ? 0xFFFFFFFFu : ~std::uint32_t(0) << (32 - prefixLength);
    return (numeric(parts) & mask) == (address & mask);
}

} // namespace tavik
