/*
 * Runs a support chat for each account in memory and plays the agent with scripted answers.
 * Nothing here runs on a timer: sending a message or attachment queues an answer with a due time,
 * and the next request that lists or posts messages moves the due ones into the chat. Every
 * message goes through post(), which numbers messages and attachments from one shared counter, so
 * a higher id means a later entry; the unread count depends on that. Handlers that post check
 * their input first, then deliver due answers, then add the new message, which keeps the chat in
 * order.
 */
#include "sandbox/service/Support.h"

#include <QJsonArray>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype maxText = 4000;
// As large as the client sends.
constexpr qsizetype maxAttachment = qsizetype(25) * 1024 * 1024;

// A picture the agent sends back: a small gradient as an uncompressed BMP, which needs no image library to make.
QByteArray agentPicture()
{
    constexpr int width = 240;
    constexpr int height = 150;
    // BMP rows are padded to a multiple of 4 bytes. 240 * 3 = 720 already is one, so no padding is
    // written; a width that is not a multiple of 4 would need it.
    constexpr int rowBytes = width * 3;
    QByteArray pixels;
    pixels.reserve(qsizetype(rowBytes) * height);
    // A positive height in the header means the rows are stored from the bottom up, hence the
    // descending y.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            // The bytes of a pixel go blue, green, red. Each stays within a byte over the whole
            // picture: 126 to 200, 120 to 179 and 60 to 124.
            pixels.append(char(200 - y / 2));
            pixels.append(char(120 + x / 4));
            pixels.append(char(60 + (x + y) / 6));
        }
    // BMP fields are little-endian; shifting the bytes out gives the same file on any host.
    auto le32 = [](QByteArray& out, quint32 value) {
        for (int i = 0; i < 4; ++i)
            out.append(char((value >> (8 * i)) & 0xff));
    };
    auto le16 = [](QByteArray& out, quint16 value) {
        out.append(char(value & 0xff));
        out.append(char(value >> 8));
    };
    QByteArray bmp("BM");
    // A 14-byte file header and a 40-byte info header put the pixels at offset 54; with 720 * 150
    // = 108000 bytes of them the file is 108054 bytes long. The fields below must keep this order
    // and width.
    le32(bmp, quint32(54 + pixels.size()));
    le32(bmp, 0);
    le32(bmp, 54);
    le32(bmp, 40);
    le32(bmp, width);
    le32(bmp, height);
    le16(bmp, 1);
    le16(bmp, 24);
    le32(bmp, 0);
    le32(bmp, quint32(pixels.size()));
    le32(bmp, 2835);
    le32(bmp, 2835);
    le32(bmp, 0);
    le32(bmp, 0);
    return bmp + pixels;
}

QString kindOf(const QString& mime)
{
    // The slash is part of the test, so only a whole top-level type matches: "image/png" is an
    // image, while "application/pdf" falls through to a file.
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
    // Base64 makes 4 characters of 3 bytes, so 26,214,400 bytes need about 34,952,533; the extra
    // 64 KiB leaves room for the JSON around them and the other fields.
    router.add({"POST", u"/user/support/attachments"_s, Access::account, [this](Call& call) { return attach(call); },
        maxAttachment * 4 / 3 + qsizetype(64) * 1024});
    router.add(
        {"GET", u"/user/support/attachments/{}"_s, Access::account, [this](Call& call) { return download(call); }});
    router.add({"POST", u"/user/support/read"_s, Access::account, [this](Call& call) { return markRead(call); }});
    // The service keeps no pictures of its users.
    router.add({"GET", u"/user/avatar"_s, Access::account, [](Call& call) {
                    return errorReply(404, u"NOT_FOUND"_s, call.say({u"No avatar is set"_s, u"Аватар не задан"_s}));
                }});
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
    // The chats have to go together with the counter: ids that start again at 1 would otherwise
    // repeat those of kept messages.
    m_chats.clear();
    m_nextId = 1;
    m_agentDelay = std::chrono::seconds(3);
}

