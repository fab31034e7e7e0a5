// Which of the notification server's ids belongs to which of the application's own identifiers, and the payload of
// each notification still on screen. The server numbers notifications itself and tells every client about every
// click and close; only the ids written here are the application's.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace tavik {

class NotificationLedger {
public:
    // The server's id of the notification shown under the identifier, while it is on screen.
    std::optional<quint32> serverId(const QString& identifier) const;
    // The payload of one of the application's notifications; none for another client's.
    std::optional<QVariantMap> payload(quint32 serverId) const;

    // The identifiers of the notifications on screen whose payload's "type" is this text.
    QStringList identifiersOfType(const QString& type) const;

    // The server showed a notification under this id, perhaps in place of the identifier's earlier one.
    void shown(const QString& identifier, quint32 serverId, QVariantMap payload);
    // The server closed it, for whatever reason.
    void closed(quint32 serverId);

private:
    struct Entry {
        QString identifier;
        QVariantMap payload;
    };

    QHash<QString, quint32> m_serverIds;
    QHash<quint32, Entry> m_entries;
};

} // namespace tavik
