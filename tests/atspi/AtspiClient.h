// What a screen reader sees of the desktop, asked over the accessibility bus as one asks it: the applications on the
// registry's root, their objects with the roles, names, states, texts and actions that they give, and the events that
// an application sends once a listener for them is registered with the registry. Every call waits with the event
// loop running, since the application that answers may be this very process.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavik::test {

// The states of AT-SPI that the tests look at, by their number in the protocol.
enum class AtspiState : quint8 {
    checked = 4,
    editable = 7,
    enabled = 8,
    focusable = 11,
    focused = 12,
    modal = 16,
    sensitive = 24,
    showing = 25,
    visible = 30,
};

class AtspiClient : public QObject {
    Q_OBJECT

public:
    // An object on the bus: the application's connection and the object's path there.
    struct Object {
        QString service;
        QString path;

        bool isNull() const { return service.isEmpty() || path == QLatin1StringView(nullPath); }
        bool operator==(const Object&) const = default;
    };

    // One event as a listener receives it, e.g. "object:state-changed:focused" with its first detail 1.
    struct Event {
        QString kind;
        int detail1 = 0;
        Object source;
        // What the event carries besides: the inserted text of a text change, for one.
        QString text;
    };

    static constexpr const char* nullPath = "/org/a11y/atspi/null";

    // Connects to the accessibility bus whose address the session bus gives; false when there is none.
    bool connectToBus(int milliseconds = 20000);
    // The error of the last call that failed, for an expectation's message.
    QString lastError() const { return m_lastError; }

    // The applications that the registry lists on its root.
    QList<Object> applications();
    // The application on the registry whose root is named so, once it has registered.
    std::optional<Object> waitForApplication(const QString& name, int milliseconds = 20000);

    QList<Object> children(const Object& object);
    QString name(const Object& object);
    QString description(const Object& object);
    // The role as the protocol names it: "push button", "text", "dialog", "alert"…
    QString roleName(const Object& object);
    // The role's number, which is what a screen reader goes by (passwordText, where the name may say "text").
    int role(const Object& object);
    static constexpr int alert = 2;
    static constexpr int passwordText = 40;
    bool has(const Object& object, AtspiState state);
    // The whole text of the object's Text interface; nothing where it has none.
    std::optional<QString> text(const Object& object);
    QStringList actions(const Object& object);
    bool doAction(const Object& object, int index);

    // The first object below the root, depth first over the objects that are showing, that the condition picks.
    std::optional<Object> find(const Object& root, const std::function<bool(const Object&)>& picks);
    // Every object below the root that is showing, depth first.
    QList<Object> showing(const Object& root);

    // Asks the registry for the events of this kind ("object:state-changed:focused", "focus:"…), as a screen reader
    // registers its listeners; the applications send them from then on.
    bool listen(const QString& kind);
    // The events received so far, oldest first; taken, they are forgotten.
    QList<Event> takeEvents();
    // Waits until an event that the condition picks has come, and gives it; the events up to it are taken.
    std::optional<Event> waitForEvent(const std::function<bool(const Event&)>& picks, int milliseconds = 10000);

private Q_SLOTS:
    void received(const QDBusMessage& message);

private:
    std::optional<QDBusMessage> call(
        const Object& object, const QString& interface, const QString& method, const QVariantList& arguments = {});
    std::optional<QVariant> property(const Object& object, const QString& interface, const QString& name);

    std::optional<QDBusConnection> m_bus;
    QString m_lastError;
    QList<Event> m_events;
};

} // namespace tavik::test
