// The two objects that the menu-bar item puts on the bus: the item as the panel reads it, and its menu. Only the
// item makes them.
#pragma once

#include "system/StatusNotifierItem.h"

#include <QAction>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QMenu>

namespace tavik {

using namespace Qt::StringLiterals;

// Menu labels take an underscore as the mark of a mnemonic; a plain one is written twice.
inline QString menuLabel(const QString& text)
{
    QString label = text;
    label.replace(u'_', u"__"_s);
    return label;
}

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

} // namespace tavik
