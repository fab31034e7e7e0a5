// What the profile screen keeps between runs, so that it shows the account at once and offline: the user, the
// avatar's bytes and the passkeys. The sign-out reset removes all three. A stored value that no longer reads is
// treated as none.
#pragma once

#include "api/ReplyRecords.h"
#include "models/User.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace tavik {

class KeyValueStore;

class ProfileCache {
public:
    static inline const QString kUser = QStringLiteral("profile_user_v1");
    static inline const QString kAvatar = QStringLiteral("profile_avatar_v1");
    static inline const QString kPasskeys = QStringLiteral("profile_passkeys_v1");

    explicit ProfileCache(KeyValueStore& preferences);

    std::optional<User> user() const;
    void saveUser(const User& user);
    std::optional<QByteArray> avatar() const;
    void saveAvatar(const std::optional<QByteArray>& avatar);
    QList<PasskeyItem> passkeys() const;
    void savePasskeys(const QList<PasskeyItem>& passkeys);

private:
    KeyValueStore& m_preferences;
};

} // namespace tavik
