// The conversation as the chat's list shows it, one row a message in the store's order. A new list is taken in as
// the removals, moves, insertions and changes that turn the old one into it, matched by message id, so that the
// view keeps its delegates and its place, and a list that did not change reports nothing at all.
#pragma once

#include "models/SupportMessage.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QtQmlIntegration>

#include <algorithm>
#include <functional>
#include <optional>

namespace tavik {

// One copy of each id, the last: a reply that names a message twice has its newest word last. The copies kept stay
// in their order.
template <typename T, typename IdOf> QList<T> lastCopyOfEachId(QList<T> items, IdOf idOf)
{
    QSet<qint64> seen;
    QList<T> kept;
    kept.reserve(items.size());
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        if (!seen.contains(std::invoke(idOf, items[i]))) {
            seen.insert(std::invoke(idOf, items[i]));
            kept.append(std::move(items[i]));
        }
    std::ranges::reverse(kept);
    return kept;
}

// The text shown for a quoted message's preview: the translation of a placeholder, or the preview itself.
QString localizedReplyPreview(const QString& preview);
// "You" or "Support" for a quote's author.
QString localizedReplyAuthor(const QString& author);
// A message as assistive technology reads it: who wrote it, what the bubble shows without the Markdown that styles
// it, then the names of the files it carries.
QString accessibleMessageText(const SupportMessage& message);

class SupportMessageRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The rows belong to the support chat")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        IsMineRole,
        IsPendingRole,
        CanReplyRole,
        HasTextRole,
        MarkupRole,
        PlainTextRole,
        TimeTextRole,
        IsHighlightedRole,
        HasQuoteRole,
        QuoteIdRole,
        QuoteAuthorRole,
        QuotePreviewRole,
        QuoteItalicRole,
        AttachmentsRole,
        AccessibleTextRole,
    };

    struct Row {
        SupportMessage message;
        bool isPending = false;
        friend bool operator==(const Row&, const Row&) = default;
    };

    // Whether a picture is in memory, and whether it is on its way, for the attachments' tiles.
    struct ImageState {
        std::function<bool(qint64)> isReady;
        std::function<bool(qint64)> isLoading;
    };

    explicit SupportMessageRows(ImageState images, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const Row& at(int row) const { return m_rows.at(row); }
    // The row of the message; -1 when it is not in the list.
    int rowOf(qint64 messageId) const;
    const SupportMessage* message(qint64 messageId) const;

    // Takes any list, one row an id: of an id given more than once only the last copy counts. True when anything
    // changed.
    bool apply(QList<Row> rows);
    void setHighlighted(std::optional<qint64> messageId);
    // A picture of this attachment arrived or started loading: the rows that show it change.
    void attachmentChanged(qint64 attachmentId);

Q_SIGNALS:
    void countChanged();

private:
    QVariantList attachments(const SupportMessage& message) const;
    void changed(int row, const QList<int>& roles = {});

    ImageState m_images;
    QList<Row> m_rows;
    std::optional<qint64> m_highlighted;
};

} // namespace tavik
