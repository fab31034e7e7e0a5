/*
 * Keeps two hashes in step, identifier to server id and server id to entry, so that a notification
 * can be found from either side. shown() clears whatever the new pair displaces before writing it,
 * and closed() drops both halves together. An id that is not held gives none on lookup and is
 * ignored on close.
 */
#include "platform/linux/NotificationLedger.h"

namespace tavik {

std::optional<quint32> NotificationLedger::serverId(const QString& identifier) const
{
    const auto found = m_serverIds.constFind(identifier);
    return found == m_serverIds.cend() ? std::nullopt : std::optional(*found);
}

std::optional<QVariantMap> NotificationLedger::payload(quint32 serverId) const
{
    const auto found = m_entries.constFind(serverId);
    return found == m_entries.cend() ? std::nullopt : std::optional(found->payload);
}

void NotificationLedger::shown(const QString& identifier, quint32 serverId, QVariantMap payload)
{
    // A server may answer a replacement with a new id, when the old notification had gone meanwhile.
    if (const std::optional<quint32> earlier = this->serverId(identifier); earlier && *earlier != serverId)
        m_entries.remove(*earlier);
    // And it may reuse an id that an identifier of ours still held.
    if (const auto previous = m_entries.constFind(serverId); previous != m_entries.cend())
        m_serverIds.remove(previous->identifier);
    // When the identifier keeps its id, the step above has just removed its own mapping, and this
    // insert puts it back.
    m_serverIds.insert(identifier, serverId);
    m_entries.insert(serverId, Entry {identifier, std::move(payload)});
}

void NotificationLedger::closed(quint32 serverId)
{
    const auto found = m_entries.constFind(serverId);
    if (found == m_entries.cend())
        return;
    // The identifier is read out of the entry, so its mapping goes before the entry does.
    m_serverIds.remove(found->identifier);
    m_entries.erase(found);
}

QStringList NotificationLedger::identifiersOfType(const QString& type) const
{
    QStringList identifiers;
    for (const Entry& entry : m_entries) {
        const QVariant value = entry.payload.value(QStringLiteral("type"));
        // The type check keeps a number 5 from matching the text "5", which toString() alone would
        // allow.
        if (value.typeId() == QMetaType::QString && value.toString() == type)
            identifiers.append(entry.identifier);
    }
    return identifiers;
}

} // namespace tavik
