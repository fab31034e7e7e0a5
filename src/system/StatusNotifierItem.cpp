/*
 * Puts a tray icon and its menu on the session bus, following the StatusNotifierItem and D-Bus
 * menu protocols. The streaming operators fix the wire form of the structures that the two
 * exported objects exchange with the panel. install() exports the objects, claims a bus name and
 * then announces that name to the panel's watcher, again whenever a watcher appears. After that,
 * show() and menuChanged() compare new state with the last one kept and signal just the
 * differences, upon which the panel reads the values itself.
 */
#include "system/StatusNotifierItem.h"

#include "base/Console.h"
#include "system/StatusNotifierObjects.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QMenu>
#include <QtEndian>

namespace tavik {

using namespace Qt::StringLiterals;

// The order of the fields is the wire format: width, height, then the pixel bytes. The reading
// operator below must take them in the same order, and the same holds for the other pairs.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.pixels;
    argument.endStructure();
    // NOLINTNEXTLINE(bugprone-return-const-ref-from-parameter): the form that Qt's D-Bus streaming calls for.
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.icon << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.icon >> toolTip.title >> toolTip.text;
    argument.endStructure();
    // NOLINTNEXTLINE(bugprone-return-const-ref-from-parameter): the form that Qt's D-Bus streaming calls for.
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout)
{
    argument.beginStructure();
    argument << layout.id << layout.properties;
    // Children travel as an array of variants, because a D-Bus signature cannot refer to itself
    // and so cannot describe a tree of unknown depth. Wrapping a child in a variant calls this
    // operator again for it, down to entries whose child list is empty.
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayout& child : layout.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayout& layout)
{
    argument.beginStructure();
    argument >> layout.id >> layout.properties;
    argument.beginArray();
    // Cleared first, so that reading into a layout used before does not add to its old children.
    layout.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        DBusMenuLayout entry;
        // A structure inside a variant arrives as a QDBusArgument not yet read; streaming it out
        // here recurses into the child's own children.
        child.variant().value<QDBusArgument>() >> entry;
        layout.children.append(entry);
    }
    argument.endArray();
    argument.endStructure();
    // NOLINTNEXTLINE(bugprone-return-const-ref-from-parameter): the form that Qt's D-Bus streaming calls for.
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    // NOLINTNEXTLINE(bugprone-return-const-ref-from-parameter): the form that Qt's D-Bus streaming calls for.
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& keys)
{
    argument.beginStructure();
    argument << keys.id << keys.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& keys)
{
    argument.beginStructure();
    argument >> keys.id >> keys.names;
    argument.endStructure();
    // NOLINTNEXTLINE(bugprone-return-const-ref-from-parameter): the form that Qt's D-Bus streaming calls for.
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    // NOLINTNEXTLINE(bugprone-return-const-ref-from-parameter): the form that Qt's D-Bus streaming calls for.
    return argument;
}

namespace {

// Qt's D-Bus code can marshal these types only once they are registered. The static's initializer
// does it on the first call, and later items skip it.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<StatusNotifierPixmap>();
        qDBusRegisterMetaType<StatusNotifierPixmaps>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        qDBusRegisterMetaType<DBusMenuLayout>();
        qDBusRegisterMetaType<DBusMenuItem>();
        qDBusRegisterMetaType<DBusMenuItems>();
        qDBusRegisterMetaType<DBusMenuItemKeys>();
        qDBusRegisterMetaType<DBusMenuItemKeysList>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEvents>();
        return true;
    }();
    Q_UNUSED(registered);
}

// Turns an image into the protocol's pixels: ARGB, 32 bits each, in network byte order. The
// conversion also undoes premultiplied alpha, the form in which the menu-bar icons are drawn.
StatusNotifierPixmap networkOrderPixmap(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // Four bytes per pixel, so a 16 by 16 icon takes 1024. Widening the first factor makes the
    // whole product qsizetype, beyond the range of int.
    StatusNotifierPixmap pixmap {
        argb.width(), argb.height(), QByteArray(qsizetype(argb.width()) * argb.height() * 4, 0)};
    auto* out = reinterpret_cast<quint32*>(pixmap.pixels.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        // A half-transparent red, 0x80FF0000, must leave as the bytes 80 FF 00 00. On a
        // little-endian machine the swap does this; on a big-endian one the value is unchanged.
        for (int x = 0; x < argb.width(); ++x)
            *out++ = qToBigEndian(line[x]);
    }
    return pixmap;
}

} // namespace

