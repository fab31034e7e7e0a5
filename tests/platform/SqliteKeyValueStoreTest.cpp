/*
 * Exercises a SQLite store of typed values on real files, from this process and from probe
 * processes that open the same path. The fixture gives each test a temporary folder and keeps the
 * database in a subfolder "private", which a test creates itself only when it needs to prepare a
 * damaged file or a mode that is too open. Short probe runs go through probe(); tests that need
 * two writers at once, or want to kill one, hold the QProcess themselves. What the probe writes
 * and what the tests expect meet in shared sample data and records that can be rebuilt from their
 * number.
 */
#include "platform/linux/SqliteKeyValueStore.h"

#include "platform/probe/Samples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

// Written without the user bits, which modeOf() takes away: Qt gives a file of mode 0600 as
// 0x6600, and after the mask 0x6000 is left to compare.
constexpr QFile::Permissions ownerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QFile::Permissions modeOf(const QString& path)
{
    // Qt reports the user's bits twice, as owner and as user; only the owner, group and other bits matter here.
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

class Store : public testing::Test {
protected:
    QString path(const QString& name = u"store"_s) const { return m_folder.filePath(u"private/%1.sqlite"_s.arg(name)); }

    // Throws instead of returning null, so a store that does not open ends the test before the
    // pointer is used. ASSERT cannot serve here, as it needs a function that returns void.
    std::unique_ptr<SqliteKeyValueStore> open(const QString& name = u"store"_s) const
    {
        auto store = SqliteKeyValueStore::open(path(name));
        if (!store)
            throw std::runtime_error("the store did not open");
        return store;
    }

    // Runs the probe to its end and gives its exit code.
    static int probe(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(TAVIK_PLATFORM_PROBE), arguments);
        // A probe still running after two minutes is killed and then waited for. It ends as a
        // crash, so the result is -1 and cannot pass for the 0 that the tests expect.
        if (!process.waitForFinished(120000))
            process.kill();
        process.waitForFinished();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Gives bare names without the folder; join them with it before opening one.
    QStringList damagedFiles() const { return QFileInfo(path()).dir().entryList({u"*.damaged-*"_s}, QDir::Files); }

    QTemporaryDir m_folder;
};

TEST_F(Store, ValuesKeepTheirTypesInAnotherProcess)
{
    const auto reader = open();
    ASSERT_EQ(probe({u"write"_s, path()}), 0);
    // The store that was open before the other process wrote sees every value, exactly as it was stored.
    const QVariantMap samples = test::sampleValues();
    for (auto it = samples.begin(); it != samples.end(); ++it) {
        const auto stored = reader->value(it.key());
        ASSERT_TRUE(stored.has_value()) << it.key().toStdString();
        // Not compared with ==, because QVariant's own comparison finds an integer 1 and a double
        // 1.0 equal, and a changed type would go unseen.
        EXPECT_TRUE(test::identical(*stored, it.value())) << it.key().toStdString();
    }
    EXPECT_EQ(reader->keys(), samples.keys());
    // The typed readers do not convert: the integer 1 is no boolean, and the values under "whole"
    // and "numeral" are not given as integers. A mismatch reads like a missing value, as nullopt.
    EXPECT_EQ(reader->integer(u"count"_s), 1);
    EXPECT_EQ(reader->boolean(u"count"_s), std::nullopt);
    EXPECT_EQ(reader->integer(u"whole"_s), std::nullopt);
    EXPECT_EQ(reader->integer(u"numeral"_s), std::nullopt);

    // And the other way round.
    const auto writer = open(u"other"_s);
    for (auto it = samples.begin(); it != samples.end(); ++it)
        ASSERT_TRUE(writer->setValue(it.key(), it.value()));
    EXPECT_EQ(probe({u"verify"_s, path(u"other"_s)}), 0);
}

TEST_F(Store, TwoProcessesLoseNoIncrementAndNoKey)
{
    constexpr int times = 300;
    QProcess first;
    QProcess second;
    // Both are started before either is waited for, so that their writes can overlap.
    for (auto& [process, name] : {std::pair {&first, u"a"_s}, std::pair {&second, u"b"_s}}) {
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QStringLiteral(TAVIK_PLATFORM_PROBE), {u"count"_s, path(), name, QString::number(times)});
    }
    for (QProcess* process : {&first, &second}) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitCode(), 0);
    }

    const auto store = open();
    // Both processes count in the same key, so 300 each must give 600. An increment that read a
    // stale value would leave less.
    EXPECT_EQ(store->integer(u"counter"_s), 2 * times);
    for (const QString& name : {u"a"_s, u"b"_s}) {
        // The keys of each process are its own, from a.0 to a.299 and from b.0 to b.299, and hold
        // their index; a lost or mixed-up write shows by name.
        for (int i = 0; i < times; ++i)
            EXPECT_EQ(store->integer(u"%1.%2"_s.arg(name).arg(i)), i) << name.toStdString() << i;
    }
}

