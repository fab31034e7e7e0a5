// The chat screen as drawn. With a long conversation only the rows in view are made, and a poll that brings nothing
// new leaves the rows, the model and the reader's place as they were; code in a message is drawn monospaced.
#include "ChatFixture.h"
#include "design/DesignModule.h"
#include "screens/support/SupportImages.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The chat's rows that exist now, by the message each shows.
void collectRows(QQuickItem* item, QList<QQuickItem*>& rows)
{
    if (item->property("messageId").isValid() && item->property("markup").isValid()) {
        rows.append(item);
        return;
    }
    for (QQuickItem* child : item->childItems())
        collectRows(child, rows);
}

QQuickItem* listOf(QQuickItem* item)
{
    if (item->inherits("QQuickListView"))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = listOf(child))
            return found;
    return nullptr;
}

// The text item of a row, which shows its markup.
QQuickItem* textOf(QQuickItem* item, const QString& markup)
{
    if (item->inherits("QQuickText") && item->property("text").toString() == markup)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = textOf(child, markup))
            return found;
    return nullptr;
}

class SupportChatView : public testing::Test, protected ChatSurroundings {
protected:
    void SetUp() override
    {
        service.support().setAgentDelay(std::nullopt);
        design::installDesign(engine);
        installSupportImages(engine, attachments);
    }

    // The chat screen in a window, shown until its first load is in and its poll runs.
    void show()
    {
        window.resize(720, 640);
        QQmlComponent component(&engine, QUrl(u"qrc:/qt/qml/Tavik/Screens/Support/SupportChatView.qml"_s));
        view.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{u"model"_s, QVariant::fromValue(&chat)}})));
        ASSERT_TRUE(view) << component.errorString().toStdString();
        view->setParentItem(window.contentItem());
        view->setSize(window.size());
        window.show();
        ASSERT_TRUE(settle([this] { return store.isPolling(); }));
        list = listOf(view.get());
        ASSERT_TRUE(list);
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;
    QQuickItem* list = nullptr;
};

TEST_F(SupportChatView, WithFiveThousandMessagesMakesOnlyTheRowsInViewAndAQuietPollChangesNothing)
{
    const sandbox::Account& account = *service.accounts().byEmail(email);
    for (int i = 1; i <= 5000; ++i)
        service.support().addReply(account, u"Message number %1"_s.arg(i));
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_EQ(store.messages().size(), 5000);
    ASSERT_TRUE(settle([&] { return list->property("count").toInt() == 5000; }));
    QCoreApplication::processEvents();

    // The end of the conversation is shown, with its rows and a few around them only.
    QList<QQuickItem*> rows;
    collectRows(list, rows);
    EXPECT_GT(rows.size(), 3);
    EXPECT_LT(rows.size(), 80);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
        [&](QQuickItem* row) { return row->property("messageId").toLongLong() == store.messages().last().id; }));

    // The reader scrolls back to the middle; the next polls bring nothing new.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 2500), Q_ARG(int, 0));
    // The rows below the place are made over the next frames.
    QTest::qWait(300);
    const double place = list->property("contentY").toDouble();
    rows.clear();
    collectRows(list, rows);
    QList<QPointer<QQuickItem>> made(rows.begin(), rows.end());
    // Nothing of the model moves: no reset, no row in or out, no row's data.
    SupportMessageRows& model = *chat.rows();
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    const int polls = count("GET", u"/user/support/messages"_s);
    // Two polls, so that the first has surely been taken in; each carries all five thousand messages.
    for (const int poll : {1, 2})
        ASSERT_TRUE(settle([&] { return count("GET", u"/user/support/messages"_s) >= polls + poll; }, 500ms));
    QCoreApplication::processEvents();
    EXPECT_EQ(reset.count() + changed.count() + inserted.count() + removed.count() + moved.count(), 0);
    EXPECT_EQ(list->property("contentY").toDouble(), place);
    for (const QPointer<QQuickItem>& row : made)
        EXPECT_TRUE(row) << "a row was made again";
    rows.clear();
    collectRows(list, rows);
    EXPECT_EQ(rows.size(), made.size());
}

