#include "platform/linux/NetworkLinks.h"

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
        link.cellular = sysfs(link.name, u"uevent"_s).split('\n').contains("DEVTYPE=wwan")
            || hardwareType == rawIPHardwareType || link.name.startsWith(u"wwan"_s);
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
