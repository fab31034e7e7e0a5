/*
 * Keeps the conversation as a flat list model and turns each message into the values a row's
 * delegate reads. New lists come in through apply, which edits the held rows step by step and
 * announces each step to the view. The highlight and the pictures' state live outside the rows, so
 * their setters only report which roles to read again. Quotes and accessible text go through the
 * free functions first below, which data calls as a role is read.
 */
#include "screens/support/SupportMessageRows.h"

#include "base/Localization.h"
#include "screens/support/SupportMarkdown.h"

#include <QHash>
#include <QLocale>
#include <QTextDocumentFragment>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {
// Canonically equivalent forms of a placeholder are the placeholder.
std::optional<SupportPlaceholder> placeholderOf(const QString& text)
{
    // Composing the text first lets a letter followed by a combining accent match the same letter
    // written as one character.
    return fromRawValue<SupportPlaceholder>(text.normalized(QString::NormalizationForm_C));
}
} // namespace

QString localizedReplyPreview(const QString& preview)
{
    // A preview that is no placeholder is text somebody wrote, and it is returned untouched.
    const std::optional<SupportPlaceholder> placeholder = placeholderOf(preview);
    if (!placeholder)
        return preview;
    switch (*placeholder) {
    case SupportPlaceholder::photo:
        return localized("support.reply.photo");
    case SupportPlaceholder::video:
        return localized("support.reply.video");
    case SupportPlaceholder::audio:
        return localized("support.reply.audio");
    case SupportPlaceholder::file:
        return localized("support.reply.file");
    case SupportPlaceholder::deleted:
        return localized("support.reply.deleted");
    }
    return preview;
}

QString localizedReplyAuthor(const QString& author)
{
    // Only the exact word "user" is the reader; every other author, an empty one included, is
    // shown as support.
    return author == u"user"_s ? localized("support.reply.you") : localized("support.reply.support");
}

QString accessibleMessageText(const SupportMessage& message)
{
    const QString who = message.isFromUser() ? localized("support.reply.you") : localized("support.reply.support");
    // The Markdown is rendered to markup and the tags are then stripped, so "**hi**" with a file
    // a.png reads as the writer's name, then "hi, a.png".
    QStringList parts {QTextDocumentFragment::fromHtml(supportMessageMarkup(message.text)).toPlainText()};
    for (const SupportAttachment& attachment : message.attachments)
        parts.append(attachment.name);
    // A message without text, or a file without a name, would otherwise leave a stray comma.
    parts.removeAll(QString());
    return who + u": "_s + parts.join(u", "_s);
}

SupportMessageRows::SupportMessageRows(ImageState images, QObject* parent)
    : QAbstractListModel(parent)
    , m_images(std::move(images))
{
}

int SupportMessageRows::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> SupportMessageRows::roleNames() const
{
    return {
        {MessageIdRole, "messageId"},
        {IsMineRole, "isMine"},
        {IsPendingRole, "isPending"},
        {CanReplyRole, "canReply"},
        {HasTextRole, "hasText"},
        {MarkupRole, "markup"},
        {PlainTextRole, "plainText"},
        {TimeTextRole, "timeText"},
        {IsHighlightedRole, "isHighlighted"},
        {HasQuoteRole, "hasQuote"},
        {QuoteIdRole, "quoteId"},
        {QuoteAuthorRole, "quoteAuthor"},
        {QuotePreviewRole, "quotePreview"},
        {QuoteItalicRole, "quoteItalic"},
        {AttachmentsRole, "attachments"},
        {AccessibleTextRole, "accessibleText"},
    };
}

// Builds the tiles' values afresh at each read, so the loading state is as current as the last
// AttachmentsRole change. Both functions of ImageState must be set, since calling an empty
// std::function throws.
QVariantList SupportMessageRows::attachments(const SupportMessage& message) const
{
    QVariantList list;
    for (const SupportAttachment& attachment : message.attachments) {
        const bool isImage = attachment.kind == u"image"_s;
        // Anything that is neither video nor audio gets the document symbol, an image too.
        const QString symbol = attachment.kind == u"video"_s ? u"film"_s
            : attachment.kind == u"audio"_s                  ? u"waveform"_s
                                                             : u"doc"_s;
        // An id of 0 or less is never looked up: such a tile is neither ready nor loading.
        list.append(QVariantMap {
            {u"attachmentId"_s, attachment.id},
            {u"name"_s, attachment.name},
            {u"isImage"_s, isImage},
            {u"symbol"_s, symbol},
            {u"imageReady"_s, isImage && attachment.id > 0 && m_images.isReady(attachment.id)},
            {u"isLoading"_s, attachment.id > 0 && m_images.isLoading(attachment.id)},
        });
    }
    return list;
}

QVariant SupportMessageRows::data(const QModelIndex& index, int role) const
{
    // Bounds the row before at() below, which requires a valid position.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    const SupportMessage& message = row.message;
    switch (role) {
    case MessageIdRole:
        return message.id;
    case IsMineRole:
        return message.isFromUser();
    case IsPendingRole:
        return row.isPending;
    case CanReplyRole:
        // A reply needs an id of at least 1 and a message that is no longer pending.
        return message.id >= 1 && !row.isPending;
    case HasTextRole:
        return !message.text.isEmpty();
    case MarkupRole:
        return supportMessageMarkup(message.text);
    case Qt::DisplayRole:
    case PlainTextRole:
        return message.text;
    case TimeTextRole:
        return timeOfDay(message.createdAt.toLocalTime().time());
    case IsHighlightedRole:
        // With nothing highlighted the optional is empty and equals no id, so every row answers
        // false.
        return m_highlighted == message.id;
    case HasQuoteRole:
        return message.replyTo.has_value();
    case QuoteIdRole:
        return message.replyTo ? message.replyTo->id : 0;
    case QuoteAuthorRole:
        return message.replyTo ? localizedReplyAuthor(message.replyTo->author) : QString();
    case QuotePreviewRole:
        return message.replyTo ? localizedReplyPreview(message.replyTo->textPreview) : QString();
    case QuoteItalicRole:
        // An ordinary preview gives an empty optional, which differs from the deleted placeholder,
        // so only that placeholder is italic.
        return message.replyTo && placeholderOf(message.replyTo->textPreview) == SupportPlaceholder::deleted;
    case AttachmentsRole:
        return attachments(message);
    case AccessibleTextRole:
        return accessibleMessageText(message);
    default:
        return {};
    }
}