StatusNotifierItem::StatusNotifierItem(
    QDBusConnection bus, QString id, QMenu& menu, std::function<void()> activate, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_id(std::move(id))
    , m_menu(menu)
    , m_activate(std::move(activate))
{
    // Done in the constructor, ahead of install(), so the types are known before an object that
    // uses them is exported. The menu is held by reference and must outlive the item.
    registerTypes();
}

StatusNotifierItem::~StatusNotifierItem()
{
    // An install that failed has already withdrawn what it exported, so there is something to undo
    // only after a success.
    if (!m_installed)
        return;
    m_bus.unregisterObject(kMenuPath);
    m_bus.unregisterObject(kItemPath);
    m_bus.unregisterService(m_serviceName);
}

std::optional<QString> StatusNotifierItem::install()
{
    if (m_installed)
        return std::nullopt;
    if (!m_bus.isConnected())
        return u"no session bus"_s;
    static int items = 0;
    // The process id and a running number keep names apart between processes and between items of
    // one process: process 4321 gives its first item the ending 4321-1. The number also rises for
    // an attempt that fails further down.
    const QString name = u"org.kde.StatusNotifierItem-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++items);
    auto itemObject = std::make_unique<StatusNotifierItemObject>(*this);
    auto menuObject = std::make_unique<DBusMenuObject>(*this);
    constexpr auto exported
        = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
    // The objects are exported before the name is claimed, so whoever sees the name appear can
    // already query them.
    if (!m_bus.registerObject(kItemPath, itemObject.get(), exported)
        || !m_bus.registerObject(kMenuPath, menuObject.get(), exported)) {
        m_bus.unregisterObject(kItemPath);
        return u"the bus took no item: "_s + m_bus.lastError().message();
    }
    if (!m_bus.registerService(name)) {
        m_bus.unregisterObject(kMenuPath);
        m_bus.unregisterObject(kItemPath);
        return u"the bus gave no name to the item: "_s + m_bus.lastError().message();
    }
    // Members are set only now that nothing more can fail. On the earlier returns the two local
    // pointers delete their objects, and the item stays as it was, ready for another install().
    m_serviceName = name;
    m_itemObject = std::move(itemObject);
    m_menuObject = std::move(menuObject);
    m_installed = true;
    // The starting point for menuChanged(): a menu that has not changed since the export causes no
    // signal.
    m_menuSnapshot = static_cast<DBusMenuObject*>(m_menuObject.get())->snapshot();

    // A panel that starts now or later, or starts again, finds the item through its watcher.
    m_watcher = std::make_unique<QDBusServiceWatcher>(kWatcherService, m_bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierItem::registerWithWatcher);
    // The panel went away. The objects and the name stay on the bus, so a new watcher needs just
    // another registration.
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceUnregistered, this, [this] { m_registered = false; });
    // The signal above reports watchers that appear from now on; one already running is reached by
    // this direct call. Connecting first leaves no gap between the two.
    registerWithWatcher();
    return std::nullopt;
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kWatcherService, u"/StatusNotifierWatcher"_s, kWatcherService, u"RegisterStatusNotifierItem"_s);
    call << m_serviceName;
    // The call is asynchronous, so a slow panel does not hold up the interface. With the item as
    // parent and as context below, a reply that comes after its destruction calls nothing.
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        // Deleted later, not at once, because this runs inside the object's own signal.
        finished->deleteLater();
        const QDBusPendingReply<> reply = *finished;
        // Without a watcher yet, the item waits for one to appear.
        if (reply.isError()) {
            // An unknown service just means that no panel runs yet, so it is not logged; other
            // errors are.
            if (reply.error().type() != QDBusError::ServiceUnknown)
                consoleLine(u"⚠️ StatusNotifierItem: the panel did not take the item: "_s + reply.error().message());
            return;
        }
        m_registered = true;
        Q_EMIT registered();
    });
}

void StatusNotifierItem::show(const Look& look)
{
    // The new look is stored before a signal goes out, and the old one is kept to compare with.
    const Look before = std::exchange(m_look, look);
    // Images compare by content, so freshly drawn but equal icons are neither converted nor
    // announced again.
    if (look.icons != before.icons) {
        m_pixmaps.clear();
        for (const QImage& icon : look.icons)
            m_pixmaps.append(networkOrderPixmap(icon));
    }
    auto* item = static_cast<StatusNotifierItemObject*>(m_itemObject.get());
    // Before install() there is no one to signal; the look and pixmaps are kept for when the item
    // is exported.
    if (!item)
        return;
    if (look.title != before.title)
        Q_EMIT item->NewTitle();
    // One set of pictures changed, so both icon signals go out. In a blink the icons are all that
    // differs, and these two are the only signals sent.
    if (look.icons != before.icons) {
        Q_EMIT item->NewIcon();
        Q_EMIT item->NewAttentionIcon();
    }
    // The tooltip structure has a title of its own, so a new title counts as a new tooltip too.
    if (look.toolTip != before.toolTip || look.title != before.title)
        Q_EMIT item->NewToolTip();
    // Unlike the signals above, this one carries the new value itself.
    if (look.status != before.status)
        Q_EMIT item->NewStatus(look.status);
}

void StatusNotifierItem::menuChanged()
{
    auto* menu = static_cast<DBusMenuObject*>(m_menuObject.get());
    if (!menu)
        return;
    QList<QVariantMap> now = menu->snapshot();
    // Called at each refresh, blinks included, so an equal snapshot must end here or the panel
    // would reload the menu every 600 ms.
    if (now == m_menuSnapshot)
        return;
    m_menuSnapshot = std::move(now);
    // Raised before the signal, so the panel is told a number it has not seen. The 0 names the
    // menu's root, meaning the whole tree is to be read again.
    ++m_menuRevision;
    Q_EMIT menu->LayoutUpdated(m_menuRevision, 0);
}

} // namespace tavik
