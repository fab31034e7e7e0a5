/*
 * Keeps a flat list of rows for a QML view and reports each difference between an old and a new
 * set through the model signals. apply() matches the two sets by key, keeps the longest run of
 * rows whose order did not change, removes the others, then inserts what is new. While it runs,
 * the rows live in the splice, and rowCount() and data() read them there, so the view sees a
 * consistent list at every signal. After each apply() the server index is rebuilt; updatePing()
 * relies on it to reach the rows that show a server's latency.
 */
#include "screens/connection/ServerListRows.h"

#include "screens/connection/ServerPing.h"

#include <QSet>

#include <algorithm>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

QString kindName(ServerRow::Kind kind)
{
    switch (kind) {
    case ServerRow::Kind::header:
        return u"header"_s;
    case ServerRow::Kind::card:
        return u"card"_s;
    case ServerRow::Kind::group:
        return u"group"_s;
    case ServerRow::Kind::note:
        return u"note"_s;
    }
    // Reached only for a value outside the enumeration; with no default case, a compiler can warn
    // when a new kind is left out above.
    return {};
}

// The positions, in the sequence, of one longest strictly increasing subsequence of the values.
QList<qsizetype> longestIncreasing(const QList<qsizetype>& values)
{
    // tails[k] is the position of the smallest value that ends an increasing run of length k + 1,
    // so the values it points to are sorted and can be searched by halving. For the values 1, 2, 0
    // it goes from [0] to [0, 1] to [2, 1], and the chain read back is [0, 1].
    QList<qsizetype> tails;
    QList<qsizetype> previous(values.size(), -1);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto place = std::lower_bound(tails.begin(), tails.end(), values[i],
            [&values](qsizetype tail, qsizetype value) { return values[tail] < value; });
        const qsizetype length = place - tails.begin();
        if (length > 0)
            previous[i] = tails[length - 1];
        // A longer run is appended; otherwise the position replaces one with an equal or larger
        // value, which leaves the length alone but makes the run easier to extend.
        if (place == tails.end())
            tails.append(i);
        else
            *place = i;
    }
    QList<qsizetype> chain(tails.size());
    // The last tail ends a longest run, and the links lead back from it, so the chain is filled
    // from its end. Empty input starts at -1 and skips the loop.
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(), at = tails.size() - 1; i >= 0; i = previous[i], --at)
        chain[at] = i;
    return chain;
}

} // namespace

bool ServerRow::looksLike(const ServerRow& other) const
{
    // A field that data() exposes has to be compared here, or a change to it would reach the view
    // without a signal. The key, route, servers and bestPingServerId are left out because no role
    // shows them; apply() still stores their new values.
    return kind == other.kind && title == other.title && subtitle == other.subtitle && hint == other.hint
        && accessibilityHint == other.accessibilityHint && flagServerId == other.flagServerId
        && flagCountryCode == other.flagCountryCode && isSelected == other.isSelected && isPremium == other.isPremium
        && showsLteBadge == other.showsLteBadge && transportLabel == other.transportLabel
        && showsPing == other.showsPing && bestPing == other.bestPing;
}

void ServerRow::measure(const QHash<QString, qint64>& measured)
{
    // When none of the servers has a result, both fields are cleared together.
    const std::optional<FastestServer> fastest = fastestServer(servers, measured);
    bestPing = fastest ? std::optional(fastest->milliseconds) : std::nullopt;
    bestPingServerId = fastest ? fastest->serverId : QString();
}

int ServerListRows::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_splice ? m_splice->placed.size() + m_splice->rest.size() - m_splice->restStart : m_rows.size());
}

