#include "system/StatusNotifierItem.h"

#include "base/Console.h"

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
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayout& layout)
{
    argument.beginStructure();
    argument << layout.id << layout.properties;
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
    layout.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        DBusMenuLayout entry;
        child.variant().value<QDBusArgument>() >> entry;
        layout.children.append(entry);
    }
    argument.endArray();
    argument.endStructure();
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
    return argument;
}

namespace {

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

StatusNotifierPixmap networkOrderPixmap(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    StatusNotifierPixmap pixmap {
        argb.width(), argb.height(), QByteArray(qsizetype(argb.width()) * argb.height() * 4, 0)};
    auto* out = reinterpret_cast<quint32*>(pixmap.pixels.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            *out++ = qToBigEndian(line[x]);
    }
    return pixmap;
}

// Menu labels take an underscore as the mark of a mnemonic; a plain one is written twice.
QString menuLabel(const QString& text)
{
    QString label = text;
    label.replace(u'_', u"__"_s);
    return label;
}

} // namespace

// The item itself, as the panel reads it.
class StatusNotifierItemObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ empty)
    Q_PROPERTY(QString IconName READ empty)
    Q_PROPERTY(QList<tavik::StatusNotifierPixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(QList<tavik::StatusNotifierPixmap> OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(QList<tavik::StatusNotifierPixmap> AttentionIconPixmap READ iconPixmap)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(tavik::StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    explicit StatusNotifierItemObject(StatusNotifierItem& item)
        : m_item(item)
    {
    }

    static QString category() { return u"ApplicationStatus"_s; }
    QString id() const { return m_item.m_id; }
    QString title() const { return m_item.m_look.title; }
    QString status() const { return m_item.m_look.status; }
    static int windowId() { return 0; }
    static QString empty() { return {}; }
    StatusNotifierPixmaps iconPixmap() const { return m_item.m_pixmaps; }
    static StatusNotifierPixmaps noPixmaps() { return {}; }
    StatusNotifierToolTip toolTip() const { return {{}, {}, m_item.m_look.title, m_item.m_look.toolTip}; }
    // A press on the item brings the window; the menu is the panel's to open.
    static bool itemIsMenu() { return false; }
    static QDBusObjectPath menu() { return QDBusObjectPath(StatusNotifierItem::kMenuPath); }

public Q_SLOTS:
    void Activate(int x, int y)
    {
        Q_UNUSED(x);
        Q_UNUSED(y);
        // After the reply, so that what the window does is not inside the panel's call.
        QMetaObject::invokeMethod(this, [this] { m_item.m_activate(); }, Qt::QueuedConnection);
    }
    void SecondaryActivate(int x, int y)
    {
        Q_UNUSED(x);
        Q_UNUSED(y);
    }
    void ContextMenu(int x, int y)
    {
        Q_UNUSED(x);
        Q_UNUSED(y);
    }
    void Scroll(int delta, const QString& orientation)
    {
        Q_UNUSED(delta);
        Q_UNUSED(orientation);
    }

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    StatusNotifierItem& m_item;
};

// The item's menu: the QMenu's actions as entries 1, 2, … under the root entry 0.
class DBusMenuObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    explicit DBusMenuObject(StatusNotifierItem& item)
        : m_item(item)
    {
    }

    static uint version() { return 3; }
    static QString textDirection()
    {
        return QGuiApplication::layoutDirection() == Qt::RightToLeft ? u"rtl"_s : u"ltr"_s;
    }
    static QString status() { return u"normal"_s; }
    static QStringList iconThemePath() { return {}; }

    // Every entry's properties, for a comparison with the last ones the panel heard of.
    QList<QVariantMap> snapshot() const
    {
        QList<QVariantMap> entries;
        for (int id = 1; id <= int(actions().size()); ++id)
            entries.append(properties(id, {}));
        return entries;
    }

public Q_SLOTS:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, tavik::DBusMenuLayout& layout)
    {
        layout = {parentId, properties(parentId, propertyNames), {}};
        if (parentId == 0 && recursionDepth != 0)
            for (int id = 1; id <= int(actions().size()); ++id)
                layout.children.append({id, properties(id, propertyNames), {}});
        return m_item.m_menuRevision;
    }
    QList<tavik::DBusMenuItem> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames)
    {
        DBusMenuItems items;
        for (const int id : ids)
            if (id >= 0 && id <= int(actions().size()))
                items.append({id, properties(id, propertyNames)});
        return items;
    }
    QDBusVariant GetProperty(int id, const QString& name) { return QDBusVariant(properties(id, {name}).value(name)); }
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp)
    {
        Q_UNUSED(data);
        Q_UNUSED(timestamp);
        handle(id, eventId);
    }
    QList<int> EventGroup(const QList<tavik::DBusMenuEvent>& events)
    {
        QList<int> unknown;
        for (const DBusMenuEvent& event : events)
            if (!handle(event.id, event.eventId))
                unknown.append(event.id);
        return unknown;
    }
    bool AboutToShow(int id)
    {
        Q_UNUSED(id);
        return false;
    }
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
    {
        Q_UNUSED(ids);
        idErrors.clear();
        return {};
    }

