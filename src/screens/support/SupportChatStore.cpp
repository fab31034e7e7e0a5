#include "screens/support/SupportChatStore.h"

#include "base/Console.h"
#include "base/Localization.h"
#include "base/Text.h"
#include "screens/support/OffThread.h"
#include "screens/support/SupportMessageRows.h"

#include <QJsonDocument>

#include <algorithm>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {
const QString supportReplyType = u"support_reply"_s;

// The JSON body of a file send. The file goes in as Base64, which needs no escaping, so that its 35 MB are copied
// once into the body rather than through a JSON value; the caption only when there is one, the reply's id only for
// a message the service knows.
QByteArray attachmentBody(const QString& fileName, const QString& mime, const QByteArray& data,
    const std::optional<QString>& caption, std::optional<qint64> replyId)
{
    expectWorkerThread();
    QJsonObject fields {{u"filename"_s, fileName}, {u"mime"_s, mime}};
    if (caption && !caption->isEmpty())
        fields.insert(u"content"_s, *caption);
    if (replyId && *replyId > 0)
        fields.insert(u"reply_to_message_id"_s, *replyId);
    // "{" and the small fields, which are never empty: "filename" and "mime" are always there.
    const QByteArray rest = QJsonDocument(fields).toJson(QJsonDocument::Compact);
    const QByteArray encoded = data.toBase64();
    QByteArray body;
    body.reserve(encoded.size() + rest.size() + 20);
    body.append("{\"data_base64\":\"").append(encoded).append("\",").append(QByteArrayView(rest).sliced(1));
    return body;
}
} // namespace

SupportChatStore::SupportChatStore(Services services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
    connect(&m_services.notifications, &Notifications::userLoggedOut, this, &SupportChatStore::forget);
}

void SupportChatStore::setErrorText(std::optional<QString> text)
{
    if (m_errorText == text)
        return;
    m_errorText = std::move(text);
    Q_EMIT errorTextChanged();
}

void SupportChatStore::setUnread(qint64 unread)
{
    const bool changed = m_unread != unread;
    m_unread = unread;
    // The badge follows every assignment, also one that changes nothing, so that it heals if the desktop lost it.
    m_services.userNotifications.setBadgeCount(std::max<qint64>(0, unread));
    if (changed)
        Q_EMIT unreadChanged();
}

void SupportChatStore::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void SupportChatStore::setSending(bool sending)
{
    if (m_isSending == sending)
        return;
    m_isSending = sending;
    Q_EMIT isSendingChanged();
}

void SupportChatStore::forget()
{
    ++m_account;
    stopPolling();
    m_watch.cancelAll();
    m_watching = false;
    m_notices.cancelAll();
    m_newestReply.reset();
    m_chatInView = false;
    m_messages.clear();
    m_pendingIds.clear();
    Q_EMIT messagesChanged();
    setUnread(0);
    setLoading(false);
    setSending(false);
    setErrorText(std::nullopt);
}

Task<> SupportChatStore::loadMessages(bool silent, std::stop_token stop)
{
    const quint64 account = m_account;
    if (!silent && m_messages.isEmpty())
        setLoading(true);
    std::optional<APIError> failure;
    std::optional<SupportMessagesResponse> reply;
    try {
        reply = co_await m_services.api.request<SupportMessagesResponse>(
            APIClient::get(u"/user/support/messages"_s), stop);
    } catch (const APIError& error) {
        failure = error;
    }
    if (account != m_account)
        co_return;
    if (reply) {
        applyFetched(std::move(reply->messages), reply->unread);
        setErrorText(std::nullopt);
        noticeReplies(silent);
        startWatching();
    } else if (failure->kind() == APIError::Kind::noToken) {
        m_messages.clear();
        m_pendingIds.clear();
        Q_EMIT messagesChanged();
        setUnread(0);
        // Signed out: nothing to look for until an account loads again.
        m_watch.cancelAll();
        m_watching = false;
        m_newestReply.reset();
    } else if (!silent) {
        setErrorText(localized("support.error.load"));
    }
    setLoading(false);
}

void SupportChatStore::applyFetched(QList<SupportMessage> fetched, qint64 unread)
{
    QList<SupportMessage> next = std::move(fetched);
    for (const SupportMessage& message : std::as_const(m_messages))
        if (m_pendingIds.contains(message.id))
            next.append(message);
    next = lastCopyOfEachId(std::move(next), &SupportMessage::id);
    if (next != m_messages) {
        m_messages = std::move(next);
        Q_EMIT messagesChanged();
    }
    setUnread(unread);
}

