/*
 * Talks to applications over the accessibility bus, so that tests can read and operate their
 * objects. connectToBus() has to succeed first: it asks the session bus for the address, opens
 * m_bus and subscribes to event signals. Queries go through call() to await(), which keeps the
 * event loop running until a reply or an error comes; a failed reply gives an empty or default
 * result and leaves its text in m_lastError. Events take the other way: received() queues them in
 * m_events, from which takeEvents() and waitForEvent() remove them.
 */
#include "AtspiClient.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>

namespace tavik::test {

using namespace Qt::StringLiterals;

namespace {

const QString accessible = u"org.a11y.atspi.Accessible"_s;
const QString registryName = u"org.a11y.atspi.Registry"_s;
const QString rootPath = u"/org/a11y/atspi/accessible/root"_s;

// Runs the event loop in turns of at most 20 ms until the condition holds or time is up. The
// condition is evaluated again for the return value, even after it has held, so it must bear being
// repeated.
bool waitUntil(const std::function<bool()>& condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// A reply that is still to come is waited for with the event loop running: the answer may be this process's own.
std::optional<QDBusMessage> await(const QDBusConnection& bus, const QDBusMessage& message, QString& error)
{
    // The call's own limit of 10 s is shorter than the 12 s of waiting, so a timeout normally
    // arrives as an error reply with its own message.
    QDBusPendingCall pending = bus.asyncCall(message, 10000);
    if (!waitUntil([&] { return pending.isFinished(); }, 12000)) {
        error = u"no answer to "_s + message.member();
        return std::nullopt;
    }
    QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error = message.member() + u": "_s + reply.errorName() + u' ' + reply.errorMessage();
        return std::nullopt;
    }
    return reply;
}

// A list of object references, (so) each, as GetChildren and the registry's root give them.
QList<AtspiClient::Object> objectsIn(const QVariant& value)
{
    QList<AtspiClient::Object> objects;
    // Compound values arrive still packed and have to be read in the exact order of their
    // signature.
    const auto argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        objects.append({service, path.path()});
    }
    argument.endArray();
    return objects;
}

// "StateChanged" as the event's kind names it: "state-changed".
QString dashed(const QString& member)
{
    QString kind;
    for (const QChar letter : member) {
        // The first capital gets no dash, so "Focus" becomes "focus" and "ChildrenChanged" becomes
        // "children-changed".
        if (letter.isUpper() && !kind.isEmpty())
            kind += u'-';
        kind += letter.toLower();
    }
    return kind;
}

} // namespace

bool AtspiClient::connectToBus(int milliseconds)
{
    // The session bus names the accessibility bus, which it starts on the first question.
    QString address;
    // Asked again until an address comes. The limit is looked at only between questions, and one
    // question may itself take up to 12 s, so the whole can last longer than asked for.
    waitUntil(
        [&] {
            const QDBusMessage question = QDBusMessage::createMethodCall(
                u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s);
            if (const std::optional<QDBusMessage> reply = await(QDBusConnection::sessionBus(), question, m_lastError))
                address = reply->arguments().value(0).toString();
            return !address.isEmpty();
        },
        milliseconds);
    if (address.isEmpty())
        return false;
    m_bus = QDBusConnection::connectToBus(address, u"tavik-atspi-client"_s);
    if (!m_bus->isConnected()) {
        m_lastError = m_bus->lastError().message();
        return false;
    }
    // Empty service, path and member names match any sender and signal, so received() gets
    // everything sent on these three interfaces.
    for (const QString& interface :
        {u"org.a11y.atspi.Event.Object"_s, u"org.a11y.atspi.Event.Focus"_s, u"org.a11y.atspi.Event.Window"_s})
        m_bus->connect(QString(), QString(), interface, QString(), this, SLOT(received(QDBusMessage)));
    return true;
}

QList<AtspiClient::Object> AtspiClient::applications()
{
    return children({registryName, rootPath});
}

std::optional<AtspiClient::Object> AtspiClient::waitForApplication(const QString& applicationName, int milliseconds)
{
    std::optional<Object> found;
    waitUntil(
        [&] {
            // No early exit: if several applications bear the name, the last one listed is
            // returned.
            for (const Object& application : applications())
                if (name(application) == applicationName)
                    found = application;
            return found.has_value();
        },
        milliseconds);
    return found;
}

QList<AtspiClient::Object> AtspiClient::children(const Object& object)
{
    const std::optional<QDBusMessage> reply = call(object, accessible, u"GetChildren"_s);
    return reply ? objectsIn(reply->arguments().value(0)) : QList<Object>();
}

QString AtspiClient::name(const Object& object)
{
    return property(object, accessible, u"Name"_s).value_or(QVariant()).toString();
}

QString AtspiClient::description(const Object& object)
{
    return property(object, accessible, u"Description"_s).value_or(QVariant()).toString();
}

QString AtspiClient::roleName(const Object& object)
{
    const std::optional<QDBusMessage> reply = call(object, accessible, u"GetRoleName"_s);
    return reply ? reply->arguments().value(0).toString() : QString();
}

bool AtspiClient::has(const Object& object, AtspiState state)
{
    const std::optional<QDBusMessage> reply = call(object, accessible, u"GetState"_s);
    if (!reply)
        return false;
    // Two words of 32 bits, the states numbered from the lowest bit of the first.
    const auto words = qdbus_cast<QList<uint>>(reply->arguments().value(0));
    // State 33, for example, is bit 1 of word 1. The size test covers a reply with fewer words
    // than the state needs.
    const auto bit = static_cast<int>(state);
    return words.size() > bit / 32 && (words[bit / 32] & (1U << (bit % 32))) != 0;
}

