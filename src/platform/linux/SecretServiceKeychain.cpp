/*
 * Keeps secrets as items in the default collection of the Secret Service, through a service object
 * whose prompts fail at once. Reading, adding, updating and removing each begin with find(), which
 * sorts an account into found, missing or unavailable, and go on to the item only when that answer
 * allows it. find() gets its service from connection() and drops it through forget() when a call
 * fails, so the next operation opens another. The small owning classes release the GLib objects on
 * each early return. The members have no lock, and the calls block the calling thread.
 */
#include "platform/linux/SecretServiceKeychain.h"

#include <QLoggingCategory>

#include <libsecret/secret.h>
#include <vector>

namespace tavik {

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcKeychain, "tavik.keychain")

namespace {

constexpr const char* application = "tavik";
constexpr const char* contentType = "application/octet-stream";

// Built once and kept for the life of the process, since libsecret is given its address. The
// value-initialised struct leaves the remaining attribute slots null, and a null name is what ends
// the list.
const SecretSchema& passwordSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema made {};
        made.name = "tavik.Password";
        // Items are found by their two attributes alone, whichever schema name they were stored under.
        made.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        made.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        // libsecret checks attributes against the schema when an item is created, so this one must
        // be declared although find() never searches by it.
        made.attributes[2] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return schema;
}

void refuse(GError** error)
{
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "the keychain does not prompt");
}

// A Secret Service whose prompts are refused at once: a call that needs the user to unlock fails instead of waiting.
GType quietServiceType()
{
    // GObject refuses a second type of the same name, so registration sits in a static, which also
    // holds when two threads arrive together. The instance and class sizes are the parent's,
    // because only virtual functions are replaced.
    static const GType type = g_type_register_static_simple(
        SECRET_TYPE_SERVICE, "TavikQuietSecretService", sizeof(SecretServiceClass),
        [](gpointer klass, gpointer) {
            auto* service = static_cast<SecretServiceClass*>(klass);
            // Null together with a set error is how GLib reports failure, so the call that wanted
            // the prompt fails with this error.
            service->prompt_sync
                = [](SecretService*, SecretPrompt*, GCancellable*, const GVariantType*, GError** error) -> GVariant* {
                refuse(error);
                return nullptr;
            };
            // The asynchronous form must still answer through the callback, so the refusal travels
            // in a task and prompt_finish hands it on.
            service->prompt_async = [](SecretService* self, SecretPrompt*, const GVariantType*, GCancellable*,
                                        GAsyncReadyCallback callback, gpointer userData) {
                GTask* task = g_task_new(self, nullptr, callback, userData);
                GError* error = nullptr;
                refuse(&error);
                // The task takes over the error, so it is not freed here. The unref gives up only
                // this function's reference; GTask keeps its own until the callback has run.
                g_task_return_error(task, error);
                g_object_unref(task);
            };
            service->prompt_finish = [](SecretService*, GAsyncResult* result, GError** error) {
                return static_cast<GVariant*>(g_task_propagate_pointer(reinterpret_cast<GTask*>(result), error));
            };
        },
        sizeof(SecretService), nullptr, GTypeFlags(0));
    return type;
}

// Owns the error of a GLib call. GLib wants the location null when a call starts, so one object
// may serve a second call only if the first set no error, as find() relies on.
class Failure {
public:
    Failure() = default;
    ~Failure()
    {
        if (m_error)
            g_error_free(m_error);
    }
    Failure(const Failure&) = delete;
    Failure& operator=(const Failure&) = delete;

    GError** out() { return &m_error; }
    bool failed() const { return m_error != nullptr; }
    QString text() const { return m_error ? QString::fromUtf8(m_error->message) : u"no answer"_s; }

private:
    GError* m_error = nullptr;
};

template <typename T> struct Unref {
    void operator()(T* object) const { g_object_unref(object); }
};
// Takes over a full reference without adding one. Null is fine, since unique_ptr then skips the
// deleter.
template <typename T> using Owned = std::unique_ptr<T, Unref<T>>;