TEST_F(Store, AWriterKilledMidWriteLeavesTheOldValueOrTheNew)
{
    QProcess writer;
    writer.start(QStringLiteral(TAVIK_PLATFORM_PROBE), {u"churn"_s, path()});
    qint64 lastWritten = 0;
    // The writer prints numbers as it goes. Taking all the lines that have arrived may carry
    // lastWritten past 20, and a minute without output ends the loop and fails the check below.
    while (lastWritten < 20 && writer.waitForReadyRead(60000)) {
        while (writer.canReadLine())
            lastWritten = writer.readLine().trimmed().toLongLong();
    }
    ASSERT_GE(lastWritten, 20);
    writer.kill(); // SIGKILL to the writer's own pid, most likely in the middle of a write
    ASSERT_TRUE(writer.waitForFinished(60000));

    const auto store = open();
    // What a killed writer leaves behind must be recovered on opening, not set aside as damage.
    EXPECT_TRUE(damagedFiles().isEmpty());
    const auto record = store->map(u"record"_s);
    ASSERT_TRUE(record.has_value());
    const qint64 number = record->value(u"number"_s).toLongLong();
    // A number that was printed must have been kept. The writer may have gone on after the last
    // line read: with 23 read, a stored 24 is fine and 22 would be a lost write.
    EXPECT_GE(number, lastWritten);
    // The record is rebuilt from its number, so one that mixes an old and a new write would
    // differ.
    EXPECT_TRUE(test::identical(*record, test::churnRecord(number)));
}

TEST_F(Store, UpdateReadsAndWritesAsOneStep)
{
    const auto store = open();
    // A missing key counts from 1, so two updates on an empty store give 2.
    const auto increment
        = [](const std::optional<QVariant>& current) { return QVariant(current ? current->toLongLong() + 1 : 1); };
    store->update(u"n"_s, increment);
    store->update(u"n"_s, increment);
    EXPECT_EQ(store->integer(u"n"_s), 2);

    // A change that gives a value a store cannot hold, or that throws, leaves the old value and the store usable.
    store->update(u"n"_s, [](const auto&) { return QVariant::fromValue(QSize(1, 2)); });
    // The return type is spelled out because a body that only throws would be deduced as void.
    EXPECT_THROW(store->update(u"n"_s, [](const auto&) -> std::optional<QVariant> { throw std::runtime_error("no"); }),
        std::runtime_error);
    EXPECT_EQ(store->integer(u"n"_s), 2);
    // One item that cannot be stored refuses the whole list, although the 1 beside it could be.
    // The value stays 2, which is why the next increment gives 3.
    EXPECT_FALSE(store->setValue(u"n"_s, QVariantList {1, QVariant::fromValue(QSize(1, 2))}));
    store->update(u"n"_s, increment);
    EXPECT_EQ(store->integer(u"n"_s), 3);

    // A change that returns nullopt removes the key itself; it does not store an empty value.
    store->update(u"n"_s, [](const auto&) { return std::nullopt; });
    EXPECT_EQ(store->value(u"n"_s), std::nullopt);
    EXPECT_TRUE(store->keys().isEmpty());
}

TEST_F(Store, AfterAScrubNothingRemovedOrOverwrittenIsInItsFiles)
{
    const QByteArray removed = "removed-3f9c2a7e51d04b8e";
    const QByteArray overwritten = "overwritten-8d1e6b0c4a2f";
    auto store = open();
    store->set(u"token"_s, removed);
    store->set(u"link"_s, overwritten);
    store->set(u"other"_s, u"stays"_s);
    store->remove(u"token"_s);
    store->set(u"link"_s, QByteArray("vless://without-the-account"));
    // SQLite can leave deleted content in free pages and in its write-ahead log, so removing and
    // overwriting alone would not be enough for the search below.
    store->scrub();

    const QDir folder = QFileInfo(path()).dir();
    // The store is still open, so the files SQLite keeps beside the database while it is in use
    // are searched too.
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(removed)) << name.toStdString();
        EXPECT_FALSE(bytes.contains(overwritten)) << name.toStdString();
    }
    EXPECT_EQ(store->string(u"other"_s), u"stays"_s);
    EXPECT_EQ(store->value(u"link"_s), QVariant(QByteArray("vless://without-the-account")));
}

TEST_F(Store, ADamagedFileIsSetAsideAndAFreshStoreWorks)
{
    QDir().mkpath(QFileInfo(path()).path());
    // A fixed formula, so that each run meets the same bytes: 0, 138, 25 and so on. They do not
    // begin with the header of a SQLite file.
    QByteArray garbage(8192, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) % 251);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(garbage);
    // Closed before the store opens the path, so that all the bytes are in the file by then.
    file.close();

    const auto store = open();
    ASSERT_TRUE(store->setValue(u"link"_s, u"vless://fresh"_s));
    EXPECT_EQ(store->string(u"link"_s), u"vless://fresh"_s);
    // The damaged file is kept beside the fresh one, as it was.
    const QStringList aside = damagedFiles();
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(path()).dir().filePath(aside.front()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);
}

TEST_F(Store, OnlyTheOwnerMayOpenItsFolderAndFiles)
{
    // A folder left open to others by an older build is narrowed too.
    const QString folder = QFileInfo(path()).path();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, ownerOnlyFolder | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther);

    const auto store = open();
    ASSERT_TRUE(store->setValue(u"link"_s, u"vless://secret"_s));
    EXPECT_EQ(modeOf(folder), ownerOnlyFolder);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // The store stays open so that its write-ahead log is there to be checked. Without this line
    // the loop would pass even if the log were missing from the list.
    EXPECT_TRUE(files.contains(u"store.sqlite-wal"_s)) << files.join(u' ').toStdString();
    for (const QString& name : files)
        EXPECT_EQ(modeOf(QDir(folder).filePath(name)), ownerOnlyFile) << name.toStdString();
}

} // namespace
