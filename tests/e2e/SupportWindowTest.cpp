// The support chat and the diagnostics log in the real window, against the stand-in service in the sandbox: a new
// user writes to support, swipes the agent's greeting to answer it, jumps from the answer's quote back to the
// greeting, then opens the log from the profile, filters it to its problems and saves it where the desktop's file
// chooser says.
#include "RealSession.h"
#include "app/Application.h"
#include "base/Localization.h"
#include "screens/support/SupportChatModel.h"
#include "window/WindowSteps.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTemporaryDir>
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

// The desktop's file chooser as the portal offers it: every "save as" is answered with one chosen file.
class FileChooserPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    explicit FileChooserPortal(QString chosen)
        : m_chosen(std::move(chosen))
    {
    }

    QStringList suggestedNames;

public Q_SLOTS:
    QDBusObjectPath SaveFile(const QString& parentWindow, const QString& title, const QVariantMap& options)
    {
        Q_UNUSED(parentWindow);
        Q_UNUSED(title);
        suggestedNames.append(options.value(u"current_name"_s).toString());
        // The answer comes on the request object that the caller's name and its token make. This portal answers
        // at once, before its reply to the call, as a portal may when it needs to ask nobody.
        const QString caller = message().service().mid(1).replace(u'.', u'_');
        const QString path = u"/org/freedesktop/portal/desktop/request/%1/%2"_s.arg(
            caller, options.value(u"handle_token"_s).toString());
        QDBusMessage response = QDBusMessage::createSignal(path, u"org.freedesktop.portal.Request"_s, u"Response"_s);
        response << 0U << QVariantMap {{u"uris"_s, QStringList {QUrl::fromLocalFile(m_chosen).toString()}}};
        connection().send(response);
        return QDBusObjectPath(path);
    }

private:
    QString m_chosen;
};

// Whether a row on screen says the words.
bool shows(const WindowDriver& ui, const QString& words)
{
    return !ui.namesOnScreen().filter(words).isEmpty();
}

// The row of the chat that shows the message, while the list has made it.
QQuickItem* bubbleOf(QQuickItem* item, qint64 messageId)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (const QVariant id = item->property("messageId"); id.isValid() && id.toLongLong() == messageId)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = bubbleOf(child, messageId))
            return found;
    return nullptr;
}

// The chat's list, found by a row that it has made.
QQuickItem* listOf(QQuickItem* content, const SupportChatStore& store)
{
    for (const SupportMessage& message : store.messages())
        if (QQuickItem* row = bubbleOf(content, message.id); row && row->parentItem())
            return row->parentItem()->parentItem();
    return nullptr;
}

// Whether the row lies within the part of its list that is on screen.
bool inView(QQuickItem* bubble)
{
    QQuickItem* list = bubble && bubble->parentItem() ? bubble->parentItem()->parentItem() : nullptr;
    if (!list)
        return false;
    const QRectF shown = bubble->mapRectToItem(list, QRectF(0, 0, bubble->width(), bubble->height()));
    return shown.bottom() > 0 && shown.top() < list->height();
}

std::optional<SupportMessage> firstFromSupport(const SupportChatStore& store)
{
    for (const SupportMessage& message : store.messages())
        if (!message.isFromUser() && message.id > 0)
            return message;
    return std::nullopt;
}

// Whether the agent has answered the message.
bool answered(const SupportChatStore& store, qint64 messageId)
{
    const QList<SupportMessage>& messages = store.messages();
    return std::any_of(messages.begin(), messages.end(), [&](const SupportMessage& message) {
        return !message.isFromUser() && message.replyTo && message.replyTo->id == messageId;
    });
}

} // namespace