int SupportMessageRows::rowOf(qint64 messageId) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].message.id == messageId)
            return i;
    return -1;
}

// The pointer leads into the held rows, so it must not be kept across a call to apply. It is null
// for an unknown id.
const SupportMessage* SupportMessageRows::message(qint64 messageId) const
{
    const int row = rowOf(messageId);
    return row < 0 ? nullptr : &m_rows[row].message;
}

// An empty role list tells the view that every role may have changed.
void SupportMessageRows::changed(int row, const QList<int>& roles)
{
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, roles);
}

// Works in two passes: rows missing from the new list go first, then a walk from the top puts each
// position right. From 1, 2, 3, 4 to 4, 2, 5 the first pass leaves 2, 4; the second moves 4 to the
// top, finds 2 in place and inserts 5. Each edit of m_rows sits between its begin and end calls,
// as the view's own bookkeeping requires.
bool SupportMessageRows::apply(QList<Row> rows)
{
    // Given 7, 8, 7 this leaves 8 and the second 7. The walk below relies on unique ids: a
    // repeated one would be looked for after its row had been placed.
    const QList<Row> next = lastCopyOfEachId(std::move(rows), [](const Row& row) { return row.message.id; });
    const int before = count();
    bool anything = false;
    QSet<qint64> nextIds;
    for (const Row& row : next)
        nextIds.insert(row.message.id);

    // Rows that went, from the end, in runs.
    for (qsizetype last = m_rows.size() - 1; last >= 0;) {
        // Going backwards keeps the indexes of the rows still to be checked valid after a removal.
        if (nextIds.contains(m_rows[last].message.id)) {
            --last;
            continue;
        }
        // Widens the run upwards: if rows 1 and 2 of four go, last is 2, first becomes 1 and one
        // removal covers both.
        qsizetype first = last;
        while (first > 0 && !nextIds.contains(m_rows[first - 1].message.id))
            --first;
        anything = true;
        beginRemoveRows({}, int(first), int(last));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }

    // Every id is in both lists at most once, and the rows above i already match: a row that is still here but not
    // at i is further down.
    QSet<qint64> present;
    // Filled after the removals, so it holds just the ids that stay. It needs no update during the
    // walk, as an inserted id does not come up again.
    for (const Row& row : std::as_const(m_rows))
        present.insert(row.message.id);
    for (qsizetype i = 0; i < next.size();) {
        const qint64 id = next[i].message.id;
        if (i < m_rows.size() && m_rows[i].message.id == id) {
            // An equal row is left alone and reports nothing.
            if (!(m_rows[i] == next[i])) {
                m_rows[i] = next[i];
                changed(int(i));
                anything = true;
            }
            ++i;
            continue;
        }
        if (present.contains(id)) {
            // A row that moved up: it is taken from its old place.
            qsizetype from = i + 1;
            while (from < m_rows.size() && m_rows[from].message.id != id)
                ++from;
            Q_ASSERT(from < m_rows.size());
            anything = true;
            // The target lies above the source, so i is the final position as well as the one
            // announced. The index i does not advance: the next pass finds the row in place and
            // compares its content.
            beginMoveRows({}, int(from), int(from), {}, int(i));
            m_rows.move(from, i);
            endMoveRows();
            continue;
        }
        // Neighbouring new ids are gathered into one insertion, up to the first id that already
        // has a row.
        qsizetype end = i + 1;
        while (end < next.size() && !present.contains(next[end].message.id))
            ++end;
        anything = true;
        beginInsertRows({}, int(i), int(end - 1));
        for (qsizetype k = i; k < end; ++k)
            m_rows.insert(k, next[k]);
        endInsertRows();
        i = end;
    }
    // Compares only the totals, so one row out and one in changes the list without a count signal.
    if (count() != before)
        Q_EMIT countChanged();
    return anything;
}

void SupportMessageRows::setHighlighted(std::optional<qint64> messageId)
{
    if (m_highlighted == messageId)
        return;
    // The new value is stored before the signals, so a view that reads the role at once sees it.
    const std::optional<qint64> previous = std::exchange(m_highlighted, messageId);
    // Both the row that loses the highlight and the one that gains it are reported. An id without
    // a row is skipped but stays stored, so its row is highlighted if it arrives later.
    for (const std::optional<qint64>& id : {previous, messageId})
        if (id && rowOf(*id) >= 0)
            changed(rowOf(*id), {IsHighlightedRole});
}

void SupportMessageRows::attachmentChanged(qint64 attachmentId)
{
    for (int i = 0; i < m_rows.size(); ++i)
        for (const SupportAttachment& attachment : m_rows[i].message.attachments)
            if (attachment.id == attachmentId) {
                changed(i, {AttachmentsRole});
                // Leaves the inner loop only: one signal a row is enough, and other rows may carry
                // the same attachment.
                break;
            }
}

} // namespace tavik
