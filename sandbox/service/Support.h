// The support chat: each account's messages, attachments kept in memory, the read mark, and a first answer from the
// support side so that a chat is never one-sided.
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
    struct Chat {
        QList<Message> messages;
        qint64 readUpTo = 0;
    };

    Reply messages(Call& call);
    Reply send(Call& call);
    Reply attach(Call& call);
    Reply markRead(Call& call);
    Reply download(Call& call);

    Message& post(const Account& account, Message message);
    QJsonObject messageJson(const Chat& chat, const Message& message) const;
    std::optional<qint64> replyTarget(const Chat& chat, const Body& body) const;

    Clock& m_clock;
    const ServiceConfig& m_config;
    std::map<qint64, Chat> m_chats;
    qint64 m_nextId = 1;
};

} // namespace tavik::sandbox
