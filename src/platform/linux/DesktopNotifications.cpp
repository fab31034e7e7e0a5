/*
 * Shows, replaces and withdraws notifications by calls to the desktop's service, and turns the
 * service's signals back into the application's own. The ledger ties the two sides together:
 * show() records the service's id and the payload under the application's identifier, remove()
 * looks the id up, and the signal handlers find the payload by it. Calls that need an answer go
 * through ask(), which throws when none comes; withdrawals and badge updates are sent without
 * waiting and do nothing when there is no bus.
 */
#include "platform/linux/DesktopNotifications.h"

#include "base/Error.h"
#include "base/Localization.h"

#include <QCoroSignal>
#include <QDBusPendingCallWatcher>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

const QString notificationService = u"org.freedesktop.Notifications"_s;
const QString notificationPath = u"/org/freedesktop/Notifications"_s;

Error unavailable(const QString& why)
{
    return Error(UserNotifications::errorDomain.toString(), UserNotifications::serviceUnavailable,
        u"Notifications cannot be shown: "_s + why);
}

QDBusMessage notificationCall(const QString& method)
{
    return QDBusMessage::createMethodCall(notificationService, notificationPath, notificationService, method);
}

} // namespace

DesktopNotifications::DesktopNotifications(
    QDBusConnection bus, QString applicationName, QString desktopEntry, QObject* parent)
    : UserNotifications(parent)
    , m_bus(std::move(bus))
    , m_applicationName(std::move(applicationName))
    , m_desktopEntry(std::move(desktopEntry))
{
    // Without a bus the object still stands: only the subscriptions are skipped, and each later
    // call checks the connection for itself.
    if (!m_bus.isConnected())
        return;
    // The service tells every client of every click and close; the ledger knows which ids are ours.
    m_bus.connect(notificationService, notificationPath, notificationService, u"ActionInvoked"_s, this,
        SLOT(actionInvoked(uint, QString)));
    m_bus.connect(notificationService, notificationPath, notificationService, u"NotificationClosed"_s, this,
        SLOT(notificationClosed(uint, uint)));
}

Task<QDBusMessage> DesktopNotifications::ask(QDBusMessage call)
{
    if (!m_bus.isConnected())
        throw unavailable(u"there is no session bus"_s);
    // The watcher lives in the coroutine's frame, so it outlasts the wait; a call that has
    // finished already is not waited for.
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(call));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusMessage reply = watcher.reply();
    // An error reply and a call that timed out both arrive as something other than a ReplyMessage.
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw unavailable(u"the notification service did not answer (%1)"_s.arg(reply.errorName()));
    co_return reply;
}

// The reply's contents are dropped, as it only proves that a service is there. The result is never
// false: with no service, ask() throws.
Task<bool> DesktopNotifications::requestAuthorization()
{
    // The desktop asks nobody's permission: notifications may be shown wherever a service shows them.
    co_await ask(notificationCall(u"GetServerInformation"_s));
    co_return true;
}

Task<QByteArray> DesktopNotifications::registerForRemoteNotifications()
{
    throw Error(errorDomain.toString(), pushUnavailable, u"This system has no push notification service"_s);
    // This line is not reached, but it makes the function a coroutine, so the error travels
    // through the task instead of being thrown straight at the caller.
    co_return {};
}

Task<> DesktopNotifications::show(QString identifier, Content content)
{
    QDBusMessage call = notificationCall(u"Notify"_s);
    // An id of 0 asks for a new notification; a known one makes the service replace what it shows
    // under the same identifier.
    const quint32 replaces = m_ledger.serverId(identifier).value_or(0);
    // The default action is a click on the notification itself.
    const QStringList actions {u"default"_s, localized("desktop.notification.open")};
    const QVariantMap hints {{u"desktop-entry"_s, m_desktopEntry}};
    constexpr qint32 serverDecidesTimeout = -1;
    // The order and exact integer types form the D-Bus signature of Notify: the replaced id must
    // go out as unsigned and the timeout as signed 32-bit. The desktop entry is sent twice, here
    // as the icon name and in the hints.
    call << m_applicationName << replaces << m_desktopEntry << content.title << content.body << actions << hints
         << serverDecidesTimeout;
    const QDBusMessage reply = co_await ask(call);
    const QVariantList answer = reply.arguments();
    if (answer.size() != 1 || answer.front().metaType().id() != QMetaType::UInt)
        throw unavailable(u"the notification service gave no id"_s);
    // The id is known only from the reply, so the ledger is filled here, before presented() tells
    // anyone. A failed call leaves both undone.
    m_ledger.shown(identifier, answer.front().toUInt(), content.payload);
    Q_EMIT presented(content.payload);
}

void DesktopNotifications::remove(const QString& identifier)
{
    const std::optional<quint32> serverId = m_ledger.serverId(identifier);
    if (!serverId || !m_bus.isConnected())
        return;
    QDBusMessage call = notificationCall(u"CloseNotification"_s);
    call << *serverId;
    m_bus.send(call);
    // The id is given up at once, without waiting for the service's signal, so that a show() with
    // the same identifier straight afterwards asks for a new notification instead of replacing the
    // one being closed.
    m_ledger.closed(*serverId);
}

void DesktopNotifications::removeDelivered(const QString& payloadType)
{
    for (const QString& identifier : m_ledger.identifiersOfType(payloadType))
        remove(identifier);
}

void DesktopNotifications::setBadgeCount(qint64 count)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage update
        = QDBusMessage::createSignal(u"/launcher"_s, u"com.canonical.Unity.LauncherEntry"_s, u"Update"_s);
    // The count goes out as a broadcast that has no reply. A count of 3 is shown as 3; 0 and -1
    // both send 0 with the number hidden.
    update << u"application://%1.desktop"_s.arg(m_desktopEntry)
           << QVariantMap {{u"count"_s, std::max<qint64>(count, 0)}, {u"count-visible"_s, count > 0}};
    m_bus.send(update);
}

void DesktopNotifications::actionInvoked(uint serverId, const QString& action)
{
    if (action != u"default")
        return;
    // Another application's notification has no payload in the ledger, so its click ends here.
    if (const std::optional<QVariantMap> payload = m_ledger.payload(serverId))
        Q_EMIT activated(*payload);
}

// This also runs for other applications' ids and for those that remove() has already given up, so
// the ledger must accept ids it does not hold.
void DesktopNotifications::notificationClosed(uint serverId, uint /*reason*/)
{
    m_ledger.closed(serverId);
}

} // namespace tavik
