// A typed key-value store in one SQLite file in WAL mode, shared safely by several processes. Every read goes to the
// file, so a write by another process is seen at once; each write is one transaction, so a crash leaves the old
// value or the new; update() holds the write lock from its read to its write. The folder is made 0700 and the files
// 0600. A file that is not a database or fails its integrity check is set aside beside it and a fresh one is made.
//
// One store object owns one connection and is used from the thread that opened it.
#pragma once

#include "platform/KeyValueStore.h"

#include <memory>

namespace tavik {

class SqliteKeyValueStore : public KeyValueStore {
public:
    // None when the file cannot be opened or made.
    static std::unique_ptr<SqliteKeyValueStore> open(const QString& path);
    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    std::optional<QVariant> value(const QString& key) const override;
    bool setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    QStringList keys() const override;
    // The change runs inside the transaction and must not use this store itself.
    void update(const QString& key, const Change& change) override;
    void scrub() override;

    const QString& path() const { return m_path; }

private:
    SqliteKeyValueStore(QString path, QString connection);

    QString m_path;
    QString m_connection;
};

} // namespace tavik