TEST_F(SupportChatView, AResizeKeepsTheEndInViewAndLeavesAReaderWhoScrolledUpWhereTheyAre)
{
    const sandbox::Account& account = *service.accounts().byEmail(email);
    for (int i = 1; i <= 200; ++i)
        service.support().addReply(account, u"Message number %1"_s.arg(i));
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_TRUE(settle([&] { return list->property("count").toInt() == 200; }));
    // How far the list is from its end; the end itself may stop short of the bottom padding.
    const auto awayFromEnd = [this] {
        const auto at = [this](const char* name) { return list->property(name).toDouble(); };
        return at("originY") + at("contentHeight") + at("bottomMargin") - at("height") - at("contentY");
    };
    const double padding = list->property("bottomMargin").toDouble();
    QTest::qWait(500);
    ASSERT_LE(awayFromEnd(), padding + 1);

    // At the end, as the composer grows or the window shrinks.
    view->setHeight(view->height() - 120);
    QTest::qWait(500);
    EXPECT_LE(awayFromEnd(), padding + 1);

    // Scrolled up, as the composer shrinks again.
    // A step at a time, as a wheel moves it.
    for (int step = 0; step < 30; ++step) {
        list->setProperty("contentY", list->property("contentY").toDouble() - 100);
        QCoreApplication::processEvents();
    }
    QTest::qWait(500);
    const double place = list->property("contentY").toDouble();
    view->setHeight(view->height() + 120);
    QTest::qWait(500);
    EXPECT_GT(awayFromEnd(), 1000);
    EXPECT_EQ(list->property("contentY").toDouble(), place);
}

TEST_F(SupportChatView, GlidesToANewMessageAndToAQuotedOneInsteadOfJumping)
{
    const sandbox::Account& account = *service.accounts().byEmail(email);
    for (int i = 1; i <= 60; ++i)
        service.support().addReply(account, u"Message number %1"_s.arg(i));
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_TRUE(settle([&] { return list->property("count").toInt() == 60; }));
    QTest::qWait(500);
    const auto at = [this](const char* name) { return list->property(name).toDouble(); };
    const auto awayFromEnd
        = [&] { return at("originY") + at("contentHeight") + at("bottomMargin") - at("height") - at("contentY"); };
    const double padding = at("bottomMargin");
    ASSERT_LE(awayFromEnd(), padding + 1);
    // The list's own scroll animation.
    QObject* glide = nullptr;
    for (QObject* child : view->findChildren<QObject*>())
        if (child->inherits("QQuickNumberAnimation") && child->property("property").toString() == u"progress"_s)
            glide = child;
    ASSERT_TRUE(glide);
    const auto running = [glide] { return glide->property("running").toBool(); };

    // A new message: at the moment the list is asked to show it, it has not moved yet and is on its way.
    struct Asked {
        double contentY;
        bool running;
        int duration;
    };
    std::optional<Asked> asked;
    const double before = at("contentY");
    QObject::connect(&chat, &SupportChatModel::scrollToEnd, list, [&](bool animated) {
        if (animated && !asked)
            asked = Asked {at("contentY"), running(), glide->property("duration").toInt()};
    });
    service.support().addReply(account, u"A new answer"_s);
    ASSERT_TRUE(settle([&] { return asked.has_value(); }));
    EXPECT_EQ(asked->contentY, before);
    EXPECT_TRUE(asked->running);
    EXPECT_EQ(asked->duration, 220);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !running(); }, 5000));
    QTest::qWait(100);
    EXPECT_LE(awayFromEnd(), padding + 1);

    // A quote of a message far above, then of one a few rows below it: the list glides to each and leaves it in
    // the middle, lit; to the near one it glides from where it is.
    for (const auto& [what, index, near] : {std::tuple {"far", 5, false}, std::tuple {"near", 9, true}}) {
        const qint64 quoted = store.messages().at(index).id;
        QList<QQuickItem*> rows;
        collectRows(list, rows);
        ASSERT_FALSE(rows.isEmpty()) << what;
        const double from = at("contentY");
        QMetaObject::invokeMethod(rows.last(), "quoteTapped", Q_ARG(QVariant, QVariant::fromValue(quoted)));
        EXPECT_TRUE(running()) << what;
        EXPECT_EQ(glide->property("duration").toInt(), 300) << what;
        const double start = at("contentY");
        if (near)
            EXPECT_NEAR(start, from, 1) << what;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !running(); }, 5000)) << what;
        // The rows made on the way settle their height over the next frames, later on a busy machine; the list
        // centres the quote again as they do.
        QQuickItem* row = nullptr;
        QRectF shown;
        const auto centred = [&] {
            rows.clear();
            collectRows(list, rows);
            const auto found = std::ranges::find_if(
                rows, [&](QQuickItem* item) { return item->property("messageId").toLongLong() == quoted; });
            row = found == rows.end() ? nullptr : *found;
            if (row == nullptr)
                return false;
            shown = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
            return std::abs(shown.center().y() - at("height") / 2) <= 2;
        };
        static_cast<void>(QTest::qWaitFor(centred, 3000));
        ASSERT_NE(row, nullptr) << what;
        EXPECT_NEAR(shown.center().y(), at("height") / 2, 2) << what << ": " << shown.top() << " " << shown.bottom();
        EXPECT_TRUE(row->property("isHighlighted").toBool()) << what;
    }
}

