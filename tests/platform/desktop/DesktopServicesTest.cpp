// The notification service and the settings portal as the desktop offers them over D-Bus, played here on a private
// session bus by a connection of the test's own.
#include "base/Error.h"
#include "platform/linux/DesktopNotifications.h"
#include "platform/linux/PortalAppearance.h"
#include "platform/linux/PortalSettings.h"
#include "support/RunTask.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

// An upper limit only: the waits end as soon as the event is there.
constexpr int eventsWithinMs = 5000;

// Stands in for the desktop's notification service. The interface name comes from the class info
// and offer() exports the slots and signals, so their names and parameter types are the D-Bus
// interface and must not be changed to taste.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        QString applicationName;
        uint replaces;
        QString title;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    QList<Shown> shown;
    QList<uint> closed;

public Q_SLOTS:
    uint Notify(const QString& applicationName, uint replaces, const QString& /*icon*/, const QString& title,
        const QString& body, const QStringList& actions, const QVariantMap& hints, int /*timeout*/)
    {
        shown.append({applicationName, replaces, title, body, actions, hints});
        // Replacing keeps the identifier and a new notification takes the next one, so the first
        // two shown in a test get 100 and 101. In the protocol 0 stands for nothing to replace.
        return replaces != 0 ? replaces : m_nextId++;
    }
    void CloseNotification(uint id) { closed.append(id); }
    // QtDBus sends the return value first and then the reference parameters, which makes the four
    // strings of the reply.
    QString GetServerInformation(QString& vendor, QString& version, QString& specification)
    {
        vendor = u"test"_s;
        version = u"1"_s;
        specification = u"1.2"_s;
        return u"fake"_s;
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    uint m_nextId = 100;
};

// Answers with the groups that were asked for and are known, and leaves out the rest without an
// error. Changing settings tells no one; a test has to emit SettingChanged itself.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    QMap<QString, QVariantMap> settings;

public Q_SLOTS:
    QMap<QString, QVariantMap> ReadAll(const QStringList& groups)
    {
        QMap<QString, QVariantMap> asked;
        for (const QString& group : groups)
            if (settings.contains(group))
                asked.insert(group, settings.value(group));
        return asked;
    }

Q_SIGNALS:
    // QDBusVariant makes the value travel as a D-Bus variant; a bare type would give the signal
    // another signature.
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

class LauncherListener : public QObject {
    Q_OBJECT

public:
    QList<std::pair<QString, QVariantMap>> updates;

public Q_SLOTS:
    void update(const QString& application, const QVariantMap& properties)
    {
        updates.append({application, properties});
    }
};

// Two connections to the private bus: the application's, and the desktop's that the test plays.
class OnTheBus : public testing::Test {
protected:
    // These checks fail when no session bus is running, which explains the failures that follow in
    // the same test.
    OnTheBus()
    {
        EXPECT_TRUE(m_application.isConnected()) << "the tests run inside dbus-run-session";
        EXPECT_TRUE(m_desktop.isConnected());
    }
    // Qt keeps connections by name for the whole process. Without this the next test would get the
    // old ones back with the service name still registered, and the test without a notification
    // service would find one.
    ~OnTheBus() override
    {
        QDBusConnection::disconnectFromBus(u"application"_s);
        QDBusConnection::disconnectFromBus(u"desktop"_s);
    }

    // The object is registered before the name, so whoever sees the service appear already finds
    // the object there.
    void offer(const QString& service, const QString& path, QObject* object)
    {
        ASSERT_TRUE(m_desktop.registerObject(
            path, object, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(m_desktop.registerService(service));
    }

    // Both ends run in this thread, so messages move only while events are processed. A timeout is
    // recorded but does not end the test; a caller that goes on to index a list should assert its
    // size first.
    static void until(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(eventsWithinMs);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_TRUE(done());
    }

    QDBusConnection m_application = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"application"_s);
    QDBusConnection m_desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"desktop"_s);
};

class Notifying : public OnTheBus {
protected:
    // The body runs after the members are built, so m_notifications already exists when the
    // service comes onto the bus and has to work with one that appears later.
    Notifying() { offer(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s, &m_service); }

    FakeNotificationService m_service;
    DesktopNotifications m_notifications {m_application, u"Tavik VPN"_s, u"tavik-vpn"_s};
};

const QVariantMap supportReply {{u"type"_s, u"support_reply"_s}};
const QVariantMap withLink {{u"url"_s, u"https://tavik.test/news"_s}};