int AtspiClient::role(const Object& object)
{
    const std::optional<QDBusMessage> reply = call(object, accessible, u"GetRole"_s);
    // Role numbers are unsigned on the bus, which leaves -1 free to mean that the call failed.
    return reply ? int(reply->arguments().value(0).toUInt()) : -1;
}

std::optional<QString> AtspiClient::text(const Object& object)
{
    // From offset 0 to -1 is the whole text. No value means the call failed, as opposed to a text
    // that is empty.
    const std::optional<QDBusMessage> reply = call(object, u"org.a11y.atspi.Text"_s, u"GetText"_s, {0, -1});
    if (!reply)
        return std::nullopt;
    return reply->arguments().value(0).toString();
}

// The position of a name in this list is the index that doAction() takes.
QStringList AtspiClient::actions(const Object& object)
{
    const std::optional<QDBusMessage> reply = call(object, u"org.a11y.atspi.Action"_s, u"GetActions"_s);
    QStringList names;
    if (!reply)
        return names;
    // (sss) each: the name, its localised form and the key binding.
    const auto argument = reply->arguments().value(0).value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString actionName;
        QString localisedName;
        QString binding;
        argument.beginStructure();
        argument >> actionName >> localisedName >> binding;
        argument.endStructure();
        names.append(actionName);
    }
    argument.endArray();
    return names;
}

bool AtspiClient::doAction(const Object& object, int index)
{
    const std::optional<QDBusMessage> reply = call(object, u"org.a11y.atspi.Action"_s, u"DoAction"_s, {index});
    return reply && reply->arguments().value(0).toBool();
}

// Searches depth first, a parent before its children; the root itself is not offered to picks. An
// object that is null or not showing is skipped together with everything below it.
std::optional<AtspiClient::Object> AtspiClient::find(
    const Object& root, const std::function<bool(const Object&)>& picks)
{
    for (const Object& child : children(root)) {
        if (child.isNull() || !has(child, AtspiState::showing))
            continue;
        if (picks(child))
            return child;
        if (std::optional<Object> found = find(child, picks))
            return found;
    }
    return std::nullopt;
}

QList<AtspiClient::Object> AtspiClient::showing(const Object& root)
{
    QList<Object> all;
    // Refusing each object makes find() walk the entire showing tree, so the list comes out in its
    // order.
    find(root, [&](const Object& object) {
        all.append(object);
        return false;
    });
    return all;
}

// The registry is told which kind is wanted, for example "object:state-changed:focused"; the D-Bus
// subscription itself is made in connectToBus().
bool AtspiClient::listen(const QString& kind)
{
    const QDBusMessage registration = QDBusMessage::createMethodCall(registryName, u"/org/a11y/atspi/registry"_s,
                                          u"org.a11y.atspi.Registry"_s, u"RegisterEvent"_s)
        << kind;
    return m_bus && await(*m_bus, registration, m_lastError).has_value();
}

QList<AtspiClient::Event> AtspiClient::takeEvents()
{
    return std::exchange(m_events, {});
}

std::optional<AtspiClient::Event> AtspiClient::waitForEvent(
    const std::function<bool(const Event&)>& picks, int milliseconds)
{
    std::optional<Event> found;
    waitUntil(
        [&] {
            // Events are consumed while searching: with A, B, C queued and B wanted, A and B are
            // gone and C stays. Testing found also keeps the repeated evaluation in waitUntil()
            // from taking more.
            while (!m_events.isEmpty() && !found) {
                const Event next = m_events.takeFirst();
                if (picks(next))
                    found = next;
            }
            return found.has_value();
        },
        milliseconds);
    return found;
}

void AtspiClient::received(const QDBusMessage& message)
{
    // org.a11y.atspi.Event.Object's StateChanged with "focused" is "object:state-changed:focused".
    const QString category = message.interface().section(u'.', -1).toLower();
    const QVariantList arguments = message.arguments();
    const QString detail = arguments.value(0).toString();
    // The focus event is "focus:" alone.
    QString kind = category + u':';
    // For the Focus signal of the Focus interface both names are "focus", so nothing is added
    // after the colon.
    if (dashed(message.member()) != category)
        kind += dashed(message.member());
    if (!detail.isEmpty())
        kind += u':' + detail;
    // Missing arguments read as invalid variants, which turn into 0 or an empty string. The
    // payload may be wrapped in a D-Bus variant, which is opened first.
    Event event {kind, arguments.value(1).toInt(), {message.service(), message.path()}, {}};
    const QVariant carried = arguments.value(3);
    event.text
        = carried.canConvert<QDBusVariant>() ? carried.value<QDBusVariant>().variant().toString() : carried.toString();
    m_events.append(event);
}

std::optional<QDBusMessage> AtspiClient::call(
    const Object& object, const QString& interface, const QString& method, const QVariantList& arguments)
{
    if (!m_bus)
        return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(object.service, object.path, interface, method);
    message.setArguments(arguments);
    return await(*m_bus, message, m_lastError);
}

std::optional<QVariant> AtspiClient::property(const Object& object, const QString& interface, const QString& name)
{
    const std::optional<QDBusMessage> reply
        = call(object, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {interface, name});
    if (!reply)
        return std::nullopt;
    return reply->arguments().value(0).value<QDBusVariant>().variant();
}

} // namespace tavik::test
