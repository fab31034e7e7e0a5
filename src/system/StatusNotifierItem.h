// The menu-bar item on the desktop's panel, spoken over the session bus as the panels of this desktop take it: a
// status-notifier item (its title, status, icon and tooltip) and its menu as a D-Bus menu, made from a QMenu's
// actions. The item registers with the panel's watcher whenever one appears, so that a panel that starts after the
// application, or starts again, shows it. It only shows what it is given.
#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QImage>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace tavik {

// One picture of an icon as the protocol carries it: its size and its pixels as ARGB32 in network byte order.
struct StatusNotifierPixmap {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};
using StatusNotifierPixmaps = QList<StatusNotifierPixmap>;

struct StatusNotifierToolTip {
    QString iconName;
    StatusNotifierPixmaps icon;
    QString title;
    QString text;
};

// A menu entry with its entries below it, each wrapped in a variant as the protocol has it.
struct DBusMenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayout> children;
};

struct DBusMenuItem {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItems = QList<DBusMenuItem>;

struct DBusMenuItemKeys {
    int id = 0;
    QStringList names;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;

struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEvents = QList<DBusMenuEvent>;

class StatusNotifierItem : public QObject {
    Q_OBJECT
public:
    static inline const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString kItemPath = QStringLiteral("/StatusNotifierItem");
    static inline const QString kMenuPath = QStringLiteral("/MenuBar");

    struct Look {
        QString title;
        // "Active", "Passive" or "NeedsAttention".
        QString status;
        QString toolTip;
        // The icon at each of its sizes.
        QList<QImage> icons;
    };

    // The menu outlives the item; a press on the item (not its menu) runs the activation.
    StatusNotifierItem(
        QDBusConnection bus, QString id, QMenu& menu, std::function<void()> activate, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Puts the item and its menu on the bus and registers it with the panel's watcher, now or when one appears.
    // The reason it cannot, when it cannot.
    std::optional<QString> install();
    // Whether a watcher has taken the item and a panel may show it.
    bool isRegistered() const { return m_registered; }
    const QString& serviceName() const { return m_serviceName; }
    // What the item shows; the panel hears of each change at once.
    void show(const Look& look);
    // The menu's entries changed.
    void menuChanged();

Q_SIGNALS:
    // Each time a watcher took the item.
    void registered();

private:
    friend class StatusNotifierItemObject;
    friend class DBusMenuObject;

    void registerWithWatcher();

    QDBusConnection m_bus;
    QString m_id;
    QMenu& m_menu;
    std::function<void()> m_activate;
    QString m_serviceName;
    Look m_look;
    StatusNotifierPixmaps m_pixmaps;
    bool m_registered = false;
    bool m_installed = false;
    uint m_menuRevision = 1;
    QList<QVariantMap> m_menuSnapshot;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    std::unique_ptr<QObject> m_itemObject;
    std::unique_ptr<QObject> m_menuObject;
};

} // namespace tavik

Q_DECLARE_METATYPE(tavik::StatusNotifierPixmap)
Q_DECLARE_METATYPE(tavik::StatusNotifierToolTip)
Q_DECLARE_METATYPE(tavik::DBusMenuLayout)
Q_DECLARE_METATYPE(tavik::DBusMenuItem)
Q_DECLARE_METATYPE(tavik::DBusMenuItemKeys)
Q_DECLARE_METATYPE(tavik::DBusMenuEvent)
