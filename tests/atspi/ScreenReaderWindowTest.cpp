// The real window on a display, read over the accessibility bus as a screen reader reads it: the application found
// on the registry's root, the sign-in screen's controls by their roles and names, a password field that gives no
// clear text, the keyboard's moves told as focus events, a sheet read as a dialog, and a reply from support told as
// an alert that shows, with its text as the bubble reads it.
#include "AtspiClient.h"
#include "e2e/RealSession.h"
#include "e2e/window/WindowSteps.h"
#include "screens/support/SupportChatModel.h"

#include <QAccessible>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SupportPlugin)

using namespace tavik;
using namespace tavik::e2e;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

using Object = AtspiClient::Object;
using Event = AtspiClient::Event;

// What the reader says of everything showing, for a failed expectation's message.
std::string heard(AtspiClient& reader, const Object& root)
{
    QStringList said;
    for (const Object& object : reader.showing(root))
        said.append(reader.roleName(object) + u' ' + QString::number(reader.role(object)) + u" \""_s
            + reader.name(object) + u'"');
    return said.join(u" | "_s).toStdString();
}

// The window, opened in English, and the reader with the application it found on the bus.
class ReadWindow {
public:
    bool open()
    {
        if (!window.open({1000, 800}))
            return false;
        // The display has no window manager to put the new window in front: it asks for the keyboard itself.
        window.window().requestActivate();
        if (!WindowDriver::waitUntil([&] { return window.window().isActive(); })) {
            ADD_FAILURE() << "the window never became the active one";
            return false;
        }
        if (!reader.connectToBus()) {
            ADD_FAILURE() << "no accessibility bus: " << reader.lastError().toStdString();
            return false;
        }
        // What a screen reader listens to.
        for (const QString& kind : {u"object:state-changed:focused"_s, u"object:state-changed:showing"_s,
                 u"object:text-changed"_s, u"focus:"_s})
            if (!reader.listen(kind)) {
                ADD_FAILURE() << "the registry took no listener: " << reader.lastError().toStdString();
                return false;
            }
        std::optional<Object> found = reader.waitForApplication(QCoreApplication::applicationName());
        if (!found) {
            QStringList names;
            for (const Object& each : reader.applications())
                names.append(reader.name(each));
            ADD_FAILURE() << "the application is not on the registry's root, which lists: "
                          << names.join(u", "_s).toStdString() << "; " << reader.lastError().toStdString();
            return false;
        }
        application = *found;
        return true;
    }

    // The showing object of the role and name, once it is there.
    std::optional<Object> waitFor(const QString& role, const QString& name, int milliseconds = 20000)
    {
        std::optional<Object> found;
        WindowDriver::waitUntil(
            [&] {
                found = reader.find(application, [&](const Object& object) {
                    return reader.name(object) == name && reader.roleName(object) == role;
                });
                return found.has_value();
            },
            milliseconds);
        return found;
    }

    // The next event of the kind whose object is the one of the role and name.
    std::optional<Event> waitForEvent(const QString& kind, const QString& role, const QString& name, int detail1 = 1)
    {
        return reader.waitForEvent([&](const Event& event) {
            return event.kind == kind && event.detail1 == detail1 && reader.roleName(event.source) == role
                && reader.name(event.source) == name;
        });
    }

    EnglishWindow window;
    AtspiClient reader;
    Object application;
};

} // namespace

TEST(ScreenReaderWindow, ReadsTheSignInScreenFollowsTheKeyboardAndReadsASheetAsADialog)
{
    if (!runsAsTheUsers())
        return;
    ReadWindow read;
    ASSERT_TRUE(read.open());
    AtspiClient& reader = read.reader;
    WindowDriver& ui = read.window.ui();
    Application& app = read.window.app;
    ASSERT_TRUE(ui.waitFor(localized("login.email"))) << namesShown(ui);
    ui.settle();

    // The form as it is read: an entry for the address, a password field, the button that signs in.
    const std::optional<Object> email = read.waitFor(u"text"_s, localized("login.email"));
    ASSERT_TRUE(email) << heard(reader, read.application);
    const std::optional<Object> password = read.waitFor(u"text"_s, localized("login.password"));
    ASSERT_TRUE(password) << heard(reader, read.application);
    EXPECT_EQ(reader.role(*password), AtspiClient::passwordText) << heard(reader, read.application);
    const std::optional<Object> signIn = read.waitFor(u"push button"_s, localized("login.signin"));
    ASSERT_TRUE(signIn) << heard(reader, read.application);
    EXPECT_TRUE(reader.has(*email, AtspiState::editable));
    EXPECT_TRUE(reader.has(*email, AtspiState::focusable));
    EXPECT_FALSE(reader.actions(*signIn).isEmpty());
    // Every button and every field that shows says what it is.
    for (const Object& object : reader.showing(read.application)) {
        const QString role = reader.roleName(object);
        if (role == u"push button"_s || role == u"text"_s || role == u"check box"_s)
            EXPECT_FALSE(reader.name(object).trimmed().isEmpty()) << "a " << role.toStdString() << " without a name";
    }

    // Tab moves from the address to the password: the reader hears the field it reached.
    const QString secret = seededPassword(u"demo@tavik.test"_s);
    ASSERT_FALSE(secret.isEmpty());
    ASSERT_TRUE(ui.typeInto(localized("login.email"), u"demo@tavik.test"_s)) << namesShown(ui);
    EXPECT_TRUE(reader.has(*email, AtspiState::focused)) << "the form does not start on the address";
    reader.takeEvents();
    ui.press(Qt::Key_Tab);
    EXPECT_TRUE(read.waitForEvent(u"object:state-changed:focused"_s, u"text"_s, localized("login.password")))
        << "Tab told no focus on the password field";
    EXPECT_TRUE(read.waitForEvent(u"focus:"_s, u"text"_s, localized("login.password"), 0))
        << "Tab sent no focus event for the password field";
    EXPECT_TRUE(reader.has(*password, AtspiState::focused));
    EXPECT_FALSE(reader.has(*email, AtspiState::focused));

    // Typed, the password is not given to the reader: neither the field's text nor its events carry it.
    reader.takeEvents();
    ui.type(secret);
    ui.settle();
    const std::optional<QString> shown = reader.text(*password);
    ASSERT_TRUE(shown) << reader.lastError().toStdString();
    EXPECT_FALSE(shown->contains(secret));
    EXPECT_EQ(shown->size(), secret.size()) << "the field reads as one mark for each letter";
    for (const Event& event : reader.takeEvents())
        EXPECT_FALSE(event.text.contains(secret)) << "the password is in an event " << event.kind.toStdString();

    // Signed in by Return: the form is cleared, and that change too is told without the password.
    ui.press(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow(ui, app));
    ui.settle();
    int textChanges = 0;
    for (const Event& event : reader.takeEvents()) {
        EXPECT_FALSE(event.text.contains(secret)) << "the password is in an event " << event.kind.toStdString();
        textChanges += event.kind.startsWith(u"object:text-changed"_s) ? 1 : 0;
    }
    EXPECT_GT(textChanges, 0) << "the reader heard nothing of the cleared form";

    // The server list opens as a sheet, read as a dialog under its title that holds the focus.
    SessionState& state = app.services().state;
    ASSERT_TRUE(ui.click(
        ui.findStartingWith(app.services().displayNames.displayName(*state.connectedServer()) + QStringLiteral(", "))))
        << namesShown(ui);
    ASSERT_TRUE(ui.waitFor(localized("servers.search"))) << namesShown(ui);
    ui.settle();
    const std::optional<Object> sheet = read.waitFor(u"dialog"_s, localized("servers.title"));
    ASSERT_TRUE(sheet) << heard(reader, read.application);
    const std::optional<Object> focused
        = reader.find(*sheet, [&](const Object& object) { return reader.has(object, AtspiState::focused); });
    EXPECT_TRUE(focused) << "the sheet does not hold the focus: " << heard(reader, *sheet);
}

