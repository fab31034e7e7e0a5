// Runs against a real Secret Service; with-keyring.sh gives each test a private one.
#include "platform/linux/SecretServiceKeychain.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

using namespace tavik;
using namespace Qt::StringLiterals;
using Status = Keychain::Status;

namespace {

// The desktop's view of the keyring, through libsecret directly, to arrange and inspect what the keychain sees.
class Keyring : public testing::Test {
protected:
    // A fatal assertion here skips the test body, but googletest still runs TearDown.
    void SetUp() override
    {
        GError* error = nullptr;
        m_service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        ASSERT_NE(m_service, nullptr) << "no Secret Service: " << (error ? error->message : "");
        // An unassigned default alias gives null without setting error, so a null here need not
        // come with a reason.
        m_collection = secret_collection_for_alias_sync(
            m_service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
        ASSERT_NE(m_collection, nullptr) << "no default collection";
        // On a locked keyring the keychain answers unavailable, which would hide the ok, notFound
        // and duplicate that most tests expect.
        ASSERT_FALSE(secret_collection_get_locked(m_collection)) << "the keyring must start unlocked";
    }
    void TearDown() override
    {
        // Either pointer is still null when SetUp stopped early, and g_object_unref must not be
        // given null.
        if (m_collection)
            g_object_unref(m_collection);
        if (m_service)
            g_object_unref(m_service);
    }

    // A failed assertion returns from this helper only; the calling test runs on.
    void lock()
    {
        // A one-element list on the stack: data, next, prev. It borrows the collection and needs
        // no freeing.
        GList objects {m_collection, nullptr, nullptr};
        GError* error = nullptr;
        // The result is the number of objects locked, so 1 means this collection.
        ASSERT_EQ(secret_service_lock_sync(m_service, &objects, nullptr, nullptr, &error), 1)
            << (error ? error->message : "");
    }

    // Every item of the application, locked or not.
    int itemCount() const
    {
        // Made without destroy functions, the table only points at its keys and values, so string
        // literals can go in once const is cast away.
        GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
        g_hash_table_insert(attributes, const_cast<char*>("application"), const_cast<char*>("tavik"));
        // Without SECRET_SEARCH_ALL the search returns at most one item and a duplicate would go
        // uncounted. No unlock flag is passed, so counting leaves a locked keyring locked. A
        // failed search gives a null list, which counts as 0.
        GList* items = secret_service_search_sync(m_service, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, nullptr);
        const int count = int(g_list_length(items));
        g_list_free_full(items, g_object_unref);
        g_hash_table_unref(attributes);
        return count;
    }

    SecretService* m_service = nullptr;
    SecretCollection* m_collection = nullptr;
    SecretServiceKeychain keychain;
};

TEST_F(Keyring, AddsReadsUpdatesAndRemovesItemsByAccount)
{
    // The outer space and the newline would be lost if a value were trimmed on its way.
    const QByteArray token = " token with spaces \n";
    EXPECT_EQ(keychain.read(u"authToken"_s).status, Status::notFound);
    EXPECT_EQ(keychain.update(u"authToken"_s, token), Status::notFound);
    EXPECT_EQ(keychain.remove(u"authToken"_s), Status::notFound);

    EXPECT_EQ(keychain.add(u"authToken"_s, token), Status::ok);
    // The refused add must leave the first value in place, which the next read confirms.
    EXPECT_EQ(keychain.add(u"authToken"_s, "other"), Status::duplicate);
    const auto stored = keychain.read(u"authToken"_s);
    EXPECT_EQ(stored.status, Status::ok);
    EXPECT_EQ(stored.data, token);

    // The explicit length matters: taken as a C string, the literal would end at its first byte, a
    // zero.
    const QByteArray binary("\x00\x01\xff\x80", 4);
    EXPECT_EQ(keychain.update(u"authToken"_s, binary), Status::ok);
    EXPECT_EQ(keychain.read(u"authToken"_s).data, binary);
    EXPECT_EQ(itemCount(), 1);

    // Accounts are apart, also in a keychain object of its own.
    EXPECT_EQ(SecretServiceKeychain().add(u"hwid"_s, "6F1C2E9A-3B4D-4C5E-8F70-1A2B3C4D5E6F"), Status::ok);
    EXPECT_EQ(keychain.read(u"hwid"_s).data, "6F1C2E9A-3B4D-4C5E-8F70-1A2B3C4D5E6F");
    EXPECT_EQ(keychain.read(u"authToken"_s).data, binary);

    // Of the two items only the named one goes, so the count ends at 1 with hwid still readable.
    EXPECT_EQ(keychain.remove(u"authToken"_s), Status::ok);
    EXPECT_EQ(keychain.read(u"authToken"_s).status, Status::notFound);
    EXPECT_EQ(keychain.read(u"hwid"_s).status, Status::ok);
    EXPECT_EQ(itemCount(), 1);
}

TEST_F(Keyring, FindsItemsByTheirTwoAttributesAlone)
{
    // Stored by another tool under another schema name, with the same two attributes.
    static const SecretSchema other = {"org.example.Other", SECRET_SCHEMA_NONE,
        {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}}, 0, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    GError* error = nullptr;
    // libsecret also stores the schema's name with the item, so a lookup that matched on a schema
    // name of its own would miss this one.
    ASSERT_TRUE(secret_password_store_sync(&other, SECRET_COLLECTION_DEFAULT, "other", "from elsewhere", nullptr,
        &error, "application", "tavik", "account", "shared", nullptr));
    EXPECT_EQ(keychain.read(u"shared"_s).data, "from elsewhere");
    EXPECT_EQ(keychain.add(u"shared"_s, "mine"), Status::duplicate);
}

TEST_F(Keyring, AnItemAddedForAServiceCarriesItAndIsFoundByItsAccount)
{
    EXPECT_EQ(
        keychain.addForService(u"hwid"_s, "6F1C2E9A-3B4D-4C5E-8F70-1A2B3C4D5E6F", u"test.tavik.device-identity"_s),
        Status::ok);
    EXPECT_EQ(keychain.read(u"hwid"_s).data, "6F1C2E9A-3B4D-4C5E-8F70-1A2B3C4D5E6F");
    EXPECT_EQ(keychain.addForService(u"hwid"_s, "other", u"test.tavik.device-identity"_s), Status::duplicate);
    // The update must replace the secret and keep the service attribute, which is inspected below.
    EXPECT_EQ(keychain.update(u"hwid"_s, "changed"), Status::ok);

    // The query names the account alone, so service and application are read from the item and not
    // presupposed by the search.
    GHashTable* query = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(query, const_cast<char*>("account"), const_cast<char*>("hwid"));
    GList* items = secret_service_search_sync(m_service, nullptr, query, SECRET_SEARCH_ALL, nullptr, nullptr);
    g_hash_table_unref(query);
    ASSERT_EQ(g_list_length(items), 1U);
    GHashTable* attributes = secret_item_get_attributes(static_cast<SecretItem*>(items->data));
    EXPECT_STREQ(static_cast<const char*>(g_hash_table_lookup(attributes, "service")), "test.tavik.device-identity");
    EXPECT_STREQ(static_cast<const char*>(g_hash_table_lookup(attributes, "application")), "tavik");
    g_hash_table_unref(attributes);
    g_list_free_full(items, g_object_unref);
    EXPECT_EQ(keychain.read(u"hwid"_s).data, "changed");
}

TEST_F(Keyring, ALockedKeyringIsUnavailableAndNothingChanges)
{
    // The item has to go in before the lock, since add is refused afterwards; the final count of 1
    // rests on it.
    ASSERT_EQ(keychain.add(u"authToken"_s, "kept"), Status::ok);
    lock();

    // One account exists and one does not, yet both must give unavailable: notFound or duplicate
    // would claim knowledge of a keyring that can't be read.
    for (const QString& account : {u"authToken"_s, u"missing"_s}) {
        EXPECT_EQ(keychain.read(account).status, Status::unavailable) << account.toStdString();
        EXPECT_EQ(keychain.add(account, "new"), Status::unavailable) << account.toStdString();
        EXPECT_EQ(keychain.update(account, "new"), Status::unavailable) << account.toStdString();
        EXPECT_EQ(keychain.remove(account), Status::unavailable) << account.toStdString();
    }
    // The one item is still there, and still locked: nothing was added, removed or unlocked.
    EXPECT_EQ(itemCount(), 1);
    EXPECT_TRUE(secret_collection_get_locked(m_collection));
}

} // namespace
