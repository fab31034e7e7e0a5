#include "platform/linux/SqliteKeyValueStore.h"

#include "platform/linux/PrivateFiles.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tavik {

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcStore, "tavik.store")

namespace {

// Values are kept in Qt's own binary form, at a fixed version so that every build reads what any other wrote.
constexpr auto streamVersion = QDataStream::Qt_6_0;
// How long a write waits for another process's transaction to end before it gives up.
constexpr int busyTimeoutMs = 10000;
// SQLite's primary result codes that mean the file itself is damaged.
constexpr int sqliteCorrupt = 11;
constexpr int sqliteNotADatabase = 26;

QString typeName(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return u"bool"_s;
    case QMetaType::LongLong:
        return u"integer"_s;
    case QMetaType::Double:
        return u"double"_s;
    case QMetaType::QString:
        return u"text"_s;
    case QMetaType::QDateTime:
        return u"date"_s;
    case QMetaType::QByteArray:
        return u"data"_s;
    case QMetaType::QVariantList:
        return u"list"_s;
    case QMetaType::QVariantMap:
        return u"map"_s;
    default:
        return {};
    }
}

QByteArray encode(const QVariant& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(streamVersion);
    stream << value;
    return bytes;
}

std::optional<QVariant> decode(const QString& type, const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(streamVersion);
    QVariant value;
    stream >> value;
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return std::nullopt;
    auto stored = storableValue(value);
    if (!stored || typeName(*stored) != type)
        return std::nullopt;
    return stored;
}

bool isDamage(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == sqliteCorrupt || code == sqliteNotADatabase;
}

// Holds an advisory lock beside the store while it is opened, so that one process at a time checks the file and sets
// a damaged one aside; otherwise one could move away the fresh store that another has just made.
class OpeningLock {
public:
    explicit OpeningLock(const QString& path)
        : m_descriptor(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_descriptor >= 0 && ::flock(m_descriptor, LOCK_EX) != 0) {
            ::close(m_descriptor);
            m_descriptor = -1;
        }
    }
    ~OpeningLock()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    OpeningLock(const OpeningLock&) = delete;
    OpeningLock& operator=(const OpeningLock&) = delete;

    bool held() const { return m_descriptor >= 0; }

private:
    int m_descriptor;
};

enum class Opening { ok, damaged, failed };

Opening openFile(const QString& connection, const QString& path)
{
    // SQLite gives the journal files it makes the mode of the database file; ones left by an older build are narrowed.
    if (!makePrivateFile(path)) {
        qCWarning(lcStore) << "Cannot create the store" << path;
        return Opening::failed;
    }
    for (const QString& journal : {path + u"-wal"_s, path + u"-shm"_s}) {
        if (QFile::exists(journal))
            QFile::setPermissions(journal, QFile::ReadOwner | QFile::WriteOwner);
    }
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
    database.setDatabaseName(path);
    database.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(busyTimeoutMs));
    if (!database.open()) {
        qCWarning(lcStore) << "Cannot open the store" << path << database.lastError().text();
        return isDamage(database.lastError()) ? Opening::damaged : Opening::failed;
    }
    QSqlQuery query(database);
    const QString statements[] = {
        u"PRAGMA journal_mode = WAL"_s,
        u"PRAGMA synchronous = FULL"_s,
        // What is deleted or overwritten is zeroed, not left in free space for anyone who reads the file.
        u"PRAGMA secure_delete = ON"_s,
        u"PRAGMA quick_check"_s,
        u"CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value BLOB NOT NULL)"_s,
    };
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            qCWarning(lcStore) << "Cannot prepare the store" << path << query.lastError().text();
            return isDamage(query.lastError()) ? Opening::damaged : Opening::failed;
        }
        if (statement.endsWith(u"quick_check"_s) && (!query.next() || query.value(0).toString() != u"ok"_s)) {
            qCWarning(lcStore) << "The store" << path << "fails its integrity check";
            return Opening::damaged;
        }
        query.finish();
    }
    return Opening::ok;
}

void closeConnection(const QString& connection)
{
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
}

// Moves a damaged file and its journal beside it, under a name that says so, so that nothing is lost for good.
void setAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    QString target = u"%1.damaged-%2"_s.arg(path, stamp);
    for (int attempt = 2; QFile::exists(target); ++attempt)
        target = u"%1.damaged-%2-%3"_s.arg(path, stamp).arg(attempt);
    QFile::rename(path, target);
    QFile::rename(path + u"-wal"_s, target + u"-wal"_s);
    QFile::remove(path + u"-shm"_s);
    qCWarning(lcStore) << "The store" << path << "was damaged; it is set aside as" << target
                       << "and a fresh one is made";
}

struct Read {
    bool ok = false;
    std::optional<QVariant> value;
};