TEST_F(Notifying, ShowsAndReplacesUnderTheCallersIdentifier)
{
    QSignalSpy presented(&m_notifications, &UserNotifications::presented);
    EXPECT_TRUE(test::run(m_notifications.requestAuthorization()));
    test::run(m_notifications.show(u"support"_s, {u"Support"_s, u"A reply came"_s, supportReply}));
    test::run(m_notifications.show(u"support"_s, {u"Support"_s, u"Two replies came"_s, supportReply}));

    ASSERT_EQ(m_service.shown.size(), 2);
    const FakeNotificationService::Shown& first = m_service.shown.front();
    EXPECT_EQ(first.applicationName, u"Tavik VPN"_s);
    EXPECT_EQ(first.replaces, 0U);
    EXPECT_EQ(first.title, u"Support"_s);
    EXPECT_EQ(first.body, u"A reply came"_s);
    // The action list alternates keys and labels; "default" is the key the protocol uses for a
    // click on the notification itself.
    EXPECT_EQ(first.actions.value(0), u"default"_s);
    EXPECT_EQ(first.hints.value(u"desktop-entry"_s), u"tavik-vpn"_s);
    // The caller knows only "support"; the 100 that the service gave for the first notification
    // has to be remembered under it and sent with the second.
    EXPECT_EQ(m_service.shown.back().replaces, 100U);
    // Replacing counts as presenting, so there is one signal for each show().
    ASSERT_EQ(presented.size(), 2);
    EXPECT_EQ(presented.front().front().toMap(), supportReply);

    m_notifications.remove(u"support"_s);
    // The call to close is not awaited by remove(), so the events have to run until it has
    // arrived.
    until([&] { return !m_service.closed.isEmpty(); });
    EXPECT_EQ(m_service.closed, QList<uint> {100});
}

// The service tells every client of every click; only a click on one of ours, told by the service itself, counts.
TEST_F(Notifying, HandsBackThePayloadOfAClickedNotification)
{
    // The service gives 100 to the support notification and 101 to the news.
    test::run(m_notifications.show(u"support"_s, {u"Support"_s, u"A reply came"_s, supportReply}));
    test::run(m_notifications.show(u"news"_s, {u"News"_s, u"Read on"_s, withLink}));
    QSignalSpy activated(&m_notifications, &UserNotifications::activated);

    QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"impostor"_s);
    // Path, interface, signal name and the identifier 100 are all right; only the sender is not
    // the notification service.
    QDBusMessage spoofed = QDBusMessage::createSignal(
        u"/org/freedesktop/Notifications"_s, u"org.freedesktop.Notifications"_s, u"ActionInvoked"_s);
    spoofed << 100U << u"default"_s;
    impostor.send(spoofed);
    // A round trip on the same connection: the spoofed signal has been passed on before anything that follows.
    impostor.call(QDBusMessage::createMethodCall(
        u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s, u"GetId"_s));
    QDBusConnection::disconnectFromBus(u"impostor"_s);

    // No notification here has the identifier 7, so this click must be passed over, and the one on
    // 101 must be the first to count.
    Q_EMIT m_service.ActionInvoked(7, u"default"_s);
    Q_EMIT m_service.ActionInvoked(101, u"default"_s);
    ASSERT_TRUE(activated.wait(eventsWithinMs));
    ASSERT_EQ(activated.size(), 1);
    // Had the spoofed click on 100 been taken, the support payload would stand here in place of
    // the link.
    EXPECT_EQ(activated.front().front().toMap(), withLink);

    // Once closed, the notification is no longer the application's.
    Q_EMIT m_service.NotificationClosed(101, 2);
    // This click must do nothing, as 101 is closed. The click on 100 after it proves that the
    // silence was not just a delay: signals keep their order, so a wrongly taken 101 would come
    // first.
    Q_EMIT m_service.ActionInvoked(101, u"default"_s);
    Q_EMIT m_service.ActionInvoked(100, u"default"_s);
    ASSERT_TRUE(activated.wait(eventsWithinMs));
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(activated.back().front().toMap(), supportReply);
}

