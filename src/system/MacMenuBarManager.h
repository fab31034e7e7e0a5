// The menu-bar item as the desktop's tray icon: the rabbit tinted for the status, and a menu with the status line,
// connect, disconnect, the server list, the window and quit. It only draws its model. The menu is made with the
// manager and follows the model whether or not an icon shows it; where the desktop has no tray, setUp() writes its
// console line and the application goes on without the icon.
#pragma once

#include "system/MenuBarModel.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace tavik {

class MacMenuBarManager : public QObject {
    Q_OBJECT
public:
    // Whether the desktop shows tray icons at this moment.
    using TrayAvailability = std::function<bool()>;

    // Without an availability, the desktop's own answer is asked.
    explicit MacMenuBarManager(MenuBarModel& model, TrayAvailability trayAvailable = {}, QObject* parent = nullptr);
    ~MacMenuBarManager() override;

    // Installs the tray icon once; later calls return at once.
    void setUp();
    bool isInstalled() const { return m_icon != nullptr; }
    QMenu& menu() const { return *m_menu; }

private:
    void refresh();

    MenuBarModel& m_model;
    TrayAvailability m_trayAvailable;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QAction* m_status = nullptr;
    QAction* m_connect = nullptr;
    QAction* m_disconnect = nullptr;
};

} // namespace tavik
