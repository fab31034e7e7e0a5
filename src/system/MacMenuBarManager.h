// The menu-bar item as the desktop's tray icon: the rabbit tinted for the status, and a menu with the status line,
// connect, disconnect, the server list, the window and quit. It only draws its model; where the desktop has no
// tray, setUp() writes its console line and the application goes on without one.
#pragma once

#include "system/MenuBarModel.h"

#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace tavik {

class MacMenuBarManager : public QObject {
    Q_OBJECT
public:
    explicit MacMenuBarManager(MenuBarModel& model, QObject* parent = nullptr);
    ~MacMenuBarManager() override;

    // Installs the tray icon once; later calls return at once.
    void setUp();
    bool isInstalled() const { return m_icon != nullptr; }

private:
    void refresh();

    MenuBarModel& m_model;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QAction* m_status = nullptr;
    QAction* m_connect = nullptr;
    QAction* m_disconnect = nullptr;
};

} // namespace tavik
