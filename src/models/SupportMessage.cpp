#include "models/SupportMessage.h"

#include "base/Text.h"

#include <QHash>

namespace tavik {

using namespace Qt::StringLiterals;

SupportPlaceholder supportPlaceholderFor(const QString& attachmentKind)
{
    if (attachmentKind == u"image"_s)
        return SupportPlaceholder::photo;
    if (attachmentKind == u"video"_s)
        return SupportPlaceholder::video;
    if (attachmentKind == u"audio"_s)
        return SupportPlaceholder::audio;
    return SupportPlaceholder::file;
}

SupportReplyRef SupportReplyRef::of(const SupportMessage& message)
{
    static constexpr qsizetype previewLength = 160;
    const QString trimmed = text::trimmed(message.text);
    const QString kind = message.attachments.isEmpty() ? u"file"_s : message.attachments.first().kind;
    return {
        .id = message.id,
        .author = message.author,
        .textPreview
        = trimmed.isEmpty() ? rawValue(supportPlaceholderFor(kind)) : text::leftCharacters(trimmed, previewLength),
        .hasAttachments = !message.attachments.isEmpty(),
    };
}

QJsonObject supportMessageBody(const QString& content, std::optional<qint64> replyToMessageId)
{
    QJsonObject body {{u"content"_s, content}};
    if (replyToMessageId && *replyToMessageId > 0)
        body.insert(u"reply_to_message_id"_s, *replyToMessageId);
    return body;
}

std::optional<QString> mimeType(const QString& extension)
{
    static const QHash<QString, QString> types {
        {u"jpg"_s, u"image/jpeg"_s},
        {u"jpeg"_s, u"image/jpeg"_s},
        {u"png"_s, u"image/png"_s},
        {u"gif"_s, u"image/gif"_s},
        {u"webp"_s, u"image/webp"_s},
        {u"heic"_s, u"image/heic"_s},
        {u"heif"_s, u"image/heif"_s},
        {u"mp4"_s, u"video/mp4"_s},
        {u"m4v"_s, u"video/mp4"_s},
        {u"mov"_s, u"video/quicktime"_s},
        {u"pdf"_s, u"application/pdf"_s},
        {u"txt"_s, u"text/plain"_s},
        {u"log"_s, u"text/plain"_s},
        {u"text"_s, u"text/plain"_s},
        {u"json"_s, u"text/plain"_s},
        {u"jsonl"_s, u"text/plain"_s},
        {u"csv"_s, u"text/plain"_s},
    };
    auto it = types.constFind(extension.toLower());
    return it == types.constEnd() ? std::nullopt : std::optional(*it);
}

} // namespace tavik
