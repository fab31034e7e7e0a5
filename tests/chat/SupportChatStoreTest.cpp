// The support chat's store against the stand-in service: sends with their optimistic copies and failures, loads
// and the poll, the read mark and the badge, and sign-out.
#include "ChatFixture.h"
#include "base/Localization.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Loads (GET) and text sends (POST) share this path, so the tests give the verb together with it
// whenever they count requests or plan a fault.
const QString messages = u"/user/support/messages"_s;
const QString attachmentsPath = u"/user/support/attachments"_s;

class SupportStore : public testing::Test, protected ChatSurroundings {
protected:
    // With no delay set the agent does not answer, so message lists stay predictable. The greeting
    // still comes, and the reply test depends on it. Tests that need an answer set a delay of
    // their own and move the clock past it.
    void SetUp() override { service.support().setAgentDelay(std::nullopt); }
};

TEST_F(SupportStore, SendsTextAsALocalCopyThatTheServiceReplacesInPlace)
{
    // The send runs up to its first wait as soon as it is called, before the task is awaited. The
    // checks below depend on that: they see the local copy with no turn of the event loop in
    // between.
    Task<bool> sending = store.send(u"  Не подключается  \n"_s, std::nullopt);
    // At once, before the service answers: the trimmed text under the first local id, pending.
    ASSERT_EQ(ids(), (QList<qint64> {-1}));
    EXPECT_TRUE(store.isPending(-1));
    EXPECT_EQ(store.messages().first().text, u"Не подключается"_s);
    EXPECT_TRUE(store.isSending());
    EXPECT_TRUE(await(std::move(sending)));

    EXPECT_FALSE(store.isSending());
    EXPECT_FALSE(store.isPending(-1));
    // The whole body is compared, not just its text, so an extra field such as an empty reply id
    // would fail here too.
    EXPECT_EQ(lastBody("POST", messages), (QJsonObject {{u"content"_s, u"Не подключается"_s}}));
    ASSERT_FALSE(store.messages().isEmpty());
    // The sign of the id tells the two kinds apart: local copies count down from -1, and messages
    // the service has stored have positive ids.
    EXPECT_GT(store.messages().first().id, 0);

    // Blank text sends nothing; the next local id is the next one down.
    EXPECT_FALSE(await(store.send(u" \n\t"_s, std::nullopt)));
    EXPECT_EQ(count("POST", messages), 1);
    // The refused blank text used up no id, and -1 is not given out again after its copy was
    // replaced, so this send gets -2 and not -1 or -3.
    Task<bool> second = store.send(u"Ещё"_s, std::nullopt);
    EXPECT_EQ(store.messages().last().id, -2);
    await(std::move(second));
}

TEST_F(SupportStore, AReplyQuotesItsMessageUnlessThatIsStillPending)
{
    await(store.send(u"Привет"_s, std::nullopt));
    await(store.loadMessages(false));
    const SupportMessage* greeting = nullptr;
    for (const SupportMessage& message : store.messages())
        if (!message.isFromUser())
            greeting = &message;
    ASSERT_NE(greeting, nullptr);
    // Copied by value because the sends below change the store's list, after which a pointer into
    // it may no longer be good.
    const SupportMessage target = *greeting;

    await(store.send(u"Спасибо"_s, target));
    EXPECT_EQ(lastBody("POST", messages).value(u"reply_to_message_id"_s).toInteger(), target.id);
    const SupportMessage* reply = find(u"Спасибо"_s);
    ASSERT_NE(reply, nullptr);
    ASSERT_TRUE(reply->replyTo.has_value());
    EXPECT_EQ(reply->replyTo->id, target.id);

    // A reply to a message that is itself still local goes as a plain message.
    SupportMessage local = target;
    // Everything but the id stays that of a real message, so the missing reply field can only come
    // from the negative id.
    local.id = -7;
    await(store.send(u"Без цитаты"_s, local));
    EXPECT_FALSE(lastBody("POST", messages).contains(u"reply_to_message_id"_s));
}

TEST_F(SupportStore, AFailedTextSendTakesItsCopyBackAndSaysSo)
{
    // Given without a count, the fault stays for further requests until it is cleared. With a
    // final 1, as in the file test below, it covers one request.
    service.fail({"POST", messages}, 500);
    EXPECT_FALSE(await(store.send(u"Пропадёт"_s, std::nullopt)));
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_FALSE(store.isSending());
    EXPECT_EQ(store.errorText(), localized("support.error.send"));

    // The next success clears the error.
    service.clearFaults();
    EXPECT_TRUE(await(store.send(u"Дошло"_s, std::nullopt)));
    EXPECT_FALSE(store.hasError());
}

