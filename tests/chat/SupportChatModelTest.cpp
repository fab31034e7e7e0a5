// The chat screen's model: what a showing starts and stops, the composer's sends and what a failure gives back,
// the import of picked files, replies, and the jump to a quoted message.
#include "ChatFixture.h"
#include "base/Localization.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <limits>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Loading is a GET and sending a POST on this same path, so request counts and injected faults
// name the method too.
const QString messages = u"/user/support/messages"_s;
const QString attachmentsPath = u"/user/support/attachments"_s;

// One flat colour compresses well, so even 6000 by 4000 pixels make a small PNG or JPEG. Pictures
// from here suit checks of dimensions; a check of byte size needs a busier image.
QByteArray encoded(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray png(int width, int height)
{
    return encoded(width, height, "PNG");
}

// GoogleTest builds a new fixture for each test, so each one starts signed in, with its own
// service, clock, store and temporary folder. Nothing carries over from one test to the next.
class SupportChat : public testing::Test, protected ChatSurroundings {
protected:
    void SetUp() override { service.support().setAgentDelay(std::nullopt); }

    // Shows the screen and waits for its start-up: load, read mark, poll.
    void show()
    {
        chat.appeared();
        // An ASSERT that fails here leaves this helper but not the test that called it, so the
        // lines after show() still run and may report failures that follow from this one.
        ASSERT_TRUE(settle([this] { return store.isPolling(); }));
    }

    // The local QFile closes, and so flushes, on return: the path can be imported at once. A
    // second call with the same name replaces the content.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(files.path()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // Runs the import to its end, upload included, so a test can look at the request body or the
    // error text on the very next line.
    void import(const QString& path, bool photo = false) { await(chat.importFile(path, photo)); }

    // The dereference relies on the account that the surroundings create in their constructor.
    const sandbox::Account& account() { return *service.accounts().byEmail(email); }

    // Turns the event loop while the virtual clock moves on by this much, in steps of a second.
    void pass(Duration time)
    {
        // Unlike settle(), this waits for no condition: it is for showing that something does not
        // happen, or happens by a certain time. Small steps let the work of one tick finish and
        // set its next wait before the clock moves on. A part of a second counts as a whole step,
        // so 1.5 s would take two.
        for (Duration done {0}; done < time; done += 1s) {
            clock.advance(1s);
            QCoreApplication::processEvents();
        }
    }

    // The pointer goes into the store's own list, so callers copy the id at once instead of
    // keeping it across a reload. They also use it without a null check: a message must have been
    // sent and the conversation reloaded first.
    const SupportMessage* supportMessage() const
    {
        for (const SupportMessage& message : store.messages())
            if (!message.isFromUser() && message.id > 0)
                return &message;
        return nullptr;
    }
};

TEST_F(SupportChat, AShowingLoadsMarksReadAndPollsAndLeavingStopsThePoll)
{
    await(store.send(u"Вопрос"_s, std::nullopt));
    // Set before the showing, this stands for text left over from earlier; appeared() has to start
    // with an empty composer.
    chat.setDraft(u"черновик"_s);

    show();
    EXPECT_TRUE(chat.draft().isEmpty());
    EXPECT_FALSE(chat.showsSpinner());
    EXPECT_EQ(chat.scrollRequests(), 1);
    EXPECT_EQ(store.unread(), 0);
    EXPECT_EQ(count("POST", u"/user/support/read"_s), 1);

    chat.disappeared();
    EXPECT_FALSE(store.isPolling());
    const int loads = count("GET", messages);
    // Forty turns of 500 ms make 20 virtual seconds, enough for a poll that was still running to
    // show itself. They stay below the minute after which a closed chat may be looked at again, so
    // a longer wait could count a load of another origin.
    for (int turn = 0; turn < 40; ++turn) {
        clock.advance(500ms);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(count("GET", messages), loads);
}

TEST_F(SupportChat, AnEmptyConversationShowsItsEmptyStateOnceLoaded)
{
    // Before the first load the model cannot tell an empty conversation from an unknown one, so it
    // shows the spinner and leaves the empty state for later.
    EXPECT_TRUE(chat.showsSpinner());
    show();
    EXPECT_FALSE(chat.showsSpinner());
    EXPECT_TRUE(chat.showsEmptyState());
}

TEST_F(SupportChat, AReplyReceivedReloadsOnlyWhileTheChatIsShown)
{
    const int before = count("GET", messages);
    Q_EMIT notifications.supportReplyReceived();
    QCoreApplication::processEvents();
    EXPECT_EQ(count("GET", messages), before);
    show();
    const int shown = count("GET", messages);
    Q_EMIT notifications.supportReplyReceived();
    // settle() stops as soon as the count rises. With its default step of 100 ms the clock would
    // run ten times as far in each turn, and a poll could fall due and raise the count in place of
    // the signal.
    ASSERT_TRUE(settle([&] { return count("GET", messages) > shown; }, 10ms));
}

TEST_F(SupportChat, AReplyThatThePollBringsIntoViewIsReadAtOnceAndOneOutOfViewIsSaid)
{
    show();
    // The showing may have posted a read mark of its own, so the marks below are counted from
    // here.
    const int marks = count("POST", u"/user/support/read"_s);
    service.support().addReply(account(), u"Мы посмотрели, всё в порядке"_s);
    ASSERT_TRUE(settle([this] { return find(u"Мы посмотрели, всё в порядке"_s) != nullptr; }));
    // The mark is a request of its own that follows the reply's arrival in the store, hence a
    // second wait. Checking the count straight after the first would be a race.
    ASSERT_TRUE(settle([&] { return count("POST", u"/user/support/read"_s) == marks + 1; }));
    EXPECT_EQ(store.unread(), 0);
    EXPECT_EQ(userNotifications.badgeCount, 0);
    EXPECT_TRUE(userNotifications.shown.isEmpty()) << "the reply is on screen";

    // A poll that brings nothing new marks nothing.
    pass(12s);
    EXPECT_EQ(count("POST", u"/user/support/read"_s), marks + 1);

    // With the window behind another one the chat is out of view: a reply is said, and read once it is back.
    chat.setInFront(false);
    service.support().addReply(account(), u"Ещё вопрос к вам"_s);
    ASSERT_TRUE(settle([this] { return !userNotifications.shown.isEmpty(); }));
    EXPECT_EQ(userNotifications.shown.first().second.body, u"Ещё вопрос к вам"_s);
    EXPECT_EQ(userNotifications.badgeCount, 1);
    EXPECT_EQ(count("POST", u"/user/support/read"_s), marks + 1);
    chat.setInFront(true);
    ASSERT_TRUE(settle([&] { return count("POST", u"/user/support/read"_s) == marks + 2; }));
    EXPECT_EQ(userNotifications.badgeCount, 0);
}

TEST_F(SupportChat, RepliesThatComeWhileTheChatIsOpenAreAnnouncedOnceWithoutMarkdown)
{
    service.support().addReply(account(), u"An earlier answer"_s);
    // Attached before the showing, so that an announcement made during the first load would be
    // caught.
    QSignalSpy announced(&chat, &SupportChatModel::announced);
    show();
    EXPECT_EQ(announced.count(), 0) << "the conversation that the showing loads is not news";

    await(store.send(u"Still **slow**"_s, std::nullopt));
    pass(6s);
    EXPECT_EQ(announced.count(), 0) << "the user's own message is not announced";

    service.support().addReply(account(), u"Please send us the **log**, then `reconnect`"_s);
    ASSERT_TRUE(settle([&] { return announced.count() == 1; }));
    // The announcement is the author, a colon and the plain text: "**log**" becomes "log" and
    // "`reconnect`" loses its backticks.
    EXPECT_EQ(chat.announcement(), localized("support.reply.support") + u": Please send us the log, then reconnect"_s);
    pass(12s);
    EXPECT_EQ(announced.count(), 1) << "a poll that brings nothing new announces nothing";

    // Two replies in one poll are told together, each once.
    service.support().addReply(account(), u"First"_s);
    service.support().addReply(account(), u"Second"_s);
    // Both replies are added before the event loop turns, so one poll finds them. The count goes
    // from 1 to 2 and not to 3: a single signal carries both texts, oldest first, on a line each.
    ASSERT_TRUE(settle([&] { return announced.count() == 2; }));
    const QString who = localized("support.reply.support") + u": "_s;
    EXPECT_EQ(chat.announcement(), who + u"First\n"_s + who + u"Second"_s);

    // What came while the chat was closed is part of the next showing's conversation.
    chat.disappeared();
    service.support().addReply(account(), u"While you were away"_s);
    show();
    pass(6s);
    EXPECT_EQ(announced.count(), 2);
}

TEST_F(SupportChat, AReplyWhileTheChatIsClosedRaisesTheNotificationThatThePushWould)
{
    // The shell's load at sign-in: what is there already is no news.
    await(store.loadMessages(true));
    // Without the watch, the quiet 55 seconds below would pass for the wrong reason: nothing would
    // be looking at all.
    ASSERT_TRUE(store.isWatching());
    show();
    chat.disappeared();
    const int loads = count("GET", messages);

    service.support().addReply(account(), u"Готово, **проверьте**"_s, u"Анна"_s);
    pass(55s);
    EXPECT_EQ(count("GET", messages), loads) << "not more than once a minute";
    // The two waits lie on either side of the minute: after 55 s no look has been made, after 65 s
    // exactly one.
    pass(10s);
    EXPECT_EQ(count("GET", messages), loads + 1);
    ASSERT_EQ(userNotifications.shown.size(), 1);
    const auto& [identifier, content] = userNotifications.shown.first();
    EXPECT_EQ(identifier, SupportChatStore::replyNotificationId);
    EXPECT_EQ(content.title, localized("support.notification.title"));
    // The notification keeps the Markdown marks as the service sent them, unlike the announcement
    // of an open chat, which strips them.
    EXPECT_EQ(content.body, u"Готово, **проверьте**"_s);
    EXPECT_EQ(content.payload.value(u"type"_s), QVariant(u"support_reply"_s));
    EXPECT_EQ(userNotifications.badgeCount, 1);

    // The same reply is news once; a reply that the service counts as read elsewhere is none.
    pass(2min);
    EXPECT_EQ(userNotifications.shown.size(), 1);
    service.support().addReply(account(), u"Ещё одно"_s);
    // Read on another device.
    await(api.markSupportRead(std::numeric_limits<qint32>::max()));
    // The mark went straight through the API client, past the store, so the store can learn of it
    // only by asking the service. 61 seconds leave room for that one look.
    pass(61s);
    EXPECT_EQ(userNotifications.shown.size(), 1);

    // Opening the chat reads it and takes the notification away; while it is shown the look waits.
    service.support().addReply(account(), u"Третье"_s);
    show();
    EXPECT_EQ(userNotifications.badgeCount, 0);
    EXPECT_EQ(userNotifications.removedTypes.last(), u"support_reply"_s);
    pass(2min);
    EXPECT_EQ(userNotifications.shown.size(), 1);

    // Signed out, nothing is looked for.
    chat.disappeared();
    Q_EMIT notifications.userLoggedOut();
    EXPECT_FALSE(store.isWatching());
    // Taken after the sign-out. The three minutes that follow would hold about three looks if the
    // watch were still running.
    const int signedOut = count("GET", messages);
    pass(3min);
    EXPECT_EQ(count("GET", messages), signedOut);
}

TEST_F(SupportChat, SendingClearsTheComposerAtOnce)
{
    show();
    await(store.send(u"Привет"_s, std::nullopt));
    await(store.loadMessages(true));
    chat.startReply(supportMessage()->id);
    chat.setDraft(u"  Ответ  "_s);
    EXPECT_TRUE(chat.canSend());
    chat.sendDraft();
    // Checked before the event loop turns again: the composer is cleared by the call itself and
    // does not wait for the service's answer. The spaces around the draft are gone from what is
    // sent.
    EXPECT_TRUE(chat.draft().isEmpty());
    EXPECT_FALSE(chat.hasReply());
    ASSERT_TRUE(settle([this] { return !store.isSending(); }));
    EXPECT_EQ(lastBody("POST", messages).value(u"content"_s).toString(), u"Ответ"_s);
    EXPECT_TRUE(lastBody("POST", messages).contains(u"reply_to_message_id"_s));

    // A draft of nothing but white space counts as empty: there is no button for it and nothing to
    // send.
    chat.setDraft(u" \n "_s);
    EXPECT_FALSE(chat.showsSendButton());
    EXPECT_FALSE(chat.canSend());
}

TEST_F(SupportChat, AFailedSendGivesBackTheTextAndTheReplyWhileTheFieldIsEmpty)
{
    show();
    await(store.send(u"Привет"_s, std::nullopt));
    await(store.loadMessages(true));
    const qint64 target = supportMessage()->id;

    service.fail({"POST", messages}, 500);
    chat.startReply(target);
    chat.setDraft(u"Важный текст"_s);
    chat.sendDraft();
    ASSERT_TRUE(settle([this] { return store.hasError(); }));
    // The field was still empty when the failure arrived, so the text comes back, and the reply
    // target with it.
    EXPECT_EQ(chat.draft(), u"Важный текст"_s);
    ASSERT_TRUE(chat.hasReply());
    EXPECT_EQ(chat.replyingTo()->id, target);

    // Something new typed meanwhile is not overwritten.
    chat.setDraft(u"Первый"_s);
    chat.cancelReply();
    chat.sendDraft();
    // Typed after sendDraft() has emptied the field but before any answer can arrive, since the
    // event loop has not turned in between. Whatever becomes of the send, the field is no longer
    // empty and has to be left alone.
    chat.setDraft(u"Новый"_s);
    ASSERT_TRUE(settle([this] { return !store.isSending(); }));
    EXPECT_EQ(chat.draft(), u"Новый"_s);
    EXPECT_FALSE(chat.hasReply());
}

TEST_F(SupportChat, ImportsPickedFilesUnderTheirNamesAndTypes)
{
    show();
    struct Case {
        QString file;
        QByteArray bytes;
        QString sentName;
        QString sentMime;
    };
    const QByteArray picture = png(64, 48);
    // The table covers names and types together. An HTML page goes as plain text. scan.tiff and
    // IMG.JPG both hold PNG data and leave as JPEG, with their extension changed to "jpg".
    // broken.png cannot be decoded, so it keeps its name and type. Each import runs to its end
    // before its body is read, because lastBody() knows just the latest request.
    for (const auto& [file, bytes, sentName, sentMime] : {
             Case {u"report.pdf"_s, "%PDF-1.4", u"report.pdf"_s, u"application/pdf"_s},
             Case {u"page.html"_s, "<p>hi</p>", u"page.html"_s, u"text/plain"_s},
             Case {u"scan.tiff"_s, picture, u"scan.jpg"_s, u"image/jpeg"_s},
             Case {u"IMG.JPG"_s, picture, u"IMG.jpg"_s, u"image/jpeg"_s},
             Case {u"broken.png"_s, "not a picture", u"broken.png"_s, u"image/png"_s},
         }) {
        import(writeFile(file, bytes));
        const QJsonObject body = lastBody("POST", attachmentsPath);
        EXPECT_EQ(body.value(u"filename"_s).toString(), sentName) << file.toStdString();
        EXPECT_EQ(body.value(u"mime"_s).toString(), sentMime) << file.toStdString();
        EXPECT_FALSE(chat.isPreparingAttachment());
    }
    // This reads the body of the last case in the table, so broken.png has to stay last. Its bytes
    // must arrive unchanged, as there was no picture to convert.
    const QByteArray sentJpeg
        = QByteArray::fromBase64(lastBody("POST", attachmentsPath).value(u"data_base64"_s).toString().toLatin1());
    EXPECT_EQ(sentJpeg, "not a picture");

    // Neither refusal below may reach the service. The first is for the type of the file; the
    // second file has an accepted type and fails because it does not exist.
    const int sent = count("POST", attachmentsPath);
    import(writeFile(u"movie.avi"_s, "RIFF"));
    EXPECT_EQ(store.errorText(), localized("support.error.bad_type"));
    import(QDir(files.path()).filePath(u"missing.pdf"_s));
    EXPECT_EQ(store.errorText(), localized("support.error.read_file"));
    EXPECT_EQ(count("POST", attachmentsPath), sent);
}

TEST_F(SupportChat, AFileOverTheLimitIsRefusedByItsSizeBeforeItIsRead)
{
    show();
    // A PDF is an accepted type, so the size alone can be the reason for the refusal.
    const QString path = QDir(files.path()).filePath(u"huge.pdf"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A sparse file: its size says it all, and reading it is what must not happen.
    ASSERT_TRUE(file.resize(SupportChatStore::maxAttachmentBytes + 1));
    file.close();
    // Refused before the import first waits, which reading the file would be.
    Task<> importing = chat.importFile(path, false);
    // The event loop has not turned since the call, so a refusal that came back from a worker
    // would leave the error text still empty here. One byte over the limit is enough.
    EXPECT_EQ(store.errorText(), localized("api.too_large"));
    EXPECT_FALSE(chat.isPreparingAttachment());
    await(std::move(importing));
    EXPECT_EQ(count("POST", attachmentsPath), 0);
}

TEST_F(SupportChat, PhotosAreShrunkAndVideosGoAsTheyAreWithTheCaptionAndTheReply)
{
    show();
    await(store.send(u"Привет"_s, std::nullopt));
    await(store.loadMessages(true));

    import(writeFile(u"holiday.png"_s, png(4000, 3000)), true);
    QJsonObject body = lastBody("POST", attachmentsPath);
    EXPECT_EQ(body.value(u"filename"_s).toString(), u"photo.jpg"_s);
    const QImage sent = QImage::fromData(QByteArray::fromBase64(body.value(u"data_base64"_s).toString().toLatin1()));
    // The longer side is brought down to 1600 and the shape is kept: 4000 by 3000 times 0.4 gives
    // 1600 by 1200. The picked name gives way to a general one.
    EXPECT_EQ(sent.size(), QSize(1600, 1200));

    chat.startReply(supportMessage()->id);
    chat.setDraft(u"  смотрите  "_s);
    const QByteArray video = QByteArray::fromHex("000000146674797071742020000000007174202000000008776964650000");
    import(writeFile(u"clip.mov"_s, video), true);
    body = lastBody("POST", attachmentsPath);
    EXPECT_EQ(body.value(u"filename"_s).toString(), u"video.mov"_s);
    EXPECT_EQ(body.value(u"mime"_s).toString(), u"video/quicktime"_s);
    // Whatever stands in the composer travels with the attachment: the draft becomes the caption,
    // trimmed, and the reply target goes along. Both are gone from the composer afterwards.
    EXPECT_EQ(body.value(u"content"_s).toString(), u"смотрите"_s);
    EXPECT_TRUE(body.contains(u"reply_to_message_id"_s));
    EXPECT_EQ(QByteArray::fromBase64(body.value(u"data_base64"_s).toString().toLatin1()), video);
    EXPECT_TRUE(chat.draft().isEmpty());
    EXPECT_FALSE(chat.hasReply());
}

TEST_F(SupportChat, ALargePhotoIsSentShrunkAndShownFromOneDownload)
{
    show();
    const QByteArray photo = encoded(6000, 4000, "JPEG");
    import(writeFile(u"IMG_0042.JPG"_s, photo), true);
    const QJsonObject body = lastBody("POST", attachmentsPath);
    const QByteArray sent = QByteArray::fromBase64(body.value(u"data_base64"_s).toString().toLatin1());
    EXPECT_LE(sent.size(), SupportChatModel::photoBudget);
    const QSize shrunk = QImage::fromData(sent, "JPEG").size();
    EXPECT_EQ(shrunk.width(), 1600);
    // 4000 times 1600 / 6000 is 1066.67; the tolerance of one pixel leaves the rounding to the
    // image code.
    EXPECT_NEAR(shrunk.height(), 1067, 1);

    // The same photo as another device sends it, whole: its tile shows it at a bounded size.
    await(store.sendAttachment(u"whole.jpg"_s, u"image/jpeg"_s, photo, std::nullopt, std::nullopt));
    const qint64 id = store.messages().last().attachments.first().id;
    // The braces belong to the route's name under which the service counts requests and are not
    // filled in with the id. Downloads of different attachments therefore share one count.
    const QString download = u"/user/support/attachments/{}"_s;
    const int before = count("GET", download);
    chat.loadImage(id);
    ASSERT_TRUE(settle([&] { return !attachments.isLoading(id); }));
    ASSERT_TRUE(attachments.cachedImage(id).has_value());
    // The limit for showing is higher than the one for sending: the longer side becomes 2048, and
    // 4000 times 2048 / 6000 is 1365.33, so 1365.
    EXPECT_EQ(attachments.cachedImage(id)->size(), QSize(2048, 1365));
    const int row = chat.rows()->rowOf(store.messages().last().id);
    const QVariantMap tile
        = chat.rows()->data(chat.rows()->index(row), SupportMessageRows::AttachmentsRole).toList().first().toMap();
    // The view learns of the picture through this row's data, so it has to change along with the
    // cache.
    EXPECT_TRUE(tile.value(u"imageReady"_s).toBool());

    // Shown again, and after a new start, it comes from memory and then from the private cache, never again from
    // the service.
    chat.loadImage(id);
    // A second object over the same folders has nothing in memory yet, so its picture can come
    // from the disk or the service. The count at the end rules out the service: three calls of
    // loadImage() made one download.
    SupportAttachments later(
        api, notifications, {QDir(files.path()).filePath(u"images"_s), QDir(files.path()).filePath(u"docs"_s)});
    later.loadImage(id);
    ASSERT_TRUE(settle([&] { return !later.isLoading(id); }));
    EXPECT_EQ(later.cachedImage(id).value_or(QImage()).size(), QSize(2048, 1365));
    EXPECT_EQ(count("GET", download), before + 1);
}

TEST_F(SupportChat, APictureOfTheLargestSizeIsReadDecodedAndShrunkByTheWorkers)
{
    show();
    // 2,900 pixels square in BMP is just within the limit.
    QImage picture(2900, 2900, QImage::Format_RGB888);
    // Colours that change from pixel to pixel compress badly, unlike the flat picture of
    // encoded(), which makes the check against the photo budget a real one.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x ^ y) % 256));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "BMP"));
    // At three bytes a pixel a row takes 8,700 bytes, and 2,900 rows make about 25.2 million. The
    // two checks keep the picture near the limit: should the limit change, they fail here and not
    // somewhere in the import.
    ASSERT_GT(bmp.size(), SupportChatStore::maxAttachmentBytes * 9 / 10);
    ASSERT_LE(bmp.size(), SupportChatStore::maxAttachmentBytes);
    const QString path = writeFile(u"scan.bmp"_s, bmp);

    const qsizetype shown = store.messages().size();
    // Taken before the import starts, so that its work queues up behind the held worker.
    HeldWorkers workers;
    Task<> importing = chat.importFile(path, true);
    // There is no condition to wait for, since nothing should happen: 20 turns of 100 ms give the
    // import two virtual seconds in which to go wrong.
    spin();
    // Neither read nor decoded yet: the window's thread waits for a worker without doing it.
    EXPECT_TRUE(chat.isPreparingAttachment());
    EXPECT_EQ(store.messages().size(), shown);
    EXPECT_EQ(count("POST", attachmentsPath), 0);

    // This has to come before the await: the import needs the worker, which would otherwise stay
    // held until the end of the test.
    workers.release();
    await(std::move(importing));
    const QJsonObject body = lastBody("POST", attachmentsPath);
    EXPECT_EQ(body.value(u"filename"_s).toString(), u"photo.jpg"_s);
    const QByteArray jpeg = QByteArray::fromBase64(body.value(u"data_base64"_s).toString().toLatin1());
    EXPECT_LE(jpeg.size(), SupportChatModel::photoBudget);
    EXPECT_EQ(QImage::fromData(jpeg, "JPEG").size(), QSize(1600, 1600));
}

TEST_F(SupportChat, PickersThatAreCancelledChangeNothing)
{
    show();
    chat.pickFile();
    chat.pickPhoto();
    QCoreApplication::processEvents();
    // Shows that both pickers did open, in this order, so the checks below speak of a cancelled
    // choice and not of calls that did nothing.
    EXPECT_EQ(dialogs.opened, (QList<FileDialogs::Kind> {FileDialogs::Kind::document, FileDialogs::Kind::photo}));
    EXPECT_EQ(count("POST", attachmentsPath), 0);
    EXPECT_FALSE(chat.isPreparingAttachment());
}

TEST_F(SupportChat, TheLogGoesWithTheCaptionButWithoutTheReply)
{
    show();
    await(store.send(u"Привет"_s, std::nullopt));
    await(store.loadMessages(true));
    chat.startReply(supportMessage()->id);
    chat.setDraft(u"журнал"_s);
    chat.attachLogs();
    // Both conditions are needed. The store is also idle before the send begins, and the service
    // counts the request before the store has its answer.
    ASSERT_TRUE(settle([this] { return count("POST", attachmentsPath) == 1 && !store.isSending(); }));
    const QJsonObject body = lastBody("POST", attachmentsPath);
    EXPECT_EQ(body.value(u"content"_s).toString(), u"журнал"_s);
    EXPECT_FALSE(body.contains(u"reply_to_message_id"_s));
    // The log is sent without the reply target, so the target stays in the composer for the
    // message it was meant for.
    EXPECT_TRUE(chat.hasReply());
}

TEST_F(SupportChat, RepliesOnlyToConfirmedMessagesAndForgetsOnesThatGo)
{
    show();
    // The stall keeps the send unconfirmed while a reply is tried. A negative id starts none.
    service.stall({"POST", messages}, 2s, 1);
    Task<bool> pending = store.send(u"Жду"_s, std::nullopt);
    chat.startReply(-1);
    EXPECT_FALSE(chat.hasReply());
    await(std::move(pending));
    // Attached after the refused attempt, so the count of one belongs to the accepted reply.
    QSignalSpy focus(&chat, &SupportChatModel::focusComposer);
    const qint64 confirmed = store.messages().first().id;
    chat.startReply(confirmed);
    EXPECT_TRUE(chat.hasReply());
    EXPECT_EQ(focus.count(), 1);
    EXPECT_EQ(chat.replyAuthor(), localized("support.reply.you"));

    // A conversation without that message drops the reply target.
    Q_EMIT notifications.userLoggedOut();
    EXPECT_FALSE(chat.hasReply());
}

TEST_F(SupportChat, AJumpLightsTheQuotedMessageForAMoment)
{
    show();
    await(store.send(u"Один"_s, std::nullopt));
    await(store.send(u"Два"_s, std::nullopt));
    await(store.loadMessages(true));
    const qint64 first = store.messages().at(0).id;
    const qint64 second = store.messages().at(1).id;
    // Reads the light from the row data, as a view would, and looks up the row by id on each call.
    auto lit = [this](qint64 id) {
        return chat.rows()
            ->data(chat.rows()->index(chat.rows()->rowOf(id)), SupportMessageRows::IsHighlightedRole)
            .toBool();
    };

    // jumpTo() returns the row to scroll to, or -1 for an id that is not in the conversation.
    EXPECT_EQ(chat.jumpTo(first), 0);
    EXPECT_TRUE(lit(first));
    clock.advance(1s);
    EXPECT_EQ(chat.jumpTo(second), 1);
    EXPECT_FALSE(lit(first));
    // Now two seconds after the first jump and one after the second. The first light's time is
    // over by now, and its end must not put out the second.
    clock.advance(1s);
    EXPECT_TRUE(lit(second));
    // At 1.5 s after its own jump the second light is out, while at 1 s it was still on: the light
    // lasts longer than one second and at most one and a half.
    clock.advance(500ms);
    EXPECT_FALSE(lit(second));
    EXPECT_EQ(chat.jumpTo(424242), -1);
}

TEST_F(SupportChat, OpensDocumentsFromAPrivateFolderAndShowsTextItself)
{
    show();
    import(writeFile(u"notes.txt"_s, "строка один\nстрока два"));
    import(writeFile(u"report.pdf"_s, "%PDF-1.4"));
    await(store.loadMessages(true));
    qint64 text = 0;
    qint64 pdf = 0;
    // Anything not called notes.txt is taken for the PDF, which holds as long as the conversation
    // has just these two attachments.
    for (const SupportMessage& message : store.messages())
        for (const SupportAttachment& attachment : message.attachments)
            (attachment.name == u"notes.txt"_s ? text : pdf) = attachment.id;

    // The name carries folder parts, as a sender could give it. Only the last part may be used,
    // which the title below shows.
    chat.openAttachment(text, u"../../notes.txt"_s);
    ASSERT_TRUE(settle([this] { return chat.previewKind() == u"text"_s; }));
    EXPECT_EQ(chat.previewText(), u"строка один\nстрока два"_s);
    EXPECT_EQ(chat.previewTitle(), u"notes.txt"_s);
    chat.closePreview();
    EXPECT_TRUE(chat.previewKind().isEmpty());

    chat.openAttachment(pdf, u"report.pdf"_s);
    ASSERT_TRUE(settle([this] { return !urls.previewed.isEmpty(); }));
    const QString path = urls.previewed.first();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(files.path()).filePath(u"docs"_s));
    // The mask picks four permission bits, and an empty result means that none is set: nobody may
    // execute the file, and other users may not read it.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ReadOther),
        QFile::Permissions());
}

TEST_F(SupportChat, ADocumentShowsItsSpinnerWhileItDownloadsAndOpensOnceAtATime)
{
    show();
    import(writeFile(u"report.pdf"_s, "%PDF-1.4"));
    await(store.loadMessages(true));
    const qint64 messageId = store.messages().last().id;
    const qint64 id = store.messages().last().attachments.first().id;
    auto spinning = [&] {
        const int row = chat.rows()->rowOf(messageId);
        return chat.rows()
            ->data(chat.rows()->index(row), SupportMessageRows::AttachmentsRole)
            .toList()
            .first()
            .toMap()
            .value(u"isLoading"_s)
            .toBool();
    };
    const QString download = u"/user/support/attachments/{}"_s;
    // Holds back one download for two virtual seconds, so that the loading state lasts long enough
    // to be looked at.
    service.stall({"GET", download}, 2s, 1);
    const int before = count("GET", download);

    chat.openAttachment(id, u"report.pdf"_s);
    chat.openAttachment(id, u"report.pdf"_s);
    // Steps of 10 ms use up little of the stall before the request is seen, so the download is
    // still under way for the spinner check and the third tap.
    ASSERT_TRUE(settle([&] { return count("GET", download) == before + 1; }, 10ms));
    EXPECT_TRUE(spinning());
    chat.openAttachment(id, u"report.pdf"_s);
    ASSERT_TRUE(settle([&] { return !urls.previewed.isEmpty(); }));
    EXPECT_FALSE(spinning());
    // Gives a second opening, had one been queued by the extra taps, the time to appear before the
    // counts are checked.
    spin();
    EXPECT_EQ(urls.previewed.size(), 1);
    EXPECT_EQ(count("GET", download), before + 1);

    // Once it is done the next tap downloads it again.
    chat.openAttachment(id, u"report.pdf"_s);
    ASSERT_TRUE(settle([&] { return urls.previewed.size() == 2; }));
}

TEST_F(SupportChat, LinksLeaveOnlyThroughThePlatformOpener)
{
    chat.openLink(u"https://tavik.test/help"_s);
    chat.openLink(u"file:///etc/passwd"_s);
    chat.openLink(u"javascript:alert(1)"_s);
    // The list holds the https link alone: the file and script addresses are dropped before they
    // reach the opener.
    EXPECT_EQ(urls.opened, QList<QUrl> {QUrl(u"https://tavik.test/help"_s)});
}

TEST_F(SupportChat, TheTabWaitsForTheConfigurationThenShowsTheChatOrTheNotice)
{
    EXPECT_EQ(tab.screen(), SupportTabModel::Loading);
    tab.appeared();
    ASSERT_TRUE(settle([this] { return tab.screen() != SupportTabModel::Loading; }));
    EXPECT_EQ(tab.screen(), SupportTabModel::Chat);

    // The configuration has loaded once by now, yet a new appearance asks again, and a failure
    // then replaces the chat with the notice. From there the bot link is the way to support.
    service.fail({"GET", u"/app-config"_s}, 500);
    tab.appeared();
    ASSERT_TRUE(settle([this] { return tab.screen() == SupportTabModel::Unavailable; }));
    tab.openSupportBot();
    EXPECT_EQ(urls.opened, QList<QUrl> {QUrl(u"https://t.me/tavik_support_bot"_s)});
}

} // namespace