void SupportChatStore::startPolling()
{
    stopPolling();
    m_polling = true;
    m_poll.spawn(u"support chat poll"_s, [this](std::stop_token stop) { return pollLoop(stop); });
}

void SupportChatStore::stopPolling()
{
    m_poll.cancelAll();
    m_polling = false;
}

Task<> SupportChatStore::pollLoop(std::stop_token stop)
{
    while (co_await m_services.clock.sleepUnlessStopped(pollPeriod, stop)) {
        // A load under way when the poll stops still finishes and merges its reply.
        co_await loadMessages(true);
    }
}

void SupportChatStore::setChatInView(bool inView)
{
    m_chatInView = inView;
}

void SupportChatStore::startWatching()
{
    if (m_watching)
        return;
    m_watching = true;
    m_watch.spawn(u"support replies"_s, [this](std::stop_token stop) { return watchLoop(stop); });
}

Task<> SupportChatStore::watchLoop(std::stop_token stop)
{
    while (co_await m_services.clock.sleepUnlessStopped(watchPeriod, stop)) {
        // While the chat is shown its own poll looks every five seconds.
        if (!m_polling)
            co_await loadMessages(true, stop);
    }
}

void SupportChatStore::noticeReplies(bool silent)
{
    const SupportMessage* newest = nullptr;
    for (const SupportMessage& message : std::as_const(m_messages))
        if (!message.isFromUser() && message.id > 0 && (!newest || message.id > newest->id))
            newest = &message;
    const std::optional<qint64> before = m_newestReply;
    if (newest)
        m_newestReply = std::max(newest->id, before.value_or(0));
    else if (!before)
        m_newestReply = 0;
    // The account's first load only learns where the conversation stands.
    if (!before || !newest || newest->id <= *before)
        return;
    Q_EMIT replyArrived();
    // The chat's start-up load is not silent: the reply is about to be on screen. A reply that the service already
    // counts as read, on another device, needs no word.
    if (silent && !m_chatInView && m_unread > 0)
        m_notices.spawn(
            u"support reply notice"_s, [this, reply = *newest](std::stop_token) { return notifyReply(reply); });
}

Task<> SupportChatStore::notifyReply(SupportMessage reply)
{
    const QString preview = localizedReplyPreview(SupportReplyRef::of(reply).textPreview);
    UserNotifications::Content content {
        .title = localized("support.notification.title"),
        .body = preview,
        .payload = {{u"type"_s, supportReplyType}},
    };
    try {
        co_await m_services.userNotifications.show(replyNotificationId, std::move(content));
    } catch (const Error& error) {
        // The badge still says it.
        consoleLine(u"⚠️ Support reply not shown: "_s + error.description());
    }
}

std::optional<SupportReplyRef> SupportChatStore::replyReference(const std::optional<SupportMessage>& message)
{
    // A reply to a message that is itself still waiting for the service goes as a plain message.
    if (!message || message->id < 1)
        return std::nullopt;
    return SupportReplyRef::of(*message);
}

qint64 SupportChatStore::appendPending(
    QString text, QList<SupportAttachment> attachments, std::optional<SupportReplyRef> replyTo)
{
    const qint64 id = m_nextLocalId--;
    m_messages.append({
        .id = id,
        .text = std::move(text),
        .author = u"user"_s,
        .createdAt = m_services.clock.now(),
        .agentName = std::nullopt,
        .attachments = std::move(attachments),
        .replyTo = std::move(replyTo),
    });
    m_pendingIds.insert(id);
    Q_EMIT messagesChanged();
    return id;
}

void SupportChatStore::confirmPending(qint64 localId, SupportMessage confirmed)
{
    m_pendingIds.remove(localId);
    const auto local = std::ranges::find(m_messages, localId, &SupportMessage::id);
    const bool known
        = std::ranges::any_of(m_messages, [&](const SupportMessage& message) { return message.id == confirmed.id; });
    if (known) {
        // A poll brought the service's copy first: the local one goes, so the message is there once.
        if (local != m_messages.end())
            m_messages.erase(local);
    } else if (local != m_messages.end()) {
        *local = std::move(confirmed);
    } else {
        m_messages.append(std::move(confirmed));
    }
    Q_EMIT messagesChanged();
}

void SupportChatStore::dropPending(qint64 localId)
{
    m_pendingIds.remove(localId);
    m_messages.removeIf([localId](const SupportMessage& message) { return message.id == localId; });
    Q_EMIT messagesChanged();
}