TEST_F(SupportStore, SendsFilesWithTheirKindAndRefusesEmptyAndOversizedOnes)
{
    struct Case {
        QString mime;
        QString kind;
    };
    // The kind comes from the start of the MIME type, compared with regard to case: image/png
    // gives image, while Image/PNG falls through to file just as application/pdf does. The type
    // itself goes to the service as it was given.
    for (const auto& [mime, kind] : {Case {u"image/png"_s, u"image"_s}, Case {u"application/pdf"_s, u"file"_s},
             Case {u"Image/PNG"_s, u"file"_s}, Case {u"video/mp4"_s, u"video"_s}}) {
        Task<bool> sending = store.sendAttachment(u"f.bin"_s, mime, "bytes", u"подпись"_s, std::nullopt);
        // Taken by value before the await, since the finished send puts the service's message in
        // this one's place.
        const SupportMessage local = store.messages().last();
        EXPECT_LT(local.id, 0);
        ASSERT_EQ(local.attachments.size(), 1);
        EXPECT_EQ(local.attachments.first().kind, kind) << mime.toStdString();
        // The local attachment borrows the negative id of its message, as the service has not
        // named it yet.
        EXPECT_EQ(local.attachments.first().id, local.id);
        EXPECT_TRUE(await(std::move(sending)));
        const QJsonObject body = lastBody("POST", attachmentsPath);
        EXPECT_EQ(body.value(u"mime"_s).toString(), mime);
        EXPECT_EQ(QByteArray::fromBase64(body.value(u"data_base64"_s).toString().toLatin1()), "bytes");
        EXPECT_EQ(body.value(u"content"_s).toString(), u"подпись"_s);
    }
    // The count before the refusals. If it is unchanged afterwards, both files were turned away by
    // the store itself without a request.
    const int sent = count("POST", attachmentsPath);

    EXPECT_FALSE(await(store.sendAttachment(u"empty.txt"_s, u"text/plain"_s, {}, std::nullopt, std::nullopt)));
    EXPECT_EQ(store.errorText(), localized("support.error.read_file"));
    // One byte over the limit is the smallest size refused. The limit itself is allowed, as the
    // next test shows by sending a file of exactly that size.
    const QByteArray over(SupportChatStore::maxAttachmentBytes + 1, 'x');
    EXPECT_FALSE(await(store.sendAttachment(u"big.bin"_s, u"text/plain"_s, over, std::nullopt, std::nullopt)));
    EXPECT_EQ(store.errorText(), localized("api.too_large"));
    EXPECT_EQ(count("POST", attachmentsPath), sent);
    EXPECT_FALSE(store.isSending());
}

TEST_F(SupportStore, AFileOfTheLargestSizeIsEncodedByTheWorkersWhileTheWindowGoesOn)
{
    QByteArray file(SupportChatStore::maxAttachmentBytes, Qt::Uninitialized);
    // The bytes run 0, 131, 11, 142 and so on. As 251 is prime, each value from 0 to 250 comes
    // once in every 251 bytes, so a lost, repeated or shifted piece shows up in the comparison at
    // the end.
    for (qsizetype i = 0; i < file.size(); ++i)
        file[i] = char((i * 131) % 251);
    // Must stand before the send, so that the encoding is held from its start until release().
    HeldWorkers workers;
    Task<bool> sending
        = store.sendAttachment(u"capture.pcap"_s, u"application/vnd.tcpdump.pcap"_s, file, u"Дамп"_s, std::nullopt);
    spin();
    // The window's thread has shown the local copy and gone on; the Base64 and the body wait for a worker.
    EXPECT_TRUE(store.isPending(-1));
    EXPECT_TRUE(store.isSending());
    EXPECT_EQ(count("POST", attachmentsPath), 0);

    workers.release();
    EXPECT_TRUE(await(std::move(sending)));
    const QJsonObject body = lastBody("POST", attachmentsPath);
    EXPECT_EQ(body.value(u"filename"_s).toString(), u"capture.pcap"_s);
    EXPECT_EQ(body.value(u"mime"_s).toString(), u"application/vnd.tcpdump.pcap"_s);
    EXPECT_EQ(body.value(u"content"_s).toString(), u"Дамп"_s);
    EXPECT_FALSE(body.contains(u"reply_to_message_id"_s));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files in full on a mismatch.
    EXPECT_TRUE(QByteArray::fromBase64(body.value(u"data_base64"_s).toString().toLatin1()) == file);
}

TEST_F(SupportStore, AFailedFileSendShowsTheServiceWordsOrItsOwn)
{
    // A file the service will not take is refused in its own words.
    service.fail({"POST", attachmentsPath}, 422, R"({"message":"Такие файлы не принимаем"})", 1);
    // The refusal comes from the planned 422 and not from the file's name or type. Its message
    // field becomes the error text word for word.
    EXPECT_FALSE(await(store.sendAttachment(u"a.exe"_s, u"text/plain"_s, "MZ", std::nullopt, std::nullopt)));
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_EQ(store.errorText(), u"Такие файлы не принимаем"_s);

    // This fault brings no words of its own, so the store falls back on its general text for a
    // failed file.
    service.fail({"POST", attachmentsPath}, 500);
    EXPECT_FALSE(await(store.sendAttachment(u"a.txt"_s, u"text/plain"_s, "abc", std::nullopt, std::nullopt)));
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_EQ(store.errorText(), localized("support.error.send_file"));
}

