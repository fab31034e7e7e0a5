// The support chat's records: a message, the message it answers, its attachments, and the two replies of the
// support endpoints. A message reads leniently (only its id is required); the replies and attachments strictly.
#pragma once

#include "base/Enumeration.h"
#include "base/Json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tavik {

struct SupportAttachment {
    qint64 id = 0;
    // "image", "video", "audio" or "file" for what the app itself makes.
    QString kind;
    std::optional<QString> mime;
    QString name;
    // Empty on an attachment made on this device; files are fetched by id.
    QString url;

    friend bool operator==(const SupportAttachment&, const SupportAttachment&) = default;

    static constexpr auto fields = std::tuple {
        json::field("id", &SupportAttachment::id),
        json::field("kind", &SupportAttachment::kind),
        json::field("mime", &SupportAttachment::mime),
        json::field("name", &SupportAttachment::name),
        json::field("url", &SupportAttachment::url),
    };
};

struct SupportMessage;

// What a reply quotes of the message it answers.
struct SupportReplyRef {
    qint64 id = 0;
    QString author;
    QString textPreview;
    bool hasAttachments = false;

    // The reference a reply to the message carries: its text cut to 160 characters, or a placeholder for its first
    // attachment when it has no text.
    static SupportReplyRef of(const SupportMessage& message);

    friend bool operator==(const SupportReplyRef&, const SupportReplyRef&) = default;

    static constexpr auto fields = std::tuple {
        json::field("id", &SupportReplyRef::id),
        json::field("author", &SupportReplyRef::author, json::textOr("support")),
        json::field("textPreview", &SupportReplyRef::textPreview, json::textOr("")),
        json::field("hasAttachments", &SupportReplyRef::hasAttachments, json::defaultFalse),
    };
};

struct SupportMessage {
    // Positive from the service; negative for a message not yet confirmed by it.
    qint64 id = 0;
    QString text;
    // "user" for the customer's own messages; anything else is the support side.
    QString author;
    QDateTime createdAt;
    std::optional<QString> agentName;
    QList<SupportAttachment> attachments;
    std::optional<SupportReplyRef> replyTo;

    bool isFromUser() const { return author == QLatin1StringView("user"); }

    friend bool operator==(const SupportMessage&, const SupportMessage&) = default;

    static constexpr auto fields = std::tuple {
        json::field("id", &SupportMessage::id),
        json::field("text", &SupportMessage::text, json::textOr("")),
        json::field("author", &SupportMessage::author, json::textOr("system")),
        json::field("createdAt", &SupportMessage::createdAt, json::dateOrNow),
        json::field("agentName", &SupportMessage::agentName, json::softOptional<QString>),
        json::field("attachments", &SupportMessage::attachments, json::listOrEmpty<SupportAttachment>),
        json::field("replyTo", &SupportMessage::replyTo, json::softOptional<SupportReplyRef>),
    };
};

struct SupportMessagesResponse {
    bool success = false;
    QList<SupportMessage> messages;
    qint64 unread = 0;

    static constexpr auto fields = std::tuple {
        json::field("success", &SupportMessagesResponse::success),
        json::field("messages", &SupportMessagesResponse::messages),
        json::field("unread", &SupportMessagesResponse::unread),
    };
};

struct SupportMessageResponse {
    bool success = false;
    SupportMessage message;

    static constexpr auto fields = std::tuple {
        json::field("success", &SupportMessageResponse::success),
        json::field("message", &SupportMessageResponse::message),
    };
};

// Fixed texts that stand in for a message's text.
enum class SupportPlaceholder { photo, video, audio, file, deleted };

SupportPlaceholder supportPlaceholderFor(const QString& attachmentKind);

// The body of a text message: "content", and "reply_to_message_id" only for a positive id.
QJsonObject supportMessageBody(const QString& content, std::optional<qint64> replyToMessageId);

// The MIME type of a file extension (without its dot, any letter case), for the few types the chat knows.
std::optional<QString> mimeType(const QString& extension);

} // namespace tavik

template <> struct tavik::EnumerationCases<tavik::SupportPlaceholder> {
    static constexpr std::array cases {
        std::pair {SupportPlaceholder::photo, std::string_view("[фото]")},
        std::pair {SupportPlaceholder::video, std::string_view("[видео]")},
        std::pair {SupportPlaceholder::audio, std::string_view("[аудио]")},
        std::pair {SupportPlaceholder::file, std::string_view("[файл]")},
        std::pair {SupportPlaceholder::deleted, std::string_view("Сообщение удалено")},
    };
};