// The pending message becomes the service's copy when the send went through; otherwise it goes, and the failure is
// said.
bool SupportChatStore::finishSending(
    qint64 localId, std::optional<SupportMessageResponse> reply, const QString& failure)
{
    if (reply) {
        confirmPending(localId, std::move(reply->message));
        setErrorText(std::nullopt);
    } else {
        dropPending(localId);
        setErrorText(failure);
    }
    setSending(false);
    return reply.has_value();
}

Task<bool> SupportChatStore::send(QString text, std::optional<SupportMessage> replyTo, std::stop_token stop)
{
    const QString trimmed = text::trimmed(text);
    if (trimmed.isEmpty())
        co_return false;
    const quint64 account = m_account;
    const std::optional<SupportReplyRef> reference = replyReference(replyTo);
    const qint64 localId = appendPending(trimmed, {}, reference);
    setSending(true);
    const std::optional<qint64> replyId = reference ? std::optional(reference->id) : std::nullopt;
    std::optional<SupportMessageResponse> reply;
    try {
        reply = co_await m_services.api.request<SupportMessageResponse>(
            APIClient::post(u"/user/support/messages"_s, supportMessageBody(trimmed, replyId)), stop);
    } catch (const APIError& error) {
        consoleLine(u"⚠️ Support message not sent: "_s + QString::fromUtf8(error.what()));
    }
    if (account != m_account)
        co_return false;
    co_return finishSending(localId, std::move(reply), localized("support.error.send"));
}

QString SupportChatStore::kindOf(const QString& mime)
{
    if (mime.startsWith(u"image/"_s))
        return u"image"_s;
    if (mime.startsWith(u"video/"_s))
        return u"video"_s;
    if (mime.startsWith(u"audio/"_s))
        return u"audio"_s;
    return u"file"_s;
}

Task<bool> SupportChatStore::sendAttachment(QString fileName, QString mime, QByteArray data,
    std::optional<QString> caption, std::optional<SupportMessage> replyTo, std::stop_token stop)
{
    if (data.isEmpty()) {
        setErrorText(localized("support.error.read_file"));
        co_return false;
    }
    if (data.size() > maxAttachmentBytes) {
        setErrorText(localized("api.too_large"));
        co_return false;
    }
    const quint64 account = m_account;
    const std::optional<SupportReplyRef> reference = replyReference(replyTo);
    const SupportAttachment attachment {
        .id = m_nextLocalId, .kind = kindOf(mime), .mime = mime, .name = fileName, .url = QString()};
    const qint64 localId = appendPending(caption.value_or(QString()), {attachment}, reference);
    setSending(true);

    // The Base64 of 25 MiB and the body around it are written on another thread; the window goes on drawing.
    const std::optional<qint64> replyId = reference ? std::optional(reference->id) : std::nullopt;
    QByteArray body = co_await offThread<QByteArray>([fileName, mime, data = std::move(data), caption, replyId] {
        return attachmentBody(fileName, mime, data, caption, replyId);
    });

    std::optional<SupportMessageResponse> reply;
    std::optional<APIError> failure;
    try {
        reply = co_await m_services.api.request<SupportMessageResponse>(
            APIClient::postWritten(u"/user/support/attachments"_s, std::move(body)), stop);
    } catch (const APIError& error) {
        failure = error;
    }
    if (account != m_account)
        co_return false;
    co_return finishSending(localId, std::move(reply),
        failure && failure->kind() == APIError::Kind::validationError ? failure->errorDescription()
                                                                      : localized("support.error.send_file"));
}

Task<bool> SupportChatStore::sendLogs(std::optional<QString> caption, std::stop_token stop)
{
    LogStore& log = m_services.log;
    const QString name = LogStore::logExportFileName(m_services.clock.now(), QTimeZone::systemTimeZone());
    QByteArray content = log.exportContent(LogStore::uploadBudget);
    co_return co_await sendAttachment(
        name, u"text/plain"_s, std::move(content), std::move(caption), std::nullopt, stop);
}

Task<> SupportChatStore::markRead(std::stop_token stop)
{
    qint64 newest = 0;
    for (const SupportMessage& message : std::as_const(m_messages))
        if (!message.isFromUser() && message.id > 0)
            newest = std::max(newest, message.id);
    if (newest == 0)
        co_return;
    setUnread(0);
    m_services.userNotifications.removeDelivered(supportReplyType);
    try {
        co_await m_services.api.markSupportRead(newest, stop);
    } catch (const APIError& error) {
        // The mark is a courtesy to the service; the next load brings its own count.
        consoleLine(u"⚠️ Support messages not marked read: "_s + QString::fromUtf8(error.what()));
    }
}

} // namespace tavik