TEST(SupportWindow, AUserWritesSwipesToReplyJumpsToTheQuoteAndSavesTheFilteredLog)
{
    if (!runsAsTheUsers())
        return;

    EnglishWindow opened;
    // Tall enough for the whole registration form; the chat is used at a short height, where it scrolls.
    ASSERT_TRUE(opened.open({980, 720}));
    Application& app = opened.app;
    QQuickWindow& window = opened.window();
    WindowDriver& ui = opened.ui();

    // A new account, signed up by e-mail with the code from the mail.
    ASSERT_NO_FATAL_FAILURE(signUpByEmail(ui, app, u"support-window@tavik.test"_s));
    SupportChatModel* chat = app.scopes().account()->supportChat();
    SupportChatStore& store = *chat->store();
    window.resize(980, 560);

    // The support section, empty, and the first message typed and sent.
    ui.press(Qt::Key_3, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("support.composer.placeholder"))) << namesShown(ui);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return chat->showsEmptyState(); }));
    ui.settle();
    ASSERT_TRUE(ui.typeInto(localized("support.composer.placeholder"), u"Hello, the tunnel keeps dropping"_s))
        << namesShown(ui);
    ASSERT_TRUE(ui.click(localized("common.send"))) << namesShown(ui);
    EXPECT_TRUE(chat->draft().isEmpty());
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return shows(ui, u"Hello, the tunnel keeps dropping"_s); }))
        << namesShown(ui);

    // The agent greets at once. More of the conversation, until the greeting has left the screen.
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return firstFromSupport(store).has_value(); })) << namesShown(ui);
    const SupportMessage greeting = *firstFromSupport(store);
    for (const QString& text : {u"It drops every few minutes"_s, u"Both on Wi-Fi and on cellular"_s,
             u"Since yesterday evening"_s, u"Version 1.0 on Debian"_s}) {
        ASSERT_TRUE(ui.typeInto(localized("support.composer.placeholder"), text)) << namesShown(ui);
        ASSERT_TRUE(ui.click(localized("common.send"))) << namesShown(ui);
        ASSERT_TRUE(WindowDriver::waitUntil([&] { return shows(ui, text); })) << namesShown(ui);
    }
    // Every change scrolls to the end: the agent's answers are all in before a person scrolls.
    qint64 lastSent = 0;
    ASSERT_TRUE(WindowDriver::waitUntil(
        [&] {
            lastSent
                = std::find_if(store.messages().rbegin(), store.messages().rend(), [](const SupportMessage& message) {
                      return message.isFromUser();
                  })->id;
            return lastSent > 0 && answered(store, lastSent);
        },
        30000))
        << namesShown(ui);
    ui.settle();
    QQuickItem* greetingRow = bubbleOf(window.contentItem(), greeting.id);
    ASSERT_FALSE(greetingRow && inView(greetingRow)) << "the conversation is too short to leave the greeting";

    // Dragged back up, the greeting is swiped to the right: the composer now answers it.
    QQuickItem* list = listOf(window.contentItem(), store);
    ASSERT_TRUE(list) << namesShown(ui);
    const QPointF top = list->mapToScene(QPointF(list->width() - 24, 40));
    for (int drag = 0; drag < 20; ++drag) {
        greetingRow = bubbleOf(window.contentItem(), greeting.id);
        if (greetingRow && inView(greetingRow) && greetingRow->mapToItem(list, QPointF(0, 0)).y() > 0)
            break;
        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, top.toPoint());
        for (int step = 1; step <= 20; ++step) {
            QTest::mouseMove(&window, (top + QPointF(0, step * 10)).toPoint());
            QTest::qWait(16);
        }
        // Held still before the release, so that the list stops where it was left.
        QTest::qWait(200);
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, (top + QPointF(0, 200)).toPoint());
        QTest::qWait(100);
    }
    ASSERT_TRUE(greetingRow && inView(greetingRow)) << namesShown(ui);
    ui.settle();
    const QPoint start
        = greetingRow->mapToScene(QPointF(greetingRow->width() / 3, greetingRow->height() / 2)).toPoint();
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 12; ++step) {
        QTest::mouseMove(&window, start + QPoint(step * 8, 0));
        QTest::qWait(16);
    }
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, start + QPoint(96, 0));
    ASSERT_TRUE(ui.waitFor(localized("support.reply.cancel"))) << namesShown(ui);
    EXPECT_TRUE(chat->hasReply());
    ASSERT_TRUE(ui.typeInto(localized("support.composer.placeholder"), u"Thanks, here is more"_s)) << namesShown(ui);
    ASSERT_TRUE(ui.click(localized("common.send"))) << namesShown(ui);
    const auto sent = [&] {
        return std::find_if(store.messages().begin(), store.messages().end(),
            [](const SupportMessage& message) { return message.id > 0 && message.text == u"Thanks, here is more"_s; });
    };
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return sent() != store.messages().end(); })) << namesShown(ui);
    const SupportMessage reply = *sent();
    ASSERT_TRUE(reply.replyTo);
    EXPECT_EQ(reply.replyTo->id, greeting.id);
    EXPECT_FALSE(chat->hasReply());
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return answered(store, reply.id); }, 30000)) << namesShown(ui);

    // The sent reply shows at the end with the greeting's quote; a click on it brings the greeting back, lit.
    ui.settle();
    greetingRow = bubbleOf(window.contentItem(), greeting.id);
    ASSERT_FALSE(greetingRow && inView(greetingRow)) << "the list stayed with the greeting after the send";
    ASSERT_TRUE(ui.click(localized("support.reply.support") + u": "_s + reply.replyTo->textPreview)) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] {
        greetingRow = bubbleOf(window.contentItem(), greeting.id);
        return greetingRow && inView(greetingRow) && greetingRow->property("isHighlighted").toBool();
    })) << namesShown(ui);

    // The log, its problems only, then saved where the desktop's file chooser says.
    LogStore& log = app.services().log;
    log.log(LogCategory::connect, u"Connected to Stockholm over VLESS"_s);
    log.log(LogCategory::error, u"Core exited with status 23"_s);
    QTemporaryDir saved;
    const QString target = saved.filePath(u"tavik-log.txt"_s);
    FileChooserPortal portal(target);
    QDBusConnection desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"desktop"_s);
    ASSERT_TRUE(desktop.registerObject(u"/org/freedesktop/portal/desktop"_s, &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService(u"org.freedesktop.portal.Desktop"_s));

    // The profile's Diagnostics entry opens the log; the profile has filled in before the click.
    window.resize(980, 720);
    ui.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("profile.diagnostics"))) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.click(localized("profile.diagnostics"))) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.findStartingWith(u"Connected to Stockholm"_s); }))
        << namesShown(ui);
    ASSERT_TRUE(ui.click(localized("logs.filter.problems"))) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !ui.findStartingWith(u"Connected to Stockholm"_s); }))
        << namesShown(ui);
    EXPECT_TRUE(ui.findStartingWith(u"Core exited with status 23"_s)) << namesShown(ui);

    ASSERT_TRUE(ui.click(localized("design.c.log_share"))) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return QFileInfo::exists(target); })) << namesShown(ui);
    ASSERT_EQ(portal.suggestedNames.size(), 1);
    EXPECT_TRUE(portal.suggestedNames.first().endsWith(u".txt"_s)) << portal.suggestedNames.first().toStdString();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray exported = file.readAll();
    EXPECT_TRUE(exported.contains("Core exited with status 23"));
    // The export holds the whole session's log: none of the account's secrets may be in it.
    EXPECT_EQ(secretsIn(exported, qEnvironmentVariable(secretsLedger)), QStringList());
    desktop.unregisterService(u"org.freedesktop.portal.Desktop"_s);
    QDBusConnection::disconnectFromBus(u"desktop"_s);
}

#include "SupportWindowTest.moc"