Q_SIGNALS:
    void ItemsPropertiesUpdated(
        const QList<tavik::DBusMenuItem>& updatedProps, const QList<tavik::DBusMenuItemKeys>& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    QList<QAction*> actions() const { return m_item.m_menu.actions(); }

    QVariantMap properties(int id, const QStringList& names) const
    {
        QVariantMap all;
        if (id == 0) {
            all.insert(u"children-display"_s, u"submenu"_s);
        } else if (id > 0 && id <= int(actions().size())) {
            const QAction* action = actions().at(id - 1);
            if (action->isSeparator()) {
                all.insert(u"type"_s, u"separator"_s);
            } else {
                all.insert(u"label"_s, menuLabel(action->text()));
                all.insert(u"enabled"_s, action->isEnabled());
            }
            all.insert(u"visible"_s, action->isVisible());
        }
        if (names.isEmpty())
            return all;
        QVariantMap asked;
        for (const QString& name : names)
            if (all.contains(name))
                asked.insert(name, all.value(name));
        return asked;
    }

    // A click on an entry that is shown and enabled triggers its action, after the reply; a panel's click on an
    // entry it still draws enabled after the state moved on does nothing.
    bool handle(int id, const QString& eventId)
    {
        if (id <= 0 || id > int(actions().size()))
            return false;
        if (eventId != u"clicked")
            return true;
        QAction* action = actions().at(id - 1);
        if (action->isSeparator() || !action->isEnabled() || !action->isVisible())
            return true;
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        return true;
    }

    StatusNotifierItem& m_item;
};

StatusNotifierItem::StatusNotifierItem(
    QDBusConnection bus, QString id, QMenu& menu, std::function<void()> activate, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_id(std::move(id))
    , m_menu(menu)
    , m_activate(std::move(activate))
{
    registerTypes();
}

StatusNotifierItem::~StatusNotifierItem()
{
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
    const QString name = u"org.kde.StatusNotifierItem-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++items);
    auto itemObject = std::make_unique<StatusNotifierItemObject>(*this);
    auto menuObject = std::make_unique<DBusMenuObject>(*this);
    constexpr auto exported
        = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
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
    m_serviceName = name;
    m_itemObject = std::move(itemObject);
    m_menuObject = std::move(menuObject);
    m_installed = true;
    m_menuSnapshot = static_cast<DBusMenuObject*>(m_menuObject.get())->snapshot();

    // A panel that starts now or later, or starts again, finds the item through its watcher.
    m_watcher = std::make_unique<QDBusServiceWatcher>(kWatcherService, m_bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierItem::registerWithWatcher);
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceUnregistered, this, [this] { m_registered = false; });
    registerWithWatcher();
    return std::nullopt;
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kWatcherService, u"/StatusNotifierWatcher"_s, kWatcherService, u"RegisterStatusNotifierItem"_s);
    call << m_serviceName;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<> reply = *finished;
        // Without a watcher yet, the item waits for one to appear.
        if (reply.isError()) {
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
    const Look before = std::exchange(m_look, look);
    if (look.icons != before.icons) {
        m_pixmaps.clear();
        for (const QImage& icon : look.icons)
            m_pixmaps.append(networkOrderPixmap(icon));
    }
    auto* item = static_cast<StatusNotifierItemObject*>(m_itemObject.get());
    if (!item)
        return;
    if (look.title != before.title)
        Q_EMIT item->NewTitle();
    if (look.icons != before.icons) {
        Q_EMIT item->NewIcon();
        Q_EMIT item->NewAttentionIcon();
    }
    if (look.toolTip != before.toolTip || look.title != before.title)
        Q_EMIT item->NewToolTip();
    if (look.status != before.status)
        Q_EMIT item->NewStatus(look.status);
}

void StatusNotifierItem::menuChanged()
{
    auto* menu = static_cast<DBusMenuObject*>(m_menuObject.get());
    if (!menu)
        return;
    QList<QVariantMap> now = menu->snapshot();
    if (now == m_menuSnapshot)
        return;
    m_menuSnapshot = std::move(now);
    ++m_menuRevision;
    Q_EMIT menu->LayoutUpdated(m_menuRevision, 0);
}

} // namespace tavik

#include "StatusNotifierItem.moc"
