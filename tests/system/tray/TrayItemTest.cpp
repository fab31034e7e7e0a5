// The menu-bar item as a panel sees it, over a private session bus: a panel of the test's own (the watcher that items
// register with, and a host that reads an item and its menu as a panel draws them) starts after the application,
// reads the item's title, status, tooltip and icon pixels, opens its menu and clicks each entry, and sees the real
// session over the fakes follow. A panel that starts again finds the item again.
#include "base/Localization.h"
#include "system/MacMenuBarManager.h"
#include "system/MenuBarModel.h"
#include "vpn/ManagerFixture.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QImage>
#include <QTest>

namespace tavik::test {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

const QString itemInterface = u"org.kde.StatusNotifierItem"_s;
const QString menuInterface = u"com.canonical.dbusmenu"_s;

// One entry of the menu as the panel draws it.
struct Entry {
    int id = 0;
    QString label;
    bool separator = false;
    bool enabled = true;
    bool visible = true;
};

QList<QImage> readPixmaps(const QDBusArgument& argument)
{
    QList<QImage> images;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
        QImage image(width, height, QImage::Format_ARGB32);
        EXPECT_EQ(bytes.size(), qsizetype(width) * height * 4);
        // Network byte order: alpha, red, green, blue.
        for (int at = 0; at + 3 < bytes.size(); at += 4) {
            const auto byte = [&](int offset) { return int(quint8(bytes.at(at + offset))); };
            image.setPixel((at / 4) % width, (at / 4) / width, qRgba(byte(1), byte(2), byte(3), byte(0)));
        }
        images.append(image);
    }
    argument.endArray();
    return images;
}

// The watcher and the host, on a bus connection of their own; a new one is a panel started anew.
class Panel : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    explicit Panel(const QString& name)
        : m_name(name)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
    }
    ~Panel() override { QDBusConnection::disconnectFromBus(m_name); }

    bool start()
    {
        return m_bus.isConnected()
            && m_bus.registerObject(u"/StatusNotifierWatcher"_s, this,
                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                    | QDBusConnection::ExportAllProperties)
            && m_bus.registerService(u"org.kde.StatusNotifierWatcher"_s);
    }
    QStringList registeredItems() const { return items; }
    static bool hostRegistered() { return true; }
    static int protocolVersion() { return 0; }

    // The host's calls, answered while the application's side runs in this thread.
    QDBusMessage call(
        const QString& path, const QString& interface, const QString& method, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(items.value(0), path, interface, method);
        message.setArguments(arguments);
        const QDBusPendingCall pending = m_bus.asyncCall(message);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000)) << method.toStdString();
        const QDBusMessage reply = QDBusPendingReply<>(pending).reply();
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method.toStdString() << reply.errorMessage().toStdString();
        return reply;
    }
    QVariantMap item()
    {
        const QDBusMessage reply
            = call(u"/StatusNotifierItem"_s, u"org.freedesktop.DBus.Properties"_s, u"GetAll"_s, {itemInterface});
        return reply.arguments().isEmpty() ? QVariantMap() : qdbus_cast<QVariantMap>(reply.arguments().first());
    }
    QList<QImage> icons() { return readPixmaps(item().value(u"IconPixmap"_s).value<QDBusArgument>()); }
    // The tooltip's title and text.
    QStringList toolTip()
    {
        const auto argument = item().value(u"ToolTip"_s).value<QDBusArgument>();
        QString iconName;
        QString title;
        QString text;
        argument.beginStructure();
        argument >> iconName;
        readPixmaps(argument);
        argument >> title >> text;
        argument.endStructure();
        return {title, text};
    }
    QList<Entry> menu()
    {
        menuPath = qdbus_cast<QDBusObjectPath>(item().value(u"Menu"_s)).path();
        const QDBusMessage reply = call(menuPath, menuInterface, u"GetLayout"_s, {0, -1, QStringList()});
        QList<Entry> entries;
        if (reply.arguments().size() != 2)
            return entries;
        const auto root = reply.arguments().at(1).value<QDBusArgument>();
        int id = 0;
        QVariantMap properties;
        root.beginStructure();
        root >> id >> properties;
        root.beginArray();
        while (!root.atEnd()) {
            QDBusVariant child;
            root >> child;
            const auto entry = child.variant().value<QDBusArgument>();
            QList<QVariant> grandchildren;
            entry.beginStructure();
            entry >> id >> properties >> grandchildren;
            entry.endStructure();
            entries.append(
                {id, properties.value(u"label"_s).toString(), properties.value(u"type"_s).toString() == u"separator",
                    properties.value(u"enabled"_s, true).toBool(), properties.value(u"visible"_s, true).toBool()});
        }
        root.endArray();
        root.endStructure();
        return entries;
    }
    // The entry that a person would click: the one with the text.
    std::optional<Entry> entry(const QString& label)
    {
        for (const Entry& each : menu())
            if (each.label == label)
                return each;
        return std::nullopt;
    }
    void click(const QString& label)
    {
        const std::optional<Entry> found = entry(label);
        ASSERT_TRUE(found) << label.toStdString();
        call(menuPath, menuInterface, u"Event"_s, {found->id, u"clicked"_s, QVariant::fromValue(QDBusVariant(0)), 0U});
    }
    // Counts the item's and the menu's signals from now on.
    void listen()
    {
        for (const auto& [path, interface] :
            {std::pair {u"/StatusNotifierItem"_s, itemInterface}, std::pair {u"/MenuBar"_s, menuInterface}})
            EXPECT_TRUE(m_bus.connect(items.value(0), path, interface, {}, this, SLOT(heard(QDBusMessage))));
    }
    int heardOf(const QString& member) const { return int(signalsHeard.count(member)); }

    QStringList items;
    QString menuPath;
    QStringList signalsHeard;
    QStringList statusesHeard;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service)
    {
        items.append(service);
        Q_EMIT StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString& service) { Q_UNUSED(service); }
    void heard(const QDBusMessage& message)
    {
        signalsHeard.append(message.member());
        if (message.member() == u"NewStatus" && !message.arguments().isEmpty())
            statusesHeard.append(message.arguments().first().toString());
    }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QString m_name;
    QDBusConnection m_bus;
};

