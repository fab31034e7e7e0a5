/*
 * Mirrors a MenuBarModel into a QMenu and, once setUp() succeeds, into a StatusNotifierItem.
 * Clicks run the model's actions; the model's changed() leads back to refresh(), which reads the
 * model anew and keeps no status of its own. The menu is therefore right before an item exists,
 * and setUp() refreshes again to give the new item its first look.
 */
#include "system/MacMenuBarManager.h"

#include "BuildSettings.h"
#include "base/Console.h"
#include "base/Localization.h"
#include "design/Symbols.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace tavik {

using namespace Qt::StringLiterals;

QImage MacMenuBarManager::tintedPose(const QString& pose, const QColor& tint, int size)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(design::symbolFile(pose).value_or(QString()));
    QPainter painter(&picture);
    renderer.render(&painter);
    // SourceIn keeps the alpha already drawn and replaces the colour, so the rabbit's shape and
    // soft edges survive while its own colours do not. Where nothing was drawn, the picture stays
    // transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(picture.rect(), tint);
    painter.end();
    return picture;
}

QColor MacMenuBarManager::panelTint(design::ColorToken token)
{
    // The token as it shows over the window's light background, made opaque: a token's transparency would leave the
    // rabbit to the panel's own colour, and a dark grey vanishes on a dark panel.
    const QColor painted = design::color(token, {});
    const double alpha = painted.alphaF();
    // Blends one channel with white by the token's alpha: a channel of 60 at alpha 0.6 gives 36 +
    // 102 = 138.
    const auto over = [&](int channel) { return int(std::lround(channel * alpha + 255 * (1 - alpha))); };
    return QColor(over(painted.red()), over(painted.green()), over(painted.blue()));
}

MacMenuBarManager::MacMenuBarManager(MenuBarModel& model, QObject* parent)
    : MacMenuBarManager(model, QDBusConnection::sessionBus(), parent)
{
}

MacMenuBarManager::MacMenuBarManager(MenuBarModel& model, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_bus(std::move(bus))
    , m_menu(std::make_unique<QMenu>())
{
    m_status = m_menu->addAction(QString());
    m_status->setEnabled(false);
    m_menu->addSeparator();
    m_connect = m_menu->addAction(localized("menubar.connect"), this, [this] { m_model.connectAction(); });
    m_disconnect = m_menu->addAction(localized("menubar.disconnect"), this, [this] { m_model.disconnectAction(); });
    m_servers = m_menu->addAction(localized("menubar.servers"), this, [this] { m_model.menuOpenServerList(); });
    m_menu->addSeparator();
    m_menu->addAction(localized("menubar.show_window"), this, [this] { m_model.showWindowAction(); });
    m_menu->addAction(localized("menubar.quit"), this, [this] { m_model.quitAction(); });
    connect(&m_model, &MenuBarModel::changed, this, &MacMenuBarManager::refresh);
    refresh();
}

// Members go in reverse order of declaration, so the item goes before the menu it refers to.
MacMenuBarManager::~MacMenuBarManager() = default;

void MacMenuBarManager::setUp()
{
    if (m_item)
        return;
    auto item
        = std::make_unique<StatusNotifierItem>(m_bus, u"tavik-vpn"_s, *m_menu, [this] { m_model.showWindowAction(); });
    // A failed item is dropped here and m_item stays null, so a later setUp() tries again.
    if (const std::optional<QString> failure = item->install()) {
        consoleLine(u"⚠️ MacMenuBarManager: "_s + *failure + u"; the application runs without its menu-bar item"_s);
        return;
    }
    m_item = std::move(item);
    refresh();
}

void MacMenuBarManager::refresh()
{
    const QString status = m_model.statusText();
    m_status->setText(status);
    m_connect->setEnabled(m_model.canConnect());
    m_disconnect->setEnabled(m_model.canDisconnect());
    m_servers->setEnabled(m_model.canOpenServerList());
    if (!m_item)
        return;
    StatusNotifierItem::Look look {settings::displayName, m_model.itemStatus(), status, {}};
    const QColor tint = panelTint(m_model.tint());
    for (const int size : iconSizes)
        look.icons.append(tintedPose(m_model.pose(), tint, size));
    m_item->show(look);
    // Comes after the actions are updated, since the item compares the menu's present state with
    // the last one announced.
    m_item->menuChanged();
}

} // namespace tavik
