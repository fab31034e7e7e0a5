// The rows of one page of the server list as an item model: section headers, server cards and group rows. A new set
// of rows is taken in as the removals, insertions and changes that turn the old set into it, matched by each row's
// key, so that a view keeps its delegates and its place; a latency that arrives changes only the rows that show it.
#pragma once

#include "models/Server.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QtQmlIntegration>

#include <optional>

namespace tavik {

struct ServerRow {
    enum class Kind { header, card, group, note };

    Kind kind = Kind::card;
    // Unique within a page; the same row keeps its key from one set to the next.
    QString key;
    QString title;
    QString subtitle;
    // A header's explanatory line; present even when empty.
    std::optional<QString> hint;
    // For a group row: what activating it does, said to a screen reader.
    QString accessibilityHint;
    // The flag: the server that stands for the row.
    QString flagServerId;
    QString flagCountryCode;
    bool isSelected = false;
    bool isPremium = false;
    bool showsLteBadge = false;
    QString transportLabel;
    bool showsPing = false;
    // The servers the row stands for: one for a card, the group's for a group row, none for a header.
    QList<Server> servers;
    // For a group row that opens: the route of its page.
    QString route;
    std::optional<qint64> bestPing;
    // The server that gave it.
    QString bestPingServerId;

    // Takes the best latency of the row's servers.
    void measure(const QHash<QString, qint64>& measured);

    // Whether two rows look the same; the servers count only through what they show.
    bool looksLike(const ServerRow& other) const;
};

// The rows while a new set is taken in: those already in their new places, then the rest from restStart on.
struct ServerRowSplice {
    QList<ServerRow> placed;
    QList<ServerRow> rest;
    qsizetype restStart = 0;
};

class ServerListRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The rows belong to the server list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        HintRole,
        HasHintRole,
        AccessibilityHintRole,
        FlagServerIdRole,
        FlagCountryCodeRole,
        IsSelectedRole,
        IsPremiumRole,
        ShowsLteBadgeRole,
        TransportLabelRole,
        ShowsPingRole,
        PingTextRole,
        PingToneRole,
        PingKnownRole,
        PingAccessibleNameRole,
        ShowsChevronRole,
        IsSelectableRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return rowCount(); }
    // Asks the list to pick the row, or to open it.
    Q_INVOKABLE void activate(int row) { Q_EMIT activated(row); }
    // The nearest row after (step 1) or before (step -1) the given one that can be picked; the given one when none.
    Q_INVOKABLE int nextSelectable(int from, int step) const;
    const ServerRow& at(int row) const { return m_rows.at(row); }
    const QList<ServerRow>& rows() const { return m_rows; }

    // Turns the rows into the given ones by removals, insertions and changes; an order that changed moves rows by
    // removing and inserting them again. Costs n log n in the number of rows.
    void apply(QList<ServerRow> rows);
    // The best latency of the rows that show one of this server, again: at once unless this server was the best
    // one and became slower.
    void updatePing(const QString& serverId, const QHash<QString, qint64>& measured);

Q_SIGNALS:
    void countChanged();
    void activated(int row);

private:
    const ServerRow& rowAt(qsizetype row) const;
    void indexServers();

    QList<ServerRow> m_rows;
    // Only while a new set of rows is taken in.
    std::optional<ServerRowSplice> m_splice;
    // The rows that show the latency of each server.
    QHash<QString, QList<int>> m_pingRows;
};

} // namespace tavik