// The table has no destroy functions and only borrows its keys and values, so the UTF-8 copies
// live beside it as members and the object must outlast each call given table().
class Attributes {
public:
    explicit Attributes(const QString& account, const QString& service = {})
        : m_account(account.toUtf8())
        , m_service(service.toUtf8())
        , m_table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(m_table, const_cast<char*>("application"), const_cast<char*>(application));
        g_hash_table_insert(m_table, const_cast<char*>("account"), m_account.data());
        if (!m_service.isEmpty())
            g_hash_table_insert(m_table, const_cast<char*>("service"), m_service.data());
    }
    ~Attributes() { g_hash_table_unref(m_table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    GHashTable* table() const { return m_table; }

private:
    QByteArray m_account;
    QByteArray m_service;
    GHashTable* m_table;
};

// The value holds its own copy of the bytes. The length is passed explicitly, so data containing
// zero bytes is stored whole.
class Secret {
public:
    explicit Secret(const QByteArray& data)
        : m_value(secret_value_new(data.constData(), data.size(), contentType))
    {
    }
    ~Secret() { secret_value_unref(m_value); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    SecretValue* value() const { return m_value; }

private:
    SecretValue* m_value;
};

} // namespace

struct SecretServiceKeychain::Connection {
    Owned<SecretService> service;
};

// Starts as unavailable, so an early return from find() is a refusal. With ok there is at least
// one item, which read() needs for front(); with notFound there is none.
struct SecretServiceKeychain::Lookup {
    Status status = Status::unavailable;
    std::vector<Owned<SecretItem>> items;
};

SecretServiceKeychain::SecretServiceKeychain()
    : m_opening(std::async(std::launch::async, [] { return openConnection(); }))
{
}

// Defined here, where Connection is complete. If the first connection was never taken, destroying
// its future waits for the worker to finish.
SecretServiceKeychain::~SecretServiceKeychain() = default;

std::unique_ptr<SecretServiceKeychain::Connection> SecretServiceKeychain::openConnection()
{
    Failure failure;
    SecretService* service
        = secret_service_open_sync(quietServiceType(), nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, failure.out());
    if (!service) {
        qCWarning(lcKeychain) << "The Secret Service is unavailable:" << failure.text();
        return nullptr;
    }
    return std::make_unique<Connection>(Connection {Owned<SecretService>(service)});
}

// The first call waits for the worker and empties the future, so it is taken once. If the worker
// brought nothing, another attempt follows at once on the calling thread. The pointer is borrowed
// and ends with forget().
SecretServiceKeychain::Connection* SecretServiceKeychain::connection()
{
    if (m_opening.valid())
        m_connection = m_opening.get();
    if (!m_connection)
        m_connection = openConnection();
    return m_connection.get();
}

void SecretServiceKeychain::forget()
{
    m_connection.reset();
}

// Matches by account and application, and answers ok only if no match is locked. With two matches,
// one of them locked, both are listed but the status stays unavailable; with both open it is ok,
// and the caller gets both.
SecretServiceKeychain::Lookup SecretServiceKeychain::find(const QString& account)
{
    Lookup lookup;
    Connection* reached = connection();
    if (!reached)
        return lookup;
    const Attributes attributes(account);
    Failure failure;
    // Locked items are listed too, without unlocking them, so that a locked item is never taken for a missing one.
    GList* found = secret_service_search_sync(reached->service.get(), &passwordSchema(), attributes.table(),
        SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, failure.out());
    // An empty result is a null list too, so only the error tells a failed search from one without
    // matches.
    if (!found && failure.failed()) {
        qCWarning(lcKeychain) << "The keychain cannot be searched:" << failure.text();
        forget();
        return lookup;
    }
    bool locked = false;
    for (GList* element = found; element; element = element->next) {
        auto* item = static_cast<SecretItem*>(element->data);
        locked = locked || secret_item_get_locked(item);
        // The search hands over a reference to each item, which Owned takes here. The list is
        // therefore freed below without its elements.
        lookup.items.emplace_back(item);
    }
    g_list_free(found);
    if (locked)
        return lookup;
    if (!lookup.items.empty()) {
        lookup.status = Status::ok;
        return lookup;
    }
    // Nothing found in a locked default collection may only mean that it hides the item.
    Owned<SecretCollection> collection(secret_collection_for_alias_sync(
        reached->service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, failure.out()));
    if (failure.failed()) {
        qCWarning(lcKeychain) << "The default collection cannot be reached:" << failure.text();
        forget();
        return lookup;
    }
    // No collection and no error means that no default is set, which counts as notFound.
    // addForService() still answers unavailable then, having nowhere to put the item.
    if (!collection || !secret_collection_get_locked(collection.get()))
        lookup.status = Status::notFound;
    return lookup;
}

// Where several items match, the first one's secret is returned.
Keychain::Item SecretServiceKeychain::read(const QString& account)
{
    const Lookup lookup = find(account);
    if (lookup.status != Status::ok)
        return {lookup.status, {}};
    SecretValue* value = secret_item_get_secret(lookup.items.front().get());
    if (!value)
        return {Status::unavailable, {}};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // The bytes belong to the value, so they are copied before its reference is dropped.
    QByteArray data(bytes, qsizetype(length));
    secret_value_unref(value);
    return {Status::ok, data};
}

Keychain::Status SecretServiceKeychain::add(const QString& account, const QByteArray& data)
{
    return addForService(account, data, QString());
}

// Duplicates are judged by account alone: once "a" is stored for service "x", adding "a" for "y"
// answers duplicate and leaves the stored item as it was.
Keychain::Status SecretServiceKeychain::addForService(
    const QString& account, const QByteArray& data, const QString& service)
{
    const Lookup lookup = find(account);
    if (lookup.status != Status::notFound)
        return lookup.status == Status::ok ? Status::duplicate : lookup.status;
    Failure failure;
    // m_connection is set here, because find() answers notFound only after reaching the service
    // and without calling forget().
    Owned<SecretCollection> collection(secret_collection_for_alias_sync(
        m_connection->service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, failure.out()));
    if (!collection || secret_collection_get_locked(collection.get())) {
        qCWarning(lcKeychain) << "The default collection is missing or locked";
        return Status::unavailable;
    }
    const Attributes attributes(account, service);
    const Secret secret(data);
    const QByteArray label = (u"Tavik VPN: "_s + account).toUtf8();
    Owned<SecretItem> item(secret_item_create_sync(collection.get(), &passwordSchema(), attributes.table(),
        label.constData(), secret.value(), SECRET_ITEM_CREATE_NONE, nullptr, failure.out()));
    if (!item) {
        qCWarning(lcKeychain) << "The item cannot be added:" << failure.text();
        return Status::unavailable;
    }
    return Status::ok;
}

// Writes the secret to each matching item, so that read() gets the new one whichever comes first.
// A failure ends the loop, and the items before it keep the new secret.
Keychain::Status SecretServiceKeychain::update(const QString& account, const QByteArray& data)
{
    const Lookup lookup = find(account);
    if (lookup.status != Status::ok)
        return lookup.status;
    const Secret secret(data);
    for (const auto& item : lookup.items) {
        Failure failure;
        if (!secret_item_set_secret_sync(item.get(), secret.value(), nullptr, failure.out())) {
            qCWarning(lcKeychain) << "The item cannot be changed:" << failure.text();
            return Status::unavailable;
        }
    }
    return Status::ok;
}

// Deletes each match, since one left behind would be found again by the next read(). As in
// update(), a failure ends the loop and the earlier items stay deleted.
Keychain::Status SecretServiceKeychain::remove(const QString& account)
{
    const Lookup lookup = find(account);
    if (lookup.status != Status::ok)
        return lookup.status;
    for (const auto& item : lookup.items) {
        Failure failure;
        if (!secret_item_delete_sync(item.get(), nullptr, failure.out())) {
            qCWarning(lcKeychain) << "The item cannot be removed:" << failure.text();
            return Status::unavailable;
        }
    }
    return Status::ok;
}

} // namespace tavik