void Support::scheduleAnswer(const Account& account, const Message& message, Language language)
{
    // Without a delay the agent is switched off and no answer is queued.
    if (!m_agentDelay)
        return;
    Answer answer;
    // The count is passed on as milliseconds, so the delay has to be held in that unit.
    answer.due = m_clock.now().addMSecs(m_agentDelay->count());
    answer.quoting = message.id;
    if (message.attachments.isEmpty()) {
        answer.text = Wording {u"Thank you! We have had a look: please try to reconnect. If that does not help, "
                               u"send us the **log** from the paper clip menu."_s,
            u"Спасибо! Посмотрели — попробуйте, пожалуйста, переподключиться. Если не поможет, пришлите "
            u"**журнал** из меню скрепки."_s}
                          .in(language);
    } else {
        const QString name = message.attachments.first().name;
        answer.text
            = Wording {u"We got “%1”, thank you. This is how the screen should look after reconnecting:"_s.arg(name),
                u"Получили «%1», спасибо. Вот как должен выглядеть экран после переподключения:"_s.arg(name)}
                  .in(language);
        answer.withPicture = true;
    }
    answer.agentName = Wording {u"Anna"_s, u"Анна"_s}.in(language);
    m_chats[account.id].answers.append(std::move(answer));
}

void Support::deliverAnswers(const Account& account)
{
    Chat& chat = m_chats[account.id];
    const QDateTime now = m_clock.now();
    // Only the head of the queue is examined, so an answer that is not yet due holds back those
    // behind it. They are queued in the order of the messages they quote.
    while (!chat.answers.isEmpty() && chat.answers.first().due <= now) {
        const Answer answer = chat.answers.takeFirst();
        Message message;
        message.text = answer.text;
        message.author = u"support"_s;
        message.agentName = answer.agentName;
        message.replyTo = answer.quoting;
        // The id 0 is a placeholder that post() replaces.
        if (answer.withPicture)
            message.attachments.append({0, u"image"_s, u"image/bmp"_s, u"screen.bmp"_s, agentPicture()});
        Message& posted = post(account, std::move(message));
        // post() stamps the current time, so the due time is set afterwards: an answer collected
        // an hour late still shows when the agent "wrote" it.
        posted.createdAt = answer.due;
    }
}

Support::Message& Support::post(const Account& account, Message message)
{
    message.id = m_nextId++;
    message.createdAt = m_clock.now();
    // Attachments take the ids right after their message: message 5 with one file makes the file 6
    // and the next message 7.
    for (Attachment& attachment : message.attachments)
        attachment.id = m_nextId++;
    Chat& chat = m_chats[account.id];
    chat.messages.append(std::move(message));
    // The reference is good only until the next message is added to this chat, which may move the
    // list's storage.
    return chat.messages.last();
}

QString Support::previewOf(const Message& message)
{
    // Text made only of spaces counts as none, and the preview then names the kind of the first
    // attachment.
    if (!message.text.trimmed().isEmpty())
        return message.text.trimmed().left(160);
    const QString kind = message.attachments.isEmpty() ? u"file"_s : message.attachments.first().kind;
    if (kind == u"image"_s)
        return u"[фото]"_s;
    if (kind == u"video"_s)
        return u"[видео]"_s;
    if (kind == u"audio"_s)
        return u"[аудио]"_s;
    return u"[файл]"_s;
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
    // Only a short preview of the quoted message is embedded, so a chain of replies does not nest.
    for (const Message& quoted : chat.messages)
        if (message.replyTo && quoted.id == *message.replyTo)
            object.insert(u"reply_to"_s,
                QJsonObject {{u"id"_s, quoted.id}, {u"author"_s, quoted.author}, {u"text_preview"_s, previewOf(quoted)},
                    {u"has_attachments"_s, !quoted.attachments.isEmpty()}});
    return object;
}

std::optional<qint64> Support::replyTarget(const Chat& chat, const Body& body) const
{
    const std::optional<qint64> id = body.integer(u"reply_to_message_id"_s);
    if (!id)
        return std::nullopt;
    // Only the caller's own chat is searched, so a message of another account cannot be quoted.
    // The function ends in reject(), which must not return.
    for (const Message& message : chat.messages)
        if (message.id == *id)
            return id;
    reject(404, u"NOT_FOUND"_s, {u"Message not found"_s, u"Сообщение не найдено"_s}, u"reply_to_message_id"_s);
}