TEST_F(SupportStore, SendsTheLogAsATextFileAndSaysWhetherItWent)
{
    log.log(LogCategory::connect, u"Подключено к Амстердаму"_s);
    // The log goes out by the same path as any other attachment, so the body is checked in the
    // same way: the header comes first, with the entries after it.
    EXPECT_TRUE(await(store.sendLogs(u"Журнал"_s)));
    const QJsonObject body = lastBody("POST", attachmentsPath);
    EXPECT_TRUE(body.value(u"filename"_s).toString().startsWith(u"tavik-log-"_s));
    EXPECT_EQ(body.value(u"mime"_s).toString(), u"text/plain"_s);
    const QString text = QString::fromUtf8(QByteArray::fromBase64(body.value(u"data_base64"_s).toString().toLatin1()));
    EXPECT_TRUE(text.startsWith(log.diagnosticHeader()));
    EXPECT_TRUE(text.contains(u"Подключено к Амстердаму"_s));

    service.fail({"POST", attachmentsPath}, 503);
    EXPECT_FALSE(await(store.sendLogs(std::nullopt)));
}

TEST_F(SupportStore, APollThatBringsASentMessageFirstLeavesOneCopy)
{
    // The service takes the message at once and answers two seconds later; a poll in between sees it.
    service.stall({"POST", messages}, 2s, 1);
    Task<bool> running = store.send(u"Гонка"_s, std::nullopt);
    ASSERT_TRUE(store.isPending(-1));
    await(store.loadMessages(true));
    // The service's copy and the local one, for as long as the send is under way.
    EXPECT_EQ(store.messages().last().id, -1);

    EXPECT_TRUE(await(std::move(running)));
    // Counted by text, because the two copies have different ids. Merely swapping the local copy
    // for the answer would leave the message in the list twice.
    int copies = 0;
    for (const SupportMessage& message : store.messages())
        copies += message.text == u"Гонка"_s ? 1 : 0;
    EXPECT_EQ(copies, 1);
    EXPECT_FALSE(store.isPending(-1));
}

TEST_F(SupportStore, AReplyThatRepeatsIdsLeavesOneCopyOfEachTheLast)
{
    // Replies as a faulty service might send them, each with the ids it names and the texts under them.
    QByteArray reply;
    // A copy of the handler, taken before it is replaced. The new handler passes on to it whatever
    // is not a load, such as the send at the end of this test.
    const FakeHttpClient::Handler toService = http.handler;
    http.handler = [&](const HttpRequest& request) {
        if (request.method == "GET" && request.url.path().endsWith(messages))
            return HttpBehaviour::answer(200, reply);
        return toService(request);
    };
    auto answering = [&](const QList<std::pair<qint64, QString>>& list) {
        QJsonArray items;
        for (const auto& [id, text] : list)
            items.append(QJsonObject {{u"id"_s, id}, {u"text"_s, text}, {u"author"_s, u"support"_s},
                {u"created_at"_s, u"2026-01-05T10:00:00Z"_s}});
        reply = QJsonDocument(QJsonObject {{u"success"_s, true}, {u"messages"_s, items}, {u"unread"_s, 0}}).toJson();
    };
    auto texts = [this] {
        QStringList list;
        for (const SupportMessage& message : store.messages())
            list.append(QString::number(message.id) + u':' + message.text);
        return list;
    };

    answering({{1, u"a"_s}});
    await(store.loadMessages(true));
    answering({{1, u"a"_s}, {1, u"a"_s}});
    await(store.loadMessages(true));
    EXPECT_EQ(texts(), QStringList {u"1:a"_s});
    // The last entry for an id decides both its text and its place: 1, 2, 1 becomes 2, 1 with the
    // edited text. The list is therefore not sorted by id.
    answering({{1, u"a"_s}, {2, u"b"_s}, {1, u"a, edited"_s}});
    await(store.loadMessages(true));
    EXPECT_EQ(texts(), (QStringList {u"2:b"_s, u"1:a, edited"_s}));
    // The chat's rows follow.
    EXPECT_EQ(chat.rows()->count(), 2);

    // A reply that names the id of a message still on its way leaves that message alone.
    service.stall({"POST", messages}, 2s, 1);
    Task<bool> sending = store.send(u"в пути"_s, std::nullopt);
    // The entry under -1 is dropped and the pending message keeps its own text, after the loaded
    // ones. Message 1 is missing from this reply and so leaves the list.
    answering({{-1, u"чужое"_s}, {2, u"b"_s}});
    await(store.loadMessages(true));
    EXPECT_EQ(texts(), (QStringList {u"2:b"_s, u"-1:в пути"_s}));
    await(std::move(sending));
}