QVariant ServerListRows::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ServerRow& row = rowAt(index.row());
    switch (role) {
    case KindRole:
        return kindName(row.kind);
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case HintRole:
        return row.hint.value_or(QString());
    case HasHintRole:
        // Tells an empty hint from an absent one, since HintRole gives an empty string for both.
        return row.hint.has_value();
    case AccessibilityHintRole:
        return row.accessibilityHint;
    case FlagServerIdRole:
        return row.flagServerId;
    case FlagCountryCodeRole:
        return row.flagCountryCode;
    case IsSelectedRole:
        return row.isSelected;
    case IsPremiumRole:
        return row.isPremium;
    case ShowsLteBadgeRole:
        return row.showsLteBadge;
    case TransportLabelRole:
        return row.transportLabel;
    case ShowsPingRole:
        return row.showsPing;
    case PingTextRole:
        return pingLabelText(row.bestPing);
    case PingToneRole:
        return pingTone(row.bestPing);
    case PingKnownRole:
        return row.bestPing.has_value();
    case PingAccessibleNameRole:
        return pingAccessibleName(row.bestPing);
    case ShowsChevronRole:
        return row.kind == ServerRow::Kind::group || (row.kind == ServerRow::Kind::card && !row.isSelected);
    case IsSelectableRole:
        return row.kind == ServerRow::Kind::card || row.kind == ServerRow::Kind::group;
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerListRows::roleNames() const
{
    return {
        {KindRole, "kind"},
        {TitleRole, "title"},
        {SubtitleRole, "subtitle"},
        {HintRole, "hint"},
        {HasHintRole, "hasHint"},
        {AccessibilityHintRole, "accessibilityHint"},
        {FlagServerIdRole, "flagServerId"},
        {FlagCountryCodeRole, "flagCountryCode"},
        {IsSelectedRole, "isSelected"},
        {IsPremiumRole, "isPremium"},
        {ShowsLteBadgeRole, "showsLteBadge"},
        {TransportLabelRole, "transportLabel"},
        {ShowsPingRole, "showsPing"},
        {PingTextRole, "pingText"},
        {PingToneRole, "pingTone"},
        {PingKnownRole, "pingKnown"},
        {PingAccessibleNameRole, "pingAccessibleName"},
        {ShowsChevronRole, "showsChevron"},
        {IsSelectableRole, "isSelectable"},
    };
}

// For old rows a, b, c and new rows c, a, b, d, the positions are 1, 2, 0: a and b stay, c is
// removed from row 2, then c is inserted at row 0 and d at row 3.
void ServerListRows::apply(QList<ServerRow> rows)
{
    const qsizetype before = m_rows.size();
    // Keys are made unique, so that a server listed twice still matches itself.
    QHash<QString, int> uses;
    // The first use of a key stays as it is and later ones get a number, so a, a becomes a, a#1.
    // Duplicates are therefore matched by their order among themselves.
    for (ServerRow& row : rows) {
        const int seen = uses[row.key]++;
        if (seen > 0)
            row.key += u'#' + QString::number(seen);
    }
    QHash<QString, qsizetype> newPosition;
    newPosition.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        newPosition.insert(rows[i].key, i);

    // The old rows that stay are the longest run of them already in the new order; the rest go.
    QList<qsizetype> candidates;
    // Runs parallel to candidates: the new position of each old row whose key is still present.
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (const auto found = newPosition.constFind(m_rows[i].key); found != newPosition.constEnd()) {
            candidates.append(i);
            positions.append(*found);
        }
    std::vector<bool> keep(size_t(m_rows.size()), false);
    for (const qsizetype at : longestIncreasing(positions))
        keep[size_t(candidates[at])] = true;

    // The rows go from the old set to the new one through a splice, so that each step costs only the rows it
    // touches and the view reads, at every signal, the rows as announced so far.
    m_splice.emplace();
    ServerRowSplice& splice = *m_splice;
    splice.rest = std::move(m_rows);
    m_rows = {};
    for (qsizetype i = 0; i < splice.rest.size();) {
        if (keep[size_t(i)]) {
            splice.placed.append(std::move(splice.rest[i]));
            // Advances together with the append, so the row count stays the same and the
            // moved-from row is no longer read.
            splice.restStart = ++i;
            continue;
        }
        qsizetype j = i;
        while (j < splice.rest.size() && !keep[size_t(j)])
            ++j;
        const int first = int(splice.placed.size());
        beginRemoveRows({}, first, first + int(j - i) - 1);
        // The rows must leave the count between the begin and end calls, as the model contract
        // requires; moving restStart drops the whole run without shifting the others.
        splice.restStart = j;
        endRemoveRows();
        i = j;
    }

    // What stays is in the new order: everything between is inserted, and what stays may have changed.
    splice.rest = std::move(splice.placed);
    splice.placed = {};
    splice.placed.reserve(rows.size());
    splice.restStart = 0;
    const auto staysNext = [&splice](const ServerRow& row) {
        return splice.restStart < splice.rest.size() && splice.rest[splice.restStart].key == row.key;
    };
    QList<int> changed;
    for (qsizetype next = 0; next < rows.size();) {
        if (staysNext(rows[next])) {
            // placed only grows at its end, so its size here is already the row's final index. The
            // signal waits until the splice is gone.
            if (!splice.rest[splice.restStart].looksLike(rows[next]))
                changed.append(int(splice.placed.size()));
            splice.placed.append(std::move(rows[next]));
            ++splice.restStart;
            ++next;
            continue;
        }
        qsizetype end = next;
        while (end < rows.size() && !staysNext(rows[end]))
            ++end;
        const int first = int(splice.placed.size());
        beginInsertRows({}, first, first + int(end - next) - 1);
        for (qsizetype i = next; i < end; ++i)
            splice.placed.append(std::move(rows[i]));
        endInsertRows();
        next = end;
    }
    m_rows = std::move(splice.placed);
    m_splice.reset();

    // The indexes are ascending, so neighbours share one signal: 1, 2, 5 gives 1 to 2 and then 5.
    for (qsizetype i = 0; i < changed.size();) {
        qsizetype j = i;
        while (j + 1 < changed.size() && changed[j + 1] == changed[j] + 1)
            ++j;
        Q_EMIT dataChanged(index(changed[i]), index(changed[j]));
        i = j + 1;
    }
    // The index holds row numbers, so it must be rebuilt whenever rows may have moved.
    indexServers();
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

void ServerListRows::updatePing(const QString& serverId, const QHash<QString, qint64>& measured)
{
    const auto found = m_pingRows.constFind(serverId);
    if (found == m_pingRows.constEnd())
        return;
    for (const int at : *found) {
        ServerRow& row = m_rows[at];
        const std::optional<qint64> before = row.bestPing;
        const auto value = measured.constFind(serverId);
        // A lower value, or the first one, wins without looking at the row's other servers. With a
        // best of 40, a result of 30 is taken at once, while 70 from a server that is not the best
        // changes nothing.
        if (value != measured.constEnd() && (!row.bestPing || *value < *row.bestPing)) {
            row.bestPing = *value;
            row.bestPingServerId = serverId;
        } else if (serverId == row.bestPingServerId) {
            // The best server did not improve, so another one may now lead and the whole row is
            // measured again.
            row.measure(measured);
        }
        if (row.bestPing == before)
            continue;
        // These are the roles computed from bestPing; a new one that depends on it belongs in this
        // list too.
        Q_EMIT dataChanged(index(at), index(at), {PingTextRole, PingToneRole, PingKnownRole, PingAccessibleNameRole});
    }
}

int ServerListRows::nextSelectable(int from, int step) const
{
    // A start of -1 with step 1 finds the first selectable row, and a start of count() with step
    // -1 finds the last.
    for (int at = from + step; at >= 0 && at < count(); at += step)
        if (m_rows[at].kind == ServerRow::Kind::card || m_rows[at].kind == ServerRow::Kind::group)
            return at;
    return from;
}

const ServerRow& ServerListRows::rowAt(qsizetype row) const
{
    if (!m_splice)
        return m_rows.at(row);
    // Rows past the placed ones continue in rest, offset by restStart: with 2 placed and restStart
    // 3, row 2 is rest[3].
    return row < m_splice->placed.size() ? m_splice->placed.at(row)
                                         : m_splice->rest.at(m_splice->restStart + row - m_splice->placed.size());
}

void ServerListRows::indexServers()
{
    m_pingRows.clear();
    // Rows that show no latency are left out, so updatePing() never touches them.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].showsPing)
            for (const Server& server : m_rows[i].servers)
                m_pingRows[server.id].append(int(i));
}

} // namespace tavik