Reply Support::messages(Call& call)
{
    // Polling this list is what makes queued answers appear, so delivery comes before the chat is
    // read.
    deliverAnswers(*call.account);
    const Chat& chat = m_chats[call.account->id];
    QJsonArray list;
    qint64 unread = 0;
    for (const Message& message : chat.messages) {
        list.append(messageJson(chat, message));
        // Only messages from others above the read mark count: with the mark at 7, support
        // messages 8 and 9 and the user's own 10 give 2.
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
    // Answers already due are posted first, so they get lower ids than the new message and stand
    // above it.
    deliverAnswers(*call.account);
    // Has to be read before the new message is posted, or the chat would never look empty and the
    // greeting would not be sent.
    const bool first = m_chats[call.account->id].messages.isEmpty();
    const Message& sent = post(*call.account, std::move(message));
    // The greeting below is added to the same list and may invalidate the reference, so the id is
    // kept and the message is found again by it.
    const qint64 id = sent.id;
    scheduleAnswer(*call.account, sent, call.language);
    if (first)
        addReply(*call.account,
            call.say({u"Hello! We have received your message and will answer soon."_s,
                u"Здравствуйте! Мы получили ваше сообщение и скоро ответим."_s}),
            call.say({u"Anna"_s, u"Анна"_s}));
    const Chat& chat = m_chats[call.account->id];
    for (const Message& each : chat.messages)
        if (each.id == id)
            return okReply({{u"message"_s, messageJson(chat, each)}});
    reject(500, u"INTERNAL"_s, {u"The message was lost"_s, u"Сообщение потерялось"_s});
}

Reply Support::attach(Call& call)
{
    Attachment attachment;
    // The name is kept as data only: it names nothing on any disk.
    attachment.name = call.body.requiredText(u"filename"_s, 255);
    attachment.mime = call.body.text(u"mime"_s, 100).value_or(u"application/octet-stream"_s);
    attachment.kind = kindOf(attachment.mime);
    // The 8 spare characters cover the rounding of Base64 to whole groups: exactly 25 MiB encodes
    // to 34,952,536 characters, 3 more than the division gives.
    const QString encoded = call.body.requiredText(u"data_base64"_s, maxAttachment * 4 / 3 + 8);
    // Decoding stops at the first invalid character instead of skipping it, so damaged input is
    // refused and not stored as different bytes.
    auto data = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!data)
        reject(400, u"VALIDATION_ERROR"_s, {u"The file is damaged"_s, u"Файл повреждён"_s}, u"data_base64"_s);
    // The text limit alone lets through a few bytes too many, as its spare characters can decode
    // to 26,214,405 bytes, so the decoded size is checked as well.
    if (data.decoded.size() > maxAttachment)
        reject(413, u"FILE_TOO_LARGE"_s, {u"The file is larger than 25 MB"_s, u"Файл больше 25 МБ"_s});
    attachment.data = std::move(*data);
    Message message;
    message.text = call.body.text(u"content"_s, maxText).value_or(QString());
    message.author = u"user"_s;
    message.replyTo = replyTarget(m_chats[call.account->id], call.body);
    message.attachments.append(std::move(attachment));
    deliverAnswers(*call.account);
    const Message& posted = post(*call.account, std::move(message));
    scheduleAnswer(*call.account, posted, call.language);
    return okReply({{u"message"_s, messageJson(m_chats[call.account->id], posted)}});
}

Reply Support::download(Call& call)
{
    bool ok = false;
    const qint64 id = call.params.at(0).toLongLong(&ok);
    // The search stays within the caller's chat, so the id of another account's file gives the
    // same 404 as an unknown or non-numeric one.
    for (const Message& message : m_chats[call.account->id].messages)
        for (const Attachment& attachment : message.attachments)
            if (ok && attachment.id == id)
                return textReply(200, attachment.data, attachment.mime.toLatin1());
    return errorReply(404, u"NOT_FOUND"_s, call.say({u"File not found"_s, u"Файл не найден"_s}));
}

Reply Support::markRead(Call& call)
{
    const std::optional<qint64> id = call.body.integer(u"message_id"_s);
    if (!id)
        reject(400, u"VALIDATION_ERROR"_s, {u"The field message_id is required"_s, u"Поле message_id обязательно"_s},
            u"message_id"_s);
    Chat& chat = m_chats[call.account->id];
    // The mark only moves forward: if a request for 7 arrives after one for 9, it stays at 9 and
    // nothing becomes unread again.
    chat.readUpTo = std::max(chat.readUpTo, *id);
    return okReply();
}

} // namespace tavik::sandbox