Read readValue(const QSqlDatabase& database, const QString& key)
{
    QSqlQuery query(database);
    query.prepare(u"SELECT type, value FROM entries WHERE key = ?"_s);
    query.addBindValue(key);
    if (!query.exec()) {
        qCWarning(lcStore) << "Cannot read" << key << query.lastError().text();
        return {};
    }
    if (!query.next())
        return {true, std::nullopt};
    auto value = decode(query.value(0).toString(), query.value(1).toByteArray());
    if (!value)
        qCWarning(lcStore) << "The stored value of" << key << "cannot be read and counts as absent";
    return {true, value};
}

bool writeValue(const QSqlDatabase& database, const QString& key, const QVariant& stored)
{
    QSqlQuery query(database);
    query.prepare(u"INSERT OR REPLACE INTO entries (key, type, value) VALUES (?, ?, ?)"_s);
    query.addBindValue(key);
    query.addBindValue(typeName(stored));
    query.addBindValue(encode(stored));
    if (!query.exec()) {
        qCWarning(lcStore) << "Cannot write" << key << query.lastError().text();
        return false;
    }
    return true;
}

bool eraseValue(const QSqlDatabase& database, const QString& key)
{
    QSqlQuery query(database);
    query.prepare(u"DELETE FROM entries WHERE key = ?"_s);
    query.addBindValue(key);
    if (!query.exec()) {
        qCWarning(lcStore) << "Cannot remove" << key << query.lastError().text();
        return false;
    }
    return true;
}

bool execute(const QSqlDatabase& database, const QString& statement)
{
    QSqlQuery query(database);
    if (!query.exec(statement)) {
        qCWarning(lcStore) << statement << "failed:" << query.lastError().text();
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::open(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!makePrivateFolder(QFileInfo(absolute).absolutePath())) {
        qCWarning(lcStore) << "Cannot make the folder of the store" << absolute;
        return nullptr;
    }
    const OpeningLock lock(absolute + u".lock"_s);
    if (!lock.held()) {
        qCWarning(lcStore) << "Cannot lock the store" << absolute;
        return nullptr;
    }
    const QString connection = u"tavik.store."_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Opening opening = openFile(connection, absolute);
    if (opening == Opening::damaged) {
        closeConnection(connection);
        setAside(absolute);
        opening = openFile(connection, absolute);
    }
    if (opening != Opening::ok) {
        closeConnection(connection);
        return nullptr;
    }
    return std::unique_ptr<SqliteKeyValueStore>(new SqliteKeyValueStore(absolute, connection));
}

SqliteKeyValueStore::SqliteKeyValueStore(QString path, QString connection)
    : m_path(std::move(path))
    , m_connection(std::move(connection))
{
}

SqliteKeyValueStore::~SqliteKeyValueStore()
{
    closeConnection(m_connection);
}

std::optional<QVariant> SqliteKeyValueStore::value(const QString& key) const
{
    return readValue(QSqlDatabase::database(m_connection, false), key).value;
}

bool SqliteKeyValueStore::setValue(const QString& key, const QVariant& value)
{
    const auto stored = storableValue(value);
    return stored && writeValue(QSqlDatabase::database(m_connection, false), key, *stored);
}

void SqliteKeyValueStore::remove(const QString& key)
{
    eraseValue(QSqlDatabase::database(m_connection, false), key);
}

QStringList SqliteKeyValueStore::keys() const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    QStringList keys;
    if (!query.exec(u"SELECT key FROM entries ORDER BY key"_s)) {
        qCWarning(lcStore) << "Cannot list the keys" << query.lastError().text();
        return keys;
    }
    while (query.next())
        keys.append(query.value(0).toString());
    return keys;
}

void SqliteKeyValueStore::update(const QString& key, const Change& change)
{
    const QSqlDatabase database = QSqlDatabase::database(m_connection, false);
    // An immediate transaction takes the write lock before the read, so no other writer comes between the two.
    if (!execute(database, u"BEGIN IMMEDIATE"_s))
        return;
    bool written = false;
    try {
        const Read current = readValue(database, key);
        // A failed read must not pass for an absent value, or the change would start over from nothing.
        if (current.ok) {
            const auto next = change(current.value);
            const auto stored = next ? storableValue(*next) : std::nullopt;
            if (!next)
                written = eraseValue(database, key);
            else if (stored)
                written = writeValue(database, key, *stored);
            else
                qCWarning(lcStore) << "The new value of" << key << "cannot be stored; the old one stays";
        }
    } catch (...) {
        execute(database, u"ROLLBACK"_s);
        throw;
    }
    if (!written || !execute(database, u"COMMIT"_s))
        execute(database, u"ROLLBACK"_s);
}

void SqliteKeyValueStore::scrub()
{
    // The log of recent writes still holds the pages as they were; folded into the file and emptied, it holds none.
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s))
        qCWarning(lcStore) << "Cannot fold the write log into" << m_path << query.lastError().text();
}

} // namespace tavik