// The share of an icon that the rabbit covers, and whether all it covers is the colour.
struct Coverage {
    double share = 0;
    bool onlyTint = true;
};

Coverage coverage(const QImage& icon, const QColor& tint)
{
    Coverage found;
    int covered = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QColor pixel = icon.pixelColor(x, y);
            if (pixel.alpha() < 128)
                continue;
            ++covered;
            // Edges are blended; a pixel that the shape fills is the colour itself.
            if (pixel.alpha() == 255 && pixel.rgb() != tint.rgb())
                found.onlyTint = false;
        }
    found.share = double(covered) / (icon.width() * icon.height());
    return found;
}

// A status's colour on the panel; it must stand out on a dark panel and on a light one.
QColor opaque(design::ColorToken token)
{
    const QColor tint = MacMenuBarManager::panelTint(token);
    const auto distance = [&](int level) {
        return std::max({std::abs(tint.red() - level), std::abs(tint.green() - level), std::abs(tint.blue() - level)});
    };
    EXPECT_EQ(tint.alpha(), 255);
    EXPECT_GE(distance(0), 96) << tint.name().toStdString();
    EXPECT_GE(distance(255), 64) << tint.name().toStdString();
    return tint;
}

class TrayItem : public ::testing::Test, protected SessionWorld {
protected:
    TrayItem()
    {
        manager.start();
        pass(1s);
    }
    void signIn()
    {
        signInAs(u"panel@tavik.test"_s);
        state.setConnectedServer(firstServer([](const Server& server) { return server.available; }));
        preferences.set(MenuBarModel::kCachedSubscriptionStatus, u"active"_s);
        model.setConnectGate([this] {
            gateTasks.spawn(
                u"connect"_s, [this](std::stop_token stop) { return manager.connect(Connector::userInitiator, stop); });
            return false;
        });
    }
    // Lets the session's time and the bus's messages pass until the condition holds.
    bool passUntil(const std::function<bool()>& condition)
    {
        for (int step = 0; step < 200 && !condition(); ++step) {
            pass(50ms);
            QTest::qWait(5);
        }
        return condition();
    }
    // The icon the panel reads now, at its largest size, with what the status should colour it.
    void expectIcon(Panel& panel, design::ColorToken token, const char* what)
    {
        const QList<QImage> icons = panel.icons();
        ASSERT_EQ(icons.size(), qsizetype(MacMenuBarManager::iconSizes.size())) << what;
        for (qsizetype at = 0; at < icons.size(); ++at) {
            EXPECT_EQ(icons.at(at).width(), MacMenuBarManager::iconSizes.at(std::size_t(at))) << what;
            EXPECT_EQ(icons.at(at).height(), icons.at(at).width()) << what;
        }
        const Coverage found = coverage(icons.last(), opaque(token));
        // The rabbit fills a good part of its square, in the status's colour.
        EXPECT_GT(found.share, 0.2) << what;
        EXPECT_LT(found.share, 0.9) << what;
        EXPECT_TRUE(found.onlyTint) << what;
    }

