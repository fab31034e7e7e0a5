#include "sandbox/service/Support.h"

#include <QJsonArray>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype maxText = 4000;
constexpr qsizetype maxAttachment = qsizetype(8) * 1024 * 1024;

QString kindOf(const QString& mime)
{
    for (const QString& kind : {u"image"_s, u"video"_s, u"audio"_s})
        if (mime.startsWith(kind + u'/'))
            return kind;
    return u"file"_s;
}
} // namespace

Support::Support(Clock& clock, const ServiceConfig& config)
    : m_clock(clock)
    , m_config(config)
{
}

void Support::addRoutes(Router& router)
{
    router.add({"GET", u"/user/support/messages"_s, Access::account, [this](Call& call) { return messages(call); }});
    router.add({"POST", u"/user/support/messages"_s, Access::account, [this](Call& call) { return send(call); }});
    router.add({"POST", u"/user/support/attachments"_s, Access::account, [this](Call& call) { return attach(call); },
        maxAttachment * 4 / 3 + qsizetype(64) * 1024});
    router.add(
        {"GET", u"/user/support/attachments/{}"_s, Access::account, [this](Call& call) { return download(call); }});
    router.add({"POST", u"/user/support/read"_s, Access::account, [this](Call& call) { return markRead(call); }});
    // The service keeps no pictures of its users.
    router.add({"GET", u"/user/avatar"_s, Access::account,
        [](Call&) { return errorReply(404, u"NOT_FOUND"_s, u"Аватар не задан"_s); }});
}

void Support::addReply(const Account& account, const QString& text, const QString& agentName)
{
    Message message;
    message.text = text;
    message.author = u"support"_s;
    message.agentName = agentName;
    post(account, std::move(message));
}

void Support::reset()
{
    m_chats.clear();
    m_nextId = 1;
}

Support::Message& Support::post(const Account& account, Message message)
{
    message.id = m_nextId++;
    message.createdAt = m_clock.now();
    for (Attachment& attachment : message.attachments)
        attachment.id = m_nextId++;
    Chat& chat = m_chats[account.id];
    chat.messages.append(std::move(message));
    return chat.messages.last();
}

QJsonObject Support::messageJson(const Chat& chat, const Message& message) const
{
    QJsonArray attachments;
    for (const Attachment& attachment : message.attachments)
        attachments.append(QJsonObject {{u"id"_s, attachment.id}, {u"kind"_s, attachment.kind},
            {u"mime"_s, attachment.mime}, {u"name"_s, attachment.name},
            {u"url"_s, m_config.apiBase + u"/user/support/attachments/"_s + QString::number(attachment.id)}});
    QJsonObject object {{u"id"_s, message.id}, {u"text"_s, message.text}, {u"author"_s, message.author},
        {u"created_at"_s, apiDate(message.createdAt)}, {u"attachments"_s, attachments}};
    if (message.agentName)
        object.insert(u"agent_name"_s, *message.agentName);
    for (const Message& quoted : chat.messages)
        if (message.replyTo && quoted.id == *message.replyTo)
            object.insert(u"reply_to"_s,
                QJsonObject {{u"id"_s, quoted.id}, {u"author"_s, quoted.author},
                    {u"text_preview"_s, quoted.text.left(160)}, {u"has_attachments"_s, !quoted.attachments.isEmpty()}});
    return object;
}

std::optional<qint64> Support::replyTarget(const Chat& chat, const Body& body) const
{
    const std::optional<qint64> id = body.integer(u"reply_to_message_id"_s);
    if (!id)
        return std::nullopt;
    for (const Message& message : chat.messages)
        if (message.id == *id)
            return id;
    reject(404, u"NOT_FOUND"_s, u"Сообщение не найдено"_s, u"reply_to_message_id"_s);
}

Reply Support::messages(Call& call)
{
    const Chat& chat = m_chats[call.account->id];
    QJsonArray list;
    qint64 unread = 0;
    for (const Message& message : chat.messages) {
        list.append(messageJson(chat, message));
        unread += message.author != u"user"_s && message.id > chat.readUpTo ? 1 : 0;
    }
    return okReply({{u"messages"_s, list}, {u"unread"_s, unread}});
}

Reply Support::send(Call& call)
{
    Message message;
    message.text = call.body.requiredText(u"content"_s, maxText).trimmed();
    message.author = u"user"_s;
    message.replyTo = replyTarget(m_chats[call.account->id], call.body);
    const bool first = m_chats[call.account->id].messages.isEmpty();
    const qint64 id = post(*call.account, std::move(message)).id;
    if (first)
        addReply(*call.account, u"Здравствуйте! Мы получили ваше сообщение и скоро ответим."_s);
    const Chat& chat = m_chats[call.account->id];
    for (const Message& each : chat.messages)
        if (each.id == id)
            return okReply({{u"message"_s, messageJson(chat, each)}});
    reject(500, u"INTERNAL"_s, u"Сообщение потерялось"_s);
}

Reply Support::attach(Call& call)
{
    Attachment attachment;
    // The name is kept as data only: it names nothing on any disk.
    attachment.name = call.body.requiredText(u"filename"_s, 255);
    attachment.mime = call.body.text(u"mime"_s, 100).value_or(u"application/octet-stream"_s);
    attachment.kind = kindOf(attachment.mime);
    const QString encoded = call.body.requiredText(u"data_base64"_s, maxAttachment * 4 / 3 + 8);
    auto data = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!data)
        reject(400, u"VALIDATION_ERROR"_s, u"Файл повреждён"_s, u"data_base64"_s);
    if (data.decoded.size() > maxAttachment)
        reject(413, u"FILE_TOO_LARGE"_s, u"Файл больше 8 МБ"_s);
    attachment.data = std::move(*data);
    Message message;
    message.text = call.body.text(u"content"_s, maxText).value_or(QString());
    message.author = u"user"_s;
    message.replyTo = replyTarget(m_chats[call.account->id], call.body);
    message.attachments.append(std::move(attachment));
    const Message& posted = post(*call.account, std::move(message));
    return okReply({{u"message"_s, messageJson(m_chats[call.account->id], posted)}});
}

Reply Support::download(Call& call)
{
    bool ok = false;
    const qint64 id = call.params.at(0).toLongLong(&ok);
    for (const Message& message : m_chats[call.account->id].messages)
        for (const Attachment& attachment : message.attachments)
            if (ok && attachment.id == id)
                return textReply(200, attachment.data, attachment.mime.toLatin1());
    return errorReply(404, u"NOT_FOUND"_s, u"Файл не найден"_s);
}

Reply Support::markRead(Call& call)
{
    const std::optional<qint64> id = call.body.integer(u"message_id"_s);
    if (!id)
        reject(400, u"VALIDATION_ERROR"_s, u"Поле message_id обязательно"_s, u"message_id"_s);
    Chat& chat = m_chats[call.account->id];
    chat.readUpTo = std::max(chat.readUpTo, *id);
    return okReply();
}

} // namespace tavik::sandbox
