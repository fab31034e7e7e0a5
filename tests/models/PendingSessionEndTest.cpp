#include "models/PendingSessionEnd.h"

#include "models/SubscriptionCache.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

QList<qint64> ids(const QList<PendingSessionEnd>& list)
{
    QList<qint64> result;
    for (const PendingSessionEnd& entry : list)
        result.append(entry.sessionId);
    return result;
}

QList<PendingSessionEnd> sessions(std::initializer_list<qint64> list)
{
    QList<PendingSessionEnd> result;
    for (qint64 id : list)
        result.append({.sessionId = id, .uploadMb = 1, .downloadMb = 2});
    return result;
}

} // namespace

TEST(SubscriptionCache, SavesWhatIsGivenAndAlwaysTheTimeOfTheSave)
{
    test::MemoryKeyValueStore defaults;
    VirtualClock clock;
    SubscriptionCache cache(defaults, clock);
    const QDateTime expiry(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc());

    cache.save(u"active"_s, expiry);
    EXPECT_EQ(defaults.string(u"sub_cache_status"_s), u"active"_s);
    EXPECT_EQ(defaults.date(u"sub_cache_expires_at"_s), expiry);
    EXPECT_EQ(defaults.date(u"sub_cache_synced_at"_s), clock.now());

    clock.advance(std::chrono::minutes(5));
    cache.save(std::nullopt, std::nullopt);
    EXPECT_EQ(defaults.keys(), QStringList {u"sub_cache_synced_at"_s});
    EXPECT_EQ(defaults.date(u"sub_cache_synced_at"_s), clock.now());
}

TEST(PendingSessionEnds, LoadsTheUsableEntriesInOrder)
{
    const auto entry = [](const QVariant& id) {
        QVariantMap map {{u"uploadMb"_s, 1.5}, {u"downloadMb"_s, qint64(3)}};
        if (id.isValid())
            map.insert(u"sessionId"_s, id);
        return QVariant(map);
    };
    struct Case {
        const char* name;
        std::optional<QVariant> stored;
        QList<PendingSessionEnd> expected;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, {}},
        {"not a list", QVariant(u"[]"_s), {}},
        {"usable ids", QVariantList {entry(qint64(9)), entry(4.0)}, {{9, 1.5, 3}, {4, 1.5, 3}}},
        {"unusable ids dropped",
            QVariantList {entry(qint64(0)), entry(qint64(-3)), entry(u"12"_s), entry({}), entry(2.5), entry(true),
                entry(qint64(5))},
            {{5, 1.5, 3}}},
        {"missing or odd figures read as 0",
            QVariantList {QVariantMap {{u"sessionId"_s, qint64(7)}, {u"downloadMb"_s, u"3"_s}}}, {{7, 0, 0}}},
        {"one element not a map", QVariantList {entry(qint64(5)), qint64(6)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MemoryKeyValueStore suite;
        if (c.stored)
            suite.setValue(u"vpn_session_pending_ends"_s, *c.stored);
        EXPECT_EQ(loadPendingSessionEnds(&suite), c.expected);
    }
    EXPECT_TRUE(loadPendingSessionEnds(nullptr).isEmpty());
}

TEST(PendingSessionEnds, UpsertMovesTheSessionToTheNewestEndAndKeepsFive)
{
    struct Case {
        QList<PendingSessionEnd> list;
        qint64 id;
        QList<qint64> expected;
    };
    const Case cases[] = {
        {{}, 3, {3}},
        {sessions({5, 7, 9}), 7, {5, 9, 7}},
        {sessions({1, 2, 3, 4, 5}), 6, {2, 3, 4, 5, 6}},
        {sessions({1, 2, 3, 4, 5}), 1, {2, 3, 4, 5, 1}},
        {sessions({1, 2, 3, 4, 5, 6, 7}), 8, {4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        const QList<PendingSessionEnd> result = upsertPendingSessionEnd(c.id, c.list, 10.5, 20.25);
        EXPECT_EQ(ids(result), c.expected) << c.id;
        EXPECT_EQ(result.last(), (PendingSessionEnd {c.id, 10.5, 20.25}));
    }
}

TEST(PendingSessionEnds, SavesThePropertyListFormAndRemovesAnEmptyList)
{
    test::MemoryKeyValueStore suite;
    savePendingSessionEnds({{7, 1.5, 2}, {9, 0, 0.25}}, &suite);
    const auto stored = suite.list(u"vpn_session_pending_ends"_s);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2);
    const QVariantMap first = stored->at(0).toMap();
    EXPECT_EQ(first.keys(), (QStringList {u"downloadMb"_s, u"sessionId"_s, u"uploadMb"_s}));
    EXPECT_EQ(first.value(u"sessionId"_s).typeId(), QMetaType::LongLong);
    EXPECT_EQ(first.value(u"uploadMb"_s).typeId(), QMetaType::Double);
    EXPECT_EQ(first.value(u"downloadMb"_s).typeId(), QMetaType::Double);
    EXPECT_EQ(loadPendingSessionEnds(&suite), (QList<PendingSessionEnd> {{7, 1.5, 2}, {9, 0, 0.25}}));

    savePendingSessionEnds({}, &suite);
    EXPECT_TRUE(suite.keys().isEmpty());
    EXPECT_TRUE(loadPendingSessionEnds(&suite).isEmpty());
    savePendingSessionEnds({{7, 1, 1}}, nullptr);
}

TEST(StopMark, StoresTheMomentAndTheReasonWhenTheSuiteOpens)
{
    test::FakeAppGroup group;
    for (const double at : {1'700'000'000.25, 1'700'000'000.123456}) {
        markVPNStopByApp(group, at, u"user"_s);
        EXPECT_EQ(group.store.value(u"vpn_stop_marked_by_app_at"_s), QVariant(at)) << "the whole fraction is kept";
    }
    EXPECT_EQ(group.store.string(u"vpn_stop_marked_by_app_reason"_s), u"user"_s);

    group.suiteAvailable = false;
    markVPNStopByApp(group, 1'700'000'060, u"app"_s);
    EXPECT_EQ(group.store.string(u"vpn_stop_marked_by_app_reason"_s), u"user"_s);
}