TEST_F(SupportChatView, DrawsCodeMonospacedAndTheRestOfTheTextInTheBodyFace)
{
    // Narrow and wide letters take the same room in code, and not outside it.
    const sandbox::Account& account = *service.accounts().byEmail(email);
    for (const char* text : {"`iiiiiiii`", "`MMMMMMMM`", "iiiiiiii", "MMMMMMMM"})
        service.support().addReply(account, QString::fromLatin1(text));
    ASSERT_NO_FATAL_FAILURE(show());
    ASSERT_TRUE(settle([this] { return list->property("count").toInt() == 4; }));
    QCoreApplication::processEvents();

    const auto width = [this](const QString& markup) {
        QQuickItem* text = textOf(list, markup);
        return text ? text->property("contentWidth").toDouble() : -1.0;
    };
    const double narrowCode = width(u"<code>iiiiiiii</code>"_s);
    const double wideCode = width(u"<code>MMMMMMMM</code>"_s);
    ASSERT_GT(narrowCode, 0);
    EXPECT_DOUBLE_EQ(narrowCode, wideCode);
    const double narrow = width(u"iiiiiiii"_s);
    ASSERT_GT(narrow, 0);
    EXPECT_LT(narrow * 2, width(u"MMMMMMMM"_s));
}

TEST_F(SupportChatView, EnterSendsAndShiftEnterStartsANewLine)
{
    ASSERT_NO_FATAL_FAILURE(show());
    QQuickItem* field = nullptr;
    std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
        if (item->inherits("QQuickTextEdit"))
            field = item;
        for (QQuickItem* child : item->childItems())
            look(child);
    };
    look(view.get());
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus());

    // Enter in an empty field neither sends nor breaks the line.
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(chat.draft().isEmpty());
    const auto type = [this](const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(&window, *c);
    };
    type("Hello");
    QTest::keyClick(&window, Qt::Key_Return, Qt::ShiftModifier);
    type("there");
    EXPECT_EQ(chat.draft(), u"Hello\nthere"_s);
    EXPECT_EQ(count("POST", u"/user/support/messages"_s), 0);

    QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(chat.draft().isEmpty());
    ASSERT_TRUE(settle([this] { return !store.isSending() && count("POST", u"/user/support/messages"_s) == 1; }));
    EXPECT_EQ(lastBody("POST", u"/user/support/messages"_s).value(u"content"_s).toString(), u"Hello\nthere"_s);
}

} // namespace
