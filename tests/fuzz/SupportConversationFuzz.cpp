// The support conversation over a sequence of the service's replies, as the chat's poll, its sends and its reads
// bring them: whatever the replies hold (repeated ids, reorderings, removals, an empty list, anything), the store
// keeps one copy of each message and the chat's rows turn into the store's list by the changes they report.
#include "FuzzInput.h"
#include "ModelMirror.h"
#include "api/APIClient.h"
#include "api/ClientSurroundings.h"
#include "screens/support/SupportAttachments.h"
#include "screens/support/SupportChatModel.h"
#include "screens/support/SupportChatStore.h"
#include "screens/support/SupportMessageRows.h"
#include "support/FakeDesktop.h"
#include "support/FakeFileDialogs.h"
#include "support/FakeHttp.h"
#include "support/RunTask.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

struct Chat : test::ClientSurroundings {
    Chat() { keychain.save(u"token"_s, KeychainManager::kAuthToken); }

    test::FakeHttpClient http {clock};
    APIFallbackState fallback {clock};
    APIFallbackTransport transport {
        http, fallback, clock, {QUrl(u"https://api.tavik.test"_s), QUrl(u"https://api2.tavik.test"_s)}};
    APIClient api {transport, http, keychain, identity, device, preferences, notifications, log, clock,
        {u"https://api.tavik.test/api/v2"_s, u"https://ipinfo.tavik.test"_s}};
    test::FakeUserNotifications userNotifications;
    test::FakeUrlOpener urls;
    test::FakeFileDialogs dialogs;
    QTemporaryDir files;
    SupportChatStore store {{api, log, userNotifications, notifications, clock}};
    SupportAttachments attachments {
        api, notifications, {QDir(files.path()).filePath(u"images"_s), QDir(files.path()).filePath(u"docs"_s)}};
    SupportChatModel chat {{store, attachments, dialogs, urls, notifications, clock}};

    template <typename T> void await(Task<T> task)
    {
        try {
            test::run(std::move(task), [this] { clock.advance(std::chrono::milliseconds(100)); });
        } catch (const APIError&) {
        } catch (const Error&) {
        }
        QCoreApplication::processEvents();
    }
};

// The store holds each message once, and the rows are the store's list in its order.
void check(Chat& chat, const fuzz::ModelMirror& mirror)
{
    QSet<qint64> seen;
    for (const SupportMessage& message : chat.store.messages()) {
        if (seen.contains(message.id))
            fuzz::fail("the store holds a message twice");
        seen.insert(message.id);
    }
    const SupportMessageRows& rows = *chat.chat.rows();
    if (rows.count() != chat.store.messages().size())
        fuzz::fail("the rows are not as many as the store's messages");
    for (int row = 0; row < rows.count(); ++row)
        if (rows.at(row).message.id != chat.store.messages().at(row).id)
            fuzz::fail("a row is not the store's message in its place");
    mirror.check();
}

void converse(fuzz::Input input)
{
    Chat chat;
    fuzz::ModelMirror mirror(*chat.chat.rows(), {SupportMessageRows::MessageIdRole, SupportMessageRows::PlainTextRole});
    chat.chat.appeared();
    for (const QByteArray& reply : input.sequence(12)) {
        fuzz::Input step(reply);
        const int action = step.choice(3);
        const QByteArray body = step.rest();
        // Every request gets this reply; the store's own requests decide what each one makes of it.
        chat.http.handler = [body](const HttpRequest&) { return test::HttpBehaviour::answer(200, body); };
        switch (action) {
        case 0:
            chat.await(chat.store.loadMessages(false));
            break;
        case 1:
            chat.await(chat.store.send(u"Hello"_s,
                chat.store.messages().isEmpty() ? std::nullopt : std::optional(chat.store.messages().constLast())));
            break;
        default:
            chat.await(chat.store.markRead());
            break;
        }
        check(chat, mirror);
    }
    chat.chat.disappeared();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    converse(fuzz::Input(data, size));
    fuzz::settle();
    return 0;
}
