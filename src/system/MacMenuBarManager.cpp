#include "system/MacMenuBarManager.h"

#include "base/Console.h"
#include "base/Localization.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>
#include <QSystemTrayIcon>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// The rabbit's pose in one colour, for the panel: the picture's shape filled with the tint.
QIcon tintedPose(const QString& pose, const QColor& tint)
{
    QIcon icon;
    QSvgRenderer renderer(u":/design/"_s + pose + u".svg"_s);
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        renderer.render(&painter);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(picture.rect(), tint);
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

} // namespace

MacMenuBarManager::MacMenuBarManager(MenuBarModel& model, TrayAvailability trayAvailable, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_trayAvailable(trayAvailable ? std::move(trayAvailable) : &QSystemTrayIcon::isSystemTrayAvailable)
    , m_menu(std::make_unique<QMenu>())
{
    m_status = m_menu->addAction(QString());
    m_status->setEnabled(false);
    m_menu->addSeparator();
    m_connect = m_menu->addAction(localized("menubar.connect"), this, [this] { m_model.connectAction(); });
    m_disconnect = m_menu->addAction(localized("menubar.disconnect"), this, [this] { m_model.disconnectAction(); });
    m_menu->addAction(localized("menubar.servers"), this, [this] { m_model.menuOpenServerList(); });
    m_menu->addSeparator();
    m_menu->addAction(localized("menubar.show_window"), this, [this] { m_model.showWindowAction(); });
    m_menu->addAction(localized("menubar.quit"), this, [this] { m_model.quitAction(); });
    connect(&m_model, &MenuBarModel::changed, this, &MacMenuBarManager::refresh);
    refresh();
}

MacMenuBarManager::~MacMenuBarManager() = default;

void MacMenuBarManager::setUp()
{
    if (m_icon)
        return;
    if (!m_trayAvailable()) {
        consoleLine(u"⚠️ MacMenuBarManager: the desktop has no tray; the application runs without its menu-bar item"_s);
        return;
    }
    m_icon = std::make_unique<QSystemTrayIcon>();
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_model.showWindowAction();
    });
    refresh();
    m_icon->show();
}

void MacMenuBarManager::refresh()
{
    const QString status = m_model.statusText();
    m_status->setText(status);
    m_connect->setEnabled(m_model.canConnect());
    m_disconnect->setEnabled(m_model.canDisconnect());
    if (!m_icon)
        return;
    m_icon->setIcon(tintedPose(m_model.pose(), design::color(m_model.tint(), {})));
    m_icon->setToolTip(QGuiApplication::applicationDisplayName() + u" — "_s + status);
}

} // namespace tavik
