// The menu-bar item as the desktop's panel shows it: the rabbit tinted for the status, and a menu with the status
// line, connect, disconnect, the server list, the window and quit. It only draws its model. The menu is made with the
// manager and follows the model whether or not a panel shows it. The item speaks to the panel over the session bus;
// without one, setUp() writes its console line and the application goes on without the item. With a bus but no panel
// yet, the item waits and appears as soon as a panel starts, and again each time one starts anew.
#pragma once

#include "system/MenuBarModel.h"
#include "system/StatusNotifierItem.h"

#include <QDBusConnection>
#include <QImage>
#include <QObject>

#include <memory>

class QAction;
class QMenu;

namespace tavik {

class MacMenuBarManager : public QObject {
    Q_OBJECT
public:
    // The sizes at which the icon is drawn for the panel, which picks among them.
    static constexpr std::array<int, 6> iconSizes {16, 22, 24, 32, 48, 64};

    // The item goes on the given bus, the session's where none is given.
    explicit MacMenuBarManager(MenuBarModel& model, QObject* parent = nullptr);
    MacMenuBarManager(MenuBarModel& model, QDBusConnection bus, QObject* parent = nullptr);
    ~MacMenuBarManager() override;

    // Installs the item once; later calls return at once.
    void setUp();
    bool isInstalled() const { return m_item != nullptr; }
    // Whether a panel's watcher has taken the item.
    bool isShown() const { return m_item && m_item->isRegistered(); }
    QMenu& menu() const { return *m_menu; }
    // The rabbit of a pose, filled with a colour, at one size: the picture the window draws.
    static QImage tintedPose(const QString& pose, const QColor& tint, int size);
    // The colour a status's token paints the rabbit with on the panel, whose background is not the window's.
    static QColor panelTint(design::ColorToken token);

private:
    void refresh();

    MenuBarModel& m_model;
    QDBusConnection m_bus;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<StatusNotifierItem> m_item;
    QAction* m_status = nullptr;
    QAction* m_connect = nullptr;
    QAction* m_disconnect = nullptr;
    QAction* m_servers = nullptr;
};

} // namespace tavik