TEST(ScreenReaderWindow, ANewReplyFromSupportIsToldOnceAsAnAlertWithItsTextAsRead)
{
    if (!runsAsTheUsers())
        return;
    ReadWindow read;
    ASSERT_TRUE(read.open());
    AtspiClient& reader = read.reader;
    WindowDriver& ui = read.window.ui();
    Application& app = read.window.app;
    ASSERT_NO_FATAL_FAILURE(signUpByEmail(ui, app, u"screen-reader@tavik.test"_s));
    SupportChatModel* chat = app.scopes().account()->supportChat();

    ui.press(Qt::Key_3, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("support.composer.placeholder"))) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return chat->showsEmptyState(); }));
    ui.settle();
    reader.takeEvents();

    // The first message: the agent greets at once, then answers it a few seconds later, with a word in bold.
    ASSERT_TRUE(ui.typeInto(localized("support.composer.placeholder"), u"The tunnel keeps dropping"_s));
    ui.press(Qt::Key_Return);
    const QString support = localized("support.reply.support") + u": "_s;
    QStringList told;
    const auto alerted = [&](const Event& event) {
        return event.kind == u"object:state-changed:showing"_s && event.detail1 == 1
            && reader.role(event.source) == AtspiClient::alert;
    };
    // The answer lands 3 seconds after the message; the chat looks every 5.
    while (!told.join(u'\n').contains(u"paper clip"_s)) {
        const std::optional<Event> alert = reader.waitForEvent(alerted, 20000);
        ASSERT_TRUE(alert) << "no alert told the reply; told before: " << told.join(u" / "_s).toStdString();
        told.append(reader.name(alert->source));
    }
    const QString all = told.join(u'\n');
    EXPECT_TRUE(all.contains(support + u"Hello! We have received your message and will answer soon."_s))
        << all.toStdString();
    EXPECT_TRUE(all.contains(support
        + u"Thank you! We have had a look: please try to reconnect. If that does not help, send us the log "
          u"from the paper clip menu."_s))
        << "the answer is told without its Markdown: " << all.toStdString();
    EXPECT_FALSE(all.contains(u"The tunnel keeps dropping"_s)) << "the user's own message is told";

    // The same announcement in Qt's own tree: an alert, named so.
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&read.window.window());
    ASSERT_TRUE(root);
    const std::function<QAccessibleInterface*(QAccessibleInterface*)> alertIn = [&](QAccessibleInterface* node) {
        if (node->role() == QAccessible::AlertMessage && !node->state().invisible
            && node->text(QAccessible::Name).startsWith(support))
            return node;
        for (int index = 0; index < node->childCount(); ++index)
            if (QAccessibleInterface* found = node->child(index) ? alertIn(node->child(index)) : nullptr)
                return found;
        return static_cast<QAccessibleInterface*>(nullptr);
    };
    QAccessibleInterface* announcement = alertIn(root);
    ASSERT_TRUE(announcement);
    EXPECT_EQ(announcement->text(QAccessible::Name), told.last());

    // Nothing is told again: not by the next polls, nor by the conversation that a new showing loads.
    ui.press(Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("home.power.connect"))) << namesShown(ui);
    ui.press(Qt::Key_3, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("support.composer.placeholder"))) << namesShown(ui);
    EXPECT_FALSE(reader.waitForEvent(alerted, 12000).has_value()) << "a reply was told twice";
}
