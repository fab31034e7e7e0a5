#include "models/KeychainManager.h"

#include "base/Console.h"
#include "support/ConsoleLines.h"
#include "support/Fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

const QStringList legacyKeys = {u"vpn_full_mode"_s, u"ru_cidrs_v2"_s, u"ru_cidrs_version_v2"_s,
    u"ru_cidrs_updated_v2"_s, u"ru_cidrs_v3"_s, u"ru_cidrs_version_v3"_s, u"ru_cidrs_updated_v3"_s};

void fill(KeyValueStore& store)
{
    for (const QString& key : legacyKeys)
        store.set(key, true);
    store.set(u"selected_server"_s, u"42"_s);
}

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("legacy");
}

} // namespace

TEST(KeychainManager, ReadsSavesAndDeletesTexts)
{
    test::FakeKeychain keychain;
    KeychainManager manager(keychain);

    EXPECT_EQ(manager.read(KeychainManager::kAuthToken), std::nullopt);
    EXPECT_TRUE(manager.remove(KeychainManager::kAuthToken)) << "nothing to delete is no failure";

    // Spaces are part of an opaque token; saving twice leaves the second value alone.
    EXPECT_TRUE(manager.save(u"first"_s, KeychainManager::kAuthToken));
    EXPECT_TRUE(manager.save(u"  tok\u00e9n \n"_s, KeychainManager::kAuthToken));
    EXPECT_EQ(keychain.items.size(), 1);
    EXPECT_EQ(keychain.items.value(u"authToken"_s), "  tok\xc3\xa9n \n");
    EXPECT_EQ(manager.read(KeychainManager::kAuthToken), u"  tok\u00e9n \n"_s);

    EXPECT_TRUE(manager.remove(KeychainManager::kAuthToken));
    EXPECT_TRUE(keychain.items.isEmpty());
}

TEST(KeychainManager, AnswersAbsentOrFalseWhenTheValueOrTheKeychainIsUnusable)
{
    test::FakeKeychain keychain;
    KeychainManager manager(keychain);

    // Data that is not UTF-8 reads as absent: a stray byte, a sequence cut at the end, an overlong form, a surrogate.
    for (const QByteArray& data : {QByteArray("tok\xff"), QByteArray("abc\xc3"), QByteArray("abc\xe2\x82"),
             QByteArray("\xf0\x9f\x98"), QByteArray("\xc0\xaf"), QByteArray("\xed\xa0\x80"),
             QByteArray("a\x80"
                        "b")}) {
        keychain.items.insert(u"authToken"_s, data);
        EXPECT_EQ(manager.read(u"authToken"_s), std::nullopt) << data.toHex().toStdString();
    }
    // What is UTF-8 reads as it is, a byte-order mark and a NUL too.
    for (const QByteArray& data : {QByteArray("\xef\xbb\xbf"
                                              "tok"),
             QByteArray("a\0b", 3), QByteArray("\xf0\x9f\x98\x80")}) {
        keychain.items.insert(u"authToken"_s, data);
        EXPECT_EQ(manager.read(u"authToken"_s).value_or(u"-"_s).toUtf8(), data) << data.toHex().toStdString();
    }

    // A lone surrogate cannot be stored without loss, so the old item stays.
    keychain.items.insert(u"authToken"_s, "old");
    EXPECT_FALSE(manager.save(QString(QChar(0xd800)), u"authToken"_s));
    EXPECT_EQ(keychain.items.value(u"authToken"_s), "old");

    // A locked keyring overwrites nothing, and nothing is kept anywhere else.
    keychain.locked = true;
    EXPECT_EQ(manager.read(u"authToken"_s), std::nullopt);
    EXPECT_FALSE(manager.save(u"new"_s, u"authToken"_s));
    EXPECT_FALSE(manager.remove(u"authToken"_s));
    keychain.locked = false;
    EXPECT_EQ(manager.read(u"authToken"_s), u"old"_s);

    // A save removes before it adds: when the add fails, no item is left.
    keychain.refuseAdds = true;
    EXPECT_FALSE(manager.save(u"new"_s, u"authToken"_s));
    EXPECT_EQ(manager.read(u"authToken"_s), std::nullopt);
}

TEST(LegacyCleanUp, RemovesFilesFromTheContainerAndKeysFromBothStores)
{
    struct Case {
        const char* name;
        bool suiteOpens;
        bool container;
        bool filesGone;
        bool suiteKeysGone;
    };
    const Case cases[] = {
        {"suite and container", true, true, true, true},
        {"no container", true, false, false, true},
        {"no suite", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        touch(folder.filePath(u"geoip.dat"_s));
        touch(folder.filePath(u"geosite.dat"_s));
        test::FakeAppGroup group;
        group.suiteAvailable = c.suiteOpens;
        if (c.container)
            group.container = folder.path();
        test::MemoryKeyValueStore preferences;
        fill(group.store);
        fill(preferences);

        KeyStorage::removeLegacyFilesAtStartUp(group, preferences);

        EXPECT_EQ(QFile::exists(folder.filePath(u"geoip.dat"_s)), !c.filesGone);
        EXPECT_EQ(QFile::exists(folder.filePath(u"geosite.dat"_s)), !c.filesGone);
        EXPECT_EQ(
            group.store.keys(), c.suiteKeysGone ? QStringList {u"selected_server"_s} : [] {
                QStringList all = legacyKeys;
                all.append(u"selected_server"_s);
                all.sort();
                return all;
            }());
        EXPECT_EQ(preferences.keys(), QStringList {u"selected_server"_s});
    }
}

TEST(LegacyCleanUp, AFileThatCannotBeRemovedStaysAndIsNamed)
{
    QTemporaryDir folder;
    // A folder in the file's place cannot be removed as a file, whoever runs the test.
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"geoip.dat/inner"_s));
    touch(folder.filePath(u"geosite.dat"_s));
    test::MemoryKeyValueStore preferences;
    fill(preferences);

    const tavik::test::ConsoleLines console;
    KeyStorage::removeLegacyFiles(folder.path(), preferences);

    EXPECT_TRUE(QFileInfo::exists(folder.filePath(u"geoip.dat"_s)));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(u"geosite.dat"_s)));
    EXPECT_EQ(preferences.keys(), QStringList {u"selected_server"_s});
    ASSERT_EQ(console.lines.size(), 1);
    EXPECT_TRUE(console.lines[0].startsWith(u"⚠️ Не удалось удалить устаревший файл geoip.dat: "_s))
        << console.lines[0].toStdString();
}
