/*
 * Backs the test fakes with plain in-memory containers, so that a test can prepare state, run the
 * code under test and look at what was left behind. The keychain checks its refusal switches
 * before it touches an item, and so reports the same kinds of status for a locked store, a missing
 * item and a duplicate. The key-value store builds its update from its own read, write and remove.
 */
#include "support/Fakes.h"

namespace tavik::test {

std::optional<QVariant> MemoryKeyValueStore::value(const QString& key) const
{
    auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? std::nullopt : std::optional(*it);
}

bool MemoryKeyValueStore::setValue(const QString& key, const QVariant& value)
{
    // A value that storableValue turns down leaves the key's earlier value in place.
    auto stored = storableValue(value);
    if (!stored)
        return false;
    m_values.insert(key, *stored);
    return true;
}

void MemoryKeyValueStore::remove(const QString& key)
{
    m_values.remove(key);
}

QStringList MemoryKeyValueStore::keys() const
{
    return m_values.keys();
}

void MemoryKeyValueStore::update(const QString& key, const Change& change)
{
    // The change sees nullopt for a missing key, and answering nullopt deletes the key.
    auto next = change(value(key));
    if (next)
        setValue(key, *next);
    else
        remove(key);
}

Keychain::Item FakeKeychain::read(const QString& account)
{
    // Counted before the lock is looked at, so refused calls count too.
    ++calls;
    if (locked)
        return {Status::unavailable, {}};
    auto it = items.constFind(account);
    if (it == items.constEnd())
        return {Status::notFound, {}};
    return {Status::ok, *it};
}

Keychain::Status FakeKeychain::add(const QString& account, const QByteArray& data)
{
    ++calls;
    if (locked || refuseAdds)
        return Status::unavailable;
    if (items.contains(account))
        return Status::duplicate;
    items.insert(account, data);
    return Status::ok;
}

Keychain::Status FakeKeychain::addForService(const QString& account, const QByteArray& data, const QString& service)
{
    // Counts as one call, through add. A duplicate keeps the service recorded earlier.
    const Status added = add(account, data);
    if (added == Status::ok)
        services.insert(account, service);
    return added;
}

Keychain::Status FakeKeychain::update(const QString& account, const QByteArray& data)
{
    ++calls;
    if (locked)
        return Status::unavailable;
    if (!items.contains(account))
        return Status::notFound;
    items.insert(account, data);
    return Status::ok;
}

Keychain::Status FakeKeychain::remove(const QString& account)
{
    ++calls;
    if (locked)
        return Status::unavailable;
    services.remove(account);
    return items.remove(account) ? Status::ok : Status::notFound;
}

Task<QList<QHostAddress>> FakeNameResolver::lookupIPv4(QString host, std::stop_token)
{
    // Noted before answering, so hosts without an answer, which get an empty list, are recorded as
    // well.
    asked.append(host);
    co_return answers.value(host);
}

} // namespace tavik::test
