// The support chat: each account's messages, attachments kept in memory, the read mark, and an agent on the support
// side: a greeting at once for a first message, then, a few seconds after each of the user's messages, an answer
// that quotes it (with a picture when the user sent a file), so that replies, quotes, attachments and the unread
// count can be tried.
#pragma once

#include "base/Clock.h"
#include "sandbox/service/Accounts.h"

#include <QHash>
#include <QList>

#include <map>
#include <optional>

namespace tavik::sandbox {

class Support {
public:
    Support(Clock& clock, const ServiceConfig& config);

    void addRoutes(Router& router);
    // A message from the support side, as an agent would write it.
    void addReply(const Account& account, const QString& text, const QString& agentName = QStringLiteral("Анна"));
    void reset();
    // How long the agent takes to answer; none keeps the agent quiet after its greeting.
    void setAgentDelay(std::optional<Duration> delay) { m_agentDelay = delay; }

private:
    struct Attachment {
        qint64 id = 0;
        QString kind;
        QString mime;
        QString name;
        QByteArray data;
    };
    struct Message {
        qint64 id = 0;
        QString text;
        QString author;
        QDateTime createdAt;
        std::optional<QString> agentName;
        QList<Attachment> attachments;
        std::optional<qint64> replyTo;
    };
    struct Answer {
        QDateTime due;
        qint64 quoting = 0;
        QString text;
        QString agentName;
        bool withPicture = false;
    };
    struct Chat {
        QList<Message> messages;
        qint64 readUpTo = 0;
        QList<Answer> answers;
    };

    Reply messages(Call& call);
    Reply send(Call& call);
    Reply attach(Call& call);
    Reply markRead(Call& call);
    Reply download(Call& call);

    Message& post(const Account& account, Message message);
    // The agent answers in the language the message was sent in.
    void scheduleAnswer(const Account& account, const Message& message, Language language);
    // Posts the agent's answers whose time has come, each at its own moment.
    void deliverAnswers(const Account& account);
    QJsonObject messageJson(const Chat& chat, const Message& message) const;
    static QString previewOf(const Message& message);
    std::optional<qint64> replyTarget(const Chat& chat, const Body& body) const;

    Clock& m_clock;
    const ServiceConfig& m_config;
    std::map<qint64, Chat> m_chats;
    qint64 m_nextId = 1;
    std::optional<Duration> m_agentDelay = std::chrono::seconds(3);
};

} // namespace tavik::sandbox