TEST_F(SupportStore, LoadsShowTheirFailuresOnlyWhenNotSilent)
{
    service.fail({"GET", messages}, 500);
    await(store.loadMessages(true));
    EXPECT_FALSE(store.hasError());
    await(store.loadMessages(false));
    EXPECT_EQ(store.errorText(), localized("support.error.load"));
    EXPECT_FALSE(store.isLoading());
    service.clearFaults();
    // A silent load hides its own failure, but its success still clears an error that an earlier
    // load left on show.
    await(store.loadMessages(true));
    EXPECT_FALSE(store.hasError());
}

TEST_F(SupportStore, TheBadgeFollowsTheUnreadRepliesUntilTheyAreRead)
{
    service.support().setAgentDelay(3s);
    await(store.send(u"Помогите"_s, std::nullopt));
    // Four seconds take the clock past the agent's delay of three, so the next load finds the
    // answer.
    clock.advance(4s);
    await(store.loadMessages(true));
    // The greeting and the agent's answer, which quotes the message.
    EXPECT_EQ(store.unread(), 2);
    EXPECT_EQ(userNotifications.badgeCount, 2);
    const SupportMessage& answer = store.messages().last();
    ASSERT_TRUE(answer.replyTo.has_value());
    EXPECT_EQ(answer.replyTo->textPreview, u"Помогите"_s);

    await(store.markRead());
    EXPECT_EQ(store.unread(), 0);
    EXPECT_EQ(userNotifications.badgeCount, 0);
    EXPECT_EQ(userNotifications.removedTypes, QStringList {u"support_reply"_s});
    EXPECT_EQ(lastBody("POST", u"/user/support/read"_s).value(u"message_id"_s).toInteger(), answer.id);
    // Loading again shows that the service has kept the read mark, and that the zero above was not
    // just the store's own count.
    await(store.loadMessages(true));
    EXPECT_EQ(store.unread(), 0);
}

TEST_F(SupportStore, MarkingReadWithNothingFromSupportDoesNothing)
{
    await(store.markRead());
    EXPECT_EQ(count("POST", u"/user/support/read"_s), 0);
}

TEST_F(SupportStore, PollsEveryFiveSecondsUntilStopped)
{
    store.startPolling();
    store.startPolling();
    // The first poll comes a full interval after the start: at 4.9 seconds there has been no
    // request yet.
    clock.advance(4900ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(count("GET", messages), 0);
    ASSERT_TRUE(settle([this] { return count("GET", messages) == 2; }, 500ms));
    store.stopPolling();
    EXPECT_FALSE(store.isPolling());
    // Sixty turns of half a second make 30 seconds, room for six more polls if the timer were
    // still running.
    for (int turn = 0; turn < 60; ++turn) {
        clock.advance(500ms);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(count("GET", messages), 2);
}

TEST_F(SupportStore, WithoutASignInTheConversationIsEmptyAndTheBadgeCleared)
{
    service.support().setAgentDelay(1s);
    await(store.send(u"Привет"_s, std::nullopt));
    clock.advance(2s);
    await(store.loadMessages(true));
    ASSERT_GT(store.unread(), 0);
    keychain.remove(KeychainManager::kAuthToken);
    // This load is not silent, so a failure would be shown. The missing token counts as an empty
    // conversation and not as an error.
    await(store.loadMessages(false));
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_EQ(userNotifications.badgeCount, 0);
    EXPECT_FALSE(store.hasError());
}

TEST_F(SupportStore, SignOutForgetsTheConversationAndWhatWasUnderWay)
{
    await(store.send(u"Личное"_s, std::nullopt));
    store.startPolling();
    service.stall({"POST", messages}, 2s, 1);
    Task<bool> late = store.send(u"В пути"_s, std::nullopt);
    service.stall({"POST", attachmentsPath}, 2s, 1);
    Task<bool> lateLog = store.sendLogs(std::nullopt);

    // The checks follow with no turn of the event loop, so the store must have cleared everything
    // by the time the signal returns, even with two sends still waiting for their answers.
    Q_EMIT notifications.userLoggedOut();
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_FALSE(store.isPolling());
    EXPECT_FALSE(store.isSending());
    // The sends that were under way end into nothing, and none says it went.
    EXPECT_FALSE(await(std::move(late)));
    EXPECT_FALSE(await(std::move(lateLog)));
    // Checked again after both answers are in: a late one must not put its message back into the
    // emptied conversation.
    EXPECT_TRUE(store.messages().isEmpty());
}

} // namespace
