#include "platform/linux/NetworkLinks.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QNetworkInterface>

#include <cstring>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// ARPHRD_ETHER, the hardware type of Ethernet and Wi-Fi devices; ARPHRD_RAWIP, that of many modems.
constexpr int etherHardwareType = 1;
constexpr int rawIPHardwareType = 519;

QByteArray sysfs(const QString& link, const QString& file)
{
    QFile source(u"/sys/class/net/"_s + link + u'/' + file);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    return source.readAll().trimmed();
}

// The link's hardware type (an ARPHRD_ value) as the kernel gives it to a socket of this process's network
// namespace, or -1. Sysfs shows the links of the namespace it was mounted in, which need not be this one.
int hardwareTypeOf(const QString& link)
{
    const QByteArray name = link.toLocal8Bit();
    if (name.size() >= IFNAMSIZ)
        return -1;
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return -1;
    ifreq request {};
    std::memcpy(request.ifr_name, name.constData(), size_t(name.size()));
    const bool read = ::ioctl(socket, SIOCGIFHWADDR, &request) == 0;
    ::close(socket);
    return read ? request.ifr_hwaddr.sa_family : -1;
}

// Sysfs speaks of this very link: the one of that name in its namespace has the same index.
bool sysfsDescribes(const QNetworkInterface& interface)
{
    bool read = false;
    const int index = sysfs(interface.name(), u"ifindex"_s).toInt(&read);
    return read && index == interface.index();
}

// NetworkManager's word on whether the link is metered (a phone's hotspot, a metered connection); no answer, as
// on a machine without NetworkManager, is "not metered".
bool isMetered(const QString& link)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    const QString service = u"org.freedesktop.NetworkManager"_s;
    constexpr int answerWithinMs = 250;
    QDBusMessage lookup = QDBusMessage::createMethodCall(
        service, u"/org/freedesktop/NetworkManager"_s, service, u"GetDeviceByIpIface"_s);
    lookup << link;
    const QDBusReply<QDBusObjectPath> device = bus.call(lookup, QDBus::Block, answerWithinMs);
    if (!device.isValid())
        return false;
    QDBusMessage property = QDBusMessage::createMethodCall(
        service, device.value().path(), u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    property << u"org.freedesktop.NetworkManager.Device"_s << u"Metered"_s;
    const QDBusReply<QDBusVariant> metered = bus.call(property, QDBus::Block, answerWithinMs);
    // NM_METERED_YES and NM_METERED_GUESS_YES.
    constexpr uint yes = 1;
    constexpr uint guessYes = 3;
    const uint value = metered.isValid() ? metered.value().variant().toUInt() : 0;
    return value == yes || value == guessYes;
}

} // namespace

QList<NetworkLink> systemLinks()
{
    QList<NetworkLink> links;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        NetworkLink link;
        link.name = interface.name();
        const auto addresses = interface.addressEntries();
        const bool hasIPv4 = std::any_of(addresses.begin(), addresses.end(),
            [](const QNetworkAddressEntry& entry) { return entry.ip().protocol() == QAbstractSocket::IPv4Protocol; });
        link.usable
            = flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) && hasIPv4;
        const int hardwareType = hardwareTypeOf(link.name);
        link.ethernetClass = hardwareType == etherHardwareType && !flags.testFlag(QNetworkInterface::IsPointToPoint);
        // In another namespace's sysfs a link of the same name may be another device, or none: this one then
        // counts as made in software, which only puts it after the hardware-backed links.
        const bool described = sysfsDescribes(interface);
        link.hardware = described && QDir(u"/sys/class/net/"_s + link.name + u"/device"_s).exists();
        link.metered = link.usable && isMetered(link.name);
        link.cellular = (described && sysfs(link.name, u"uevent"_s).split('\n').contains("DEVTYPE=wwan"))
            || hardwareType == rawIPHardwareType || link.name.startsWith(u"wwan"_s) || link.metered;
        links.append(link);
    }
    return links;
}

std::optional<QString> linkFor(InterfaceKind kind, const QList<NetworkLink>& links)
{
    if (kind == InterfaceKind::cellular) {
        for (const NetworkLink& link : links)
            if (link.usable && link.cellular)
                return link.name;
        return std::nullopt;
    }
    std::optional<QString> software;
    for (const NetworkLink& link : links) {
        if (!link.usable || link.cellular || !link.ethernetClass)
            continue;
        if (link.hardware)
            return link.name;
        if (!software)
            software = link.name;
    }
    return software;
}

} // namespace tavik