    Localization localization {Language::english};
    ServerListRequest serverListRequest;
    int windowsShown = 0;
    int quits = 0;
    TaskScope gateTasks;
    MenuBarModel model {{manager, preferences, notifications, serverListRequest, clock, [this] { ++windowsShown; },
        [this] { ++quits; }}};
};

TEST_F(TrayItem, APanelThatStartsLaterShowsTheItemWhoseMenuDrivesTheSession)
{
    signIn();
    MacMenuBarManager tray(model);
    tray.setUp();
    ASSERT_TRUE(tray.isInstalled());
    EXPECT_FALSE(tray.isShown());

    // The panel comes up after the application.
    Panel panel(u"panel"_s);
    ASSERT_TRUE(panel.start());
    ASSERT_TRUE(passUntil([&] { return tray.isShown(); }));
    ASSERT_EQ(panel.items.size(), 1);
    panel.listen();

    const QVariantMap item = panel.item();
    EXPECT_EQ(item.value(u"Title"_s).toString(), u"Tavik VPN"_s);
    EXPECT_EQ(item.value(u"Id"_s).toString(), u"tavik-vpn"_s);
    EXPECT_EQ(item.value(u"Category"_s).toString(), u"ApplicationStatus"_s);
    EXPECT_EQ(item.value(u"Status"_s).toString(), u"Active"_s);
    EXPECT_FALSE(item.value(u"ItemIsMenu"_s).toBool());
    // The types on the wire are the protocol's, as panels that are not made with Qt read them.
    EXPECT_EQ(item.value(u"IconPixmap"_s).value<QDBusArgument>().currentSignature(), u"a(iiay)"_s);
    EXPECT_EQ(item.value(u"AttentionIconPixmap"_s).value<QDBusArgument>().currentSignature(), u"a(iiay)"_s);
    EXPECT_EQ(item.value(u"ToolTip"_s).value<QDBusArgument>().currentSignature(), u"(sa(iiay)ss)"_s);
    EXPECT_EQ(item.value(u"Menu"_s).userType(), qMetaTypeId<QDBusObjectPath>());
    EXPECT_EQ(
        panel.call(u"/MenuBar"_s, menuInterface, u"GetLayout"_s, {0, -1, QStringList()}).signature(), u"u(ia{sv}av)"_s);
    EXPECT_EQ(panel.toolTip(), (QStringList {u"Tavik VPN"_s, localized("home.status.off")}));
    expectIcon(panel, design::ColorToken::textTertiary, "disconnected");

    struct Shown {
        QString label;
        bool separator;
        bool enabled;
    };
    const auto menuIs = [&](const QList<Shown>& expected) {
        const QList<Entry> entries = panel.menu();
        ASSERT_EQ(entries.size(), expected.size());
        for (qsizetype at = 0; at < entries.size(); ++at) {
            EXPECT_EQ(entries.at(at).label, expected.at(at).label) << at;
            EXPECT_EQ(entries.at(at).separator, expected.at(at).separator) << at;
            EXPECT_TRUE(entries.at(at).visible) << at;
            if (!expected.at(at).separator)
                EXPECT_EQ(entries.at(at).enabled, expected.at(at).enabled) << expected.at(at).label.toStdString();
        }
    };
    const auto menuFor = [&](const char* status, bool connect, bool disconnect, bool servers = true) {
        return QList<Shown> {{localized(status), false, false}, {{}, true, true},
            {localized("menubar.connect"), false, connect}, {localized("menubar.disconnect"), false, disconnect},
            {localized("menubar.servers"), false, servers}, {{}, true, true},
            {localized("menubar.show_window"), false, true}, {localized("menubar.quit"), false, true}};
    };
    menuIs(menuFor("home.status.off", true, false));

    // A click on an entry drawn enabled after the state moved on does nothing.
    panel.click(localized("menubar.disconnect"));
    pass(1s);
    EXPECT_EQ(model.status(), VPNStatus::disconnected);

    // Connect: the menu follows at once, and the rabbit blinks while the tunnel comes up.
    FakeVPNTunnel::Script slow;
    slow.end = FakeVPNTunnel::Script::End::staysConnecting;
    tunnel.nextStarts.push_back(slow);
    panel.click(localized("menubar.connect"));
    ASSERT_TRUE(passUntil([&] { return model.status() == VPNStatus::connecting; }));
    ASSERT_TRUE(passUntil([&] { return panel.heardOf(u"LayoutUpdated"_s) > 0; }));
    menuIs(menuFor("connection.connecting", false, true));
    expectIcon(panel, design::ColorToken::pending, "connecting");
    const QImage lit = panel.icons().last();
    const int iconsBefore = panel.heardOf(u"NewIcon"_s);
    pass(MenuBarModel::blinkInterval, 10ms);
    ASSERT_TRUE(passUntil([&] { return panel.heardOf(u"NewIcon"_s) > iconsBefore; }));
    const QImage dim = panel.icons().last();
    EXPECT_GT(coverage(dim, opaque(design::ColorToken::pending)).share, 0.2);
    EXPECT_NE(lit, dim) << "the blink shows another pose";

    // Disconnect is offered while connecting, and ends the attempt.
    panel.click(localized("menubar.disconnect"));
    pass(5s);
    ASSERT_EQ(model.status(), VPNStatus::disconnected);
    menuIs(menuFor("home.status.off", true, false));

    panel.click(localized("menubar.connect"));
    ASSERT_TRUE(passUntil([&] { return model.status() == VPNStatus::connected; }));
    ASSERT_TRUE(passUntil([&] { return panel.menu().value(0).label == localized("vpn.connected"); }));
    menuIs(menuFor("vpn.connected", false, true));
    expectIcon(panel, design::ColorToken::positive, "connected");
    EXPECT_EQ(panel.toolTip().value(1), localized("vpn.connected"));
    EXPECT_EQ(tunnel.starts, 2);

    panel.click(localized("menubar.servers"));
    ASSERT_TRUE(passUntil([&] { return serverListRequest.pending; }));
    EXPECT_EQ(windowsShown, 1);
    panel.click(localized("menubar.show_window"));
    ASSERT_TRUE(passUntil([&] { return windowsShown == 2; }));
    // A press on the item itself brings the window too.
    panel.call(u"/StatusNotifierItem"_s, itemInterface, u"Activate"_s, {0, 0});
    ASSERT_TRUE(passUntil([&] { return windowsShown == 3; }));

    panel.click(localized("menubar.disconnect"));
    pass(5s);
    ASSERT_EQ(model.status(), VPNStatus::disconnected);
    EXPECT_EQ(tunnel.status(), TunnelStatus::disconnected);

    // After a failure the panel is asked for attention, with the window's words and the rabbit's error pose.
    state.setStatus(VPNStatus::error);
    ASSERT_TRUE(passUntil([&] { return panel.statusesHeard.contains(u"NeedsAttention"_s); }));
    EXPECT_EQ(panel.item().value(u"Status"_s).toString(), u"NeedsAttention"_s);
    menuIs(menuFor("connection.error", true, false));
    expectIcon(panel, design::ColorToken::critical, "error");
    state.setStatus(VPNStatus::disconnected);
    ASSERT_TRUE(passUntil([&] { return panel.statusesHeard.endsWith(u"Active"_s); }));

    // Signed out, what needs an account is not offered, and a click on it does nothing.
    model.setConnectGate({});
    ASSERT_TRUE(passUntil([&] { return !panel.entry(localized("menubar.connect"))->enabled; }));
    menuIs(menuFor("home.status.off", false, false, false));
    serverListRequest.pending = false;
    panel.click(localized("menubar.connect"));
    panel.click(localized("menubar.servers"));
    pass(2s);
    EXPECT_EQ(model.status(), VPNStatus::disconnected);
    EXPECT_FALSE(serverListRequest.pending);

    panel.click(localized("menubar.quit"));
    ASSERT_TRUE(passUntil([&] { return quits == 1; }));
    EXPECT_EQ(windowsShown, 3);
}

TEST_F(TrayItem, APanelThatStartsAgainFindsTheItemAgain)
{
    MacMenuBarManager tray(model);
    tray.setUp();
    QString service;
    {
        Panel first(u"first panel"_s);
        ASSERT_TRUE(first.start());
        ASSERT_TRUE(passUntil([&] { return tray.isShown(); }));
        ASSERT_EQ(first.items.size(), 1);
        service = first.items.first();
    }
    ASSERT_TRUE(passUntil([&] { return !tray.isShown(); }));

    Panel second(u"second panel"_s);
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(passUntil([&] { return tray.isShown(); }));
    ASSERT_EQ(second.items.size(), 1);
    EXPECT_EQ(second.items.first(), service);
    EXPECT_EQ(second.item().value(u"Title"_s).toString(), u"Tavik VPN"_s);
    expectIcon(second, design::ColorToken::textTertiary, "disconnected");
    // Signed out: only the window, quitting and, while there is a tunnel, disconnecting.
    const std::optional<Entry> connect = second.entry(localized("menubar.connect"));
    ASSERT_TRUE(connect);
    EXPECT_FALSE(connect->enabled);
}

} // namespace
} // namespace tavik::test

#include "TrayItemTest.moc"
