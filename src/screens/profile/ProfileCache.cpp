/*
 * Keeps the user and the passkeys as JSON and the avatar as raw bytes, each under its own key of
 * the shared key-value store. Nothing is held in memory, so each read goes back to the store.
 */
#include "screens/profile/ProfileCache.h"

#include "base/Json.h"
#include "platform/KeyValueStore.h"

namespace tavik {

ProfileCache::ProfileCache(KeyValueStore& preferences)
    : m_preferences(preferences)
{
}

namespace {

template <typename T> std::optional<T> stored(const KeyValueStore& preferences, const QString& key)
{
    const std::optional<QByteArray> data = preferences.data(key);
    if (!data)
        return std::nullopt;
    // Only a decoding error counts as no value; any other exception passes through.
    try {
        return json::decode<T>(*data);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

template <typename T> void store(KeyValueStore& preferences, const QString& key, const T& value)
{
    preferences.set(key, json::write(value));
}

} // namespace

std::optional<User> ProfileCache::user() const
{
    return stored<User>(m_preferences, kUser);
}

void ProfileCache::saveUser(const User& user)
{
    store(m_preferences, kUser, user);
}

std::optional<QByteArray> ProfileCache::avatar() const
{
    return m_preferences.data(kAvatar);
}

void ProfileCache::saveAvatar(const std::optional<QByteArray>& avatar)
{
    // An absent avatar and an empty one both remove the key, so an empty array is never stored
    // from here.
    if (avatar && !avatar->isEmpty())
        m_preferences.set(kAvatar, *avatar);
    else
        m_preferences.remove(kAvatar);
}

QList<PasskeyItem> ProfileCache::passkeys() const
{
    // A missing list and an unreadable one both come back empty.
    return stored<QList<PasskeyItem>>(m_preferences, kPasskeys).value_or(QList<PasskeyItem>());
}

void ProfileCache::savePasskeys(const QList<PasskeyItem>& passkeys)
{
    store(m_preferences, kPasskeys, passkeys);
}

} // namespace tavik
