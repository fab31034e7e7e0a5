// A typed key-value store: the user's preferences, or the suite shared with the tunnel service. A value comes back
// as the type it was stored as, also in another process: Booleans, integers, doubles, texts, dates, data, lists and
// maps stay apart. Lists and maps nest and hold only those types.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace tavik {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual std::optional<QVariant> value(const QString& key) const = 0;
    // A value of a type that cannot be stored is refused: false, and the old value stays.
    virtual bool setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual QStringList keys() const = 0;

    // Reads, changes and writes one key as one step: no other writer, in this process or another, comes between.
    // The change gets the current value and gives the new one, or none to remove the key.
    using Change = std::function<std::optional<QVariant>(const std::optional<QVariant>&)>;
    virtual void update(const QString& key, const Change& change) = 0;

    // Leaves nothing of what was removed or overwritten in the store's files, as a sign-out needs. A store that keeps
    // nothing on disk has nothing to do.
    virtual void scrub() { }

    // Typed readers give absent unless the stored value has that type.
    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    // An integer is a number too.
    std::optional<double> number(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QVariantList> list(const QString& key) const;
    std::optional<QVariantMap> map(const QString& key) const;
    // A list that holds texts only.
    std::optional<QStringList> stringList(const QString& key) const;

    void set(const QString& key, bool value) { setValue(key, QVariant(value)); }
    void set(const QString& key, int value) { setValue(key, QVariant(qint64(value))); }
    void set(const QString& key, qint64 value) { setValue(key, QVariant(value)); }
    void set(const QString& key, double value) { setValue(key, QVariant(value)); }
    void set(const QString& key, const QString& value) { setValue(key, QVariant(value)); }
    void set(const QString& key, const char16_t* value) { setValue(key, QVariant(QString::fromUtf16(value))); }
    void set(const QString& key, const QDateTime& value) { setValue(key, QVariant(value)); }
    void set(const QString& key, const QByteArray& value) { setValue(key, QVariant(value)); }
    void set(const QString& key, const QVariantList& value) { setValue(key, QVariant(value)); }
    void set(const QString& key, const QVariantMap& value) { setValue(key, QVariant(value)); }
    void set(const QString& key, const QStringList& value);
};

// The stored form of a value: int becomes a 64-bit integer, a text list becomes a list of texts, and a value of a
// type that a store cannot hold (or that nests one) gives absent.
std::optional<QVariant> storableValue(const QVariant& value);

// The application group: the suite and the folder that the application shares with the tunnel service.
class AppGroup {
public:
    virtual ~AppGroup() = default;
    // None when the suite cannot be opened.
    virtual KeyValueStore* suite() = 0;
    // None when the container is unavailable.
    virtual std::optional<QString> containerPath() const = 0;
};

} // namespace tavik
