#include "platform/linux/NetworkLinks.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QNetworkInterface>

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
        const int hardwareType = sysfs(link.name, u"type"_s).toInt();
        link.ethernetClass = hardwareType == etherHardwareType && !flags.testFlag(QNetworkInterface::IsPointToPoint);
        link.hardware = QDir(u"/sys/class/net/"_s + link.name + u"/device"_s).exists();
        link.metered = link.usable && isMetered(link.name);
        link.cellular = sysfs(link.name, u"uevent"_s).split('\n').contains("DEVTYPE=wwan")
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