TEST_F(Notifying, PutsTheCountOnTheLauncher)
{
    LauncherListener listener;
    // The empty service name accepts the signal from any sender, which spares the test from
    // looking up the bus name of the application's connection.
    ASSERT_TRUE(m_desktop.connect(QString(), u"/launcher"_s, u"com.canonical.Unity.LauncherEntry"_s, u"Update"_s,
        &listener, SLOT(update(QString, QVariantMap))));
    m_notifications.setBadgeCount(3);
    // A count of 0 hides the badge rather than showing a zero. Both updates must arrive, in order
    // and not merged into one.
    m_notifications.setBadgeCount(0);
    until([&] { return listener.updates.size() == 2; });
    ASSERT_EQ(listener.updates.size(), 2);
    EXPECT_EQ(listener.updates.front().first, u"application://tavik-vpn.desktop"_s);
    EXPECT_EQ(listener.updates.front().second.value(u"count"_s).toLongLong(), 3);
    EXPECT_EQ(listener.updates.front().second.value(u"count-visible"_s), true);
    EXPECT_EQ(listener.updates.back().second.value(u"count-visible"_s), false);
}

TEST_F(OnTheBus, SaysSoWhenNoNotificationServiceRuns)
{
    // Built on the plain fixture, where nothing has registered the notification service's name.
    DesktopNotifications notifications(m_application, u"Tavik VPN"_s, u"tavik-vpn"_s);
    try {
        test::run(notifications.requestAuthorization());
        ADD_FAILURE() << "authorised without a notification service";
    } catch (const Error& error) {
        EXPECT_TRUE(error.is(UserNotifications::errorDomain.toString(), UserNotifications::serviceUnavailable));
    }
    try {
        test::run(notifications.show(u"support"_s, {u"Support"_s, u"A reply came"_s, supportReply}));
        ADD_FAILURE() << "shown without a notification service";
    } catch (const Error& error) {
        EXPECT_TRUE(error.is(UserNotifications::errorDomain.toString(), UserNotifications::serviceUnavailable));
        // The name of the D-Bus error must survive in the description, so that a log can tell a
        // missing service from another failure.
        EXPECT_TRUE(error.description().contains(u"ServiceUnknown"_s)) << error.debugText().toStdString();
    }
}

class Portal : public OnTheBus {
protected:
    Portal()
    {
        // QtDBus cannot send or read this nested map until the type is registered, so this comes
        // before the portal is offered.
        qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
        // The foreign group holds the opposite color-scheme, 2 instead of 1, so taking the key
        // without regard to its group could give the wrong scheme.
        m_portal.settings = {
            {portal::appearanceNamespace.toString(), {{u"color-scheme"_s, 1U}, {u"contrast"_s, 1U}}},
            {portal::interfaceNamespace.toString(), {{u"enable-animations"_s, false}}},
            {u"org.example.other"_s, {{u"color-scheme"_s, 2U}}},
        };
        offer(u"org.freedesktop.portal.Desktop"_s, u"/org/freedesktop/portal/desktop"_s, &m_portal);
    }

    FakeSettingsPortal m_portal;
};

TEST_F(Portal, StartsFromTheDefaultsAndTakesThePortalsAnswer)
{
    PortalAppearance appearance(m_application);
    // No events have run yet, so the portal's answer cannot have been delivered; until then the
    // defaults hold. For the same reason the spy below is not too late.
    EXPECT_EQ(appearance.preferences(), Appearance::Preferences());
    QSignalSpy changed(&appearance, &Appearance::changed);
    ASSERT_TRUE(changed.wait(eventsWithinMs));
    // A color-scheme of 1 gives dark, a contrast of 1 and animations switched off give the two
    // true values. The last is the reverse of the setting, which says that animations are enabled.
    EXPECT_EQ(appearance.preferences(), (Appearance::Preferences {Appearance::ColorScheme::dark, true, true}));
}

TEST_F(Portal, FollowsAChangedSetting)
{
    PortalAppearance appearance(m_application);
    QSignalSpy changed(&appearance, &Appearance::changed);
    // The first answer is waited for, so that the next change can come only from the signal sent
    // below.
    ASSERT_TRUE(changed.wait(eventsWithinMs));

    const QString appearanceGroup = portal::appearanceNamespace.toString();
    // The stored setting is changed along with the signal, so that reading the portal again and
    // taking the signal's value give the same result.
    m_portal.settings[appearanceGroup][u"color-scheme"_s] = 2U;
    Q_EMIT m_portal.SettingChanged(appearanceGroup, u"color-scheme"_s, QDBusVariant(QVariant::fromValue(2U)));
    ASSERT_TRUE(changed.wait(eventsWithinMs));
    // Only the scheme moves, from dark to light; a change to one key must not reset the other two
    // to their defaults.
    EXPECT_EQ(appearance.preferences(), (Appearance::Preferences {Appearance::ColorScheme::light, true, true}));
}

} // namespace

#include "DesktopServicesTest.moc"
