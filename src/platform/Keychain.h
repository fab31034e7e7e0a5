// Generic-password items of the user's keychain, one item per account name. A keychain that is locked or absent
// answers "unavailable", never "not found", so that nothing is overwritten or kept in the clear instead.
#pragma once

#include <QByteArray>
#include <QString>

namespace tavik {

class Keychain {
public:
    enum class Status { ok, notFound, duplicate, unavailable };
    struct Item {
        Status status;
        QByteArray data;
    };

    virtual ~Keychain() = default;

    virtual Item read(const QString& account) = 0;
    // Adds a new item; duplicate when the account has one already.
    virtual Status add(const QString& account, const QByteArray& data) = 0;
    // Adds a new item that also names the service it belongs to. The item is found by its account alone, like every
    // other, so that an item stored earlier without the service is found all the same.
    virtual Status addForService(const QString& account, const QByteArray& data, const QString& /*service*/)
    {
        return add(account, data);
    }
    // Replaces the data of an existing item; notFound when the account has none.
    virtual Status update(const QString& account, const QByteArray& data) = 0;
    virtual Status remove(const QString& account) = 0;
};

} // namespace tavik
