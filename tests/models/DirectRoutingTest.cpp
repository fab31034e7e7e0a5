#include "base/Localization.h"
#include "models/DirectRoutingPreferences.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;
using Region = DirectRoutingRegion;

namespace {

class DirectRouting : public testing::Test {
protected:
    test::MemoryKeyValueStore primary;
    test::MemoryKeyValueStore shared;
    DirectRoutingPreferences preferences {primary, &shared};

    static const QString flagKey() { return DirectRoutingPreferences::enabledKey.toString(); }
    static const QString codeKey() { return DirectRoutingPreferences::regionKey.toString(); }

    void expectStored(bool enabled, const std::optional<QString>& code)
    {
        for (const auto* store : {&primary, &shared}) {
            EXPECT_EQ(store->value(flagKey()), QVariant(enabled));
            EXPECT_EQ(store->string(codeKey()), code);
        }
    }
};

struct Stored {
    std::optional<QVariant> flag;
    std::optional<QString> code;
};

void put(KeyValueStore& store, const Stored& stored, const QString& flagKey, const QString& codeKey)
{
    if (stored.flag)
        store.setValue(flagKey, *stored.flag);
    if (stored.code)
        store.set(codeKey, *stored.code);
}

} // namespace

TEST_F(DirectRouting, LoadResolvesTheSettingAndRepairsBothStores)
{
    struct Case {
        const char* what;
        Stored primary;
        Stored shared;
        DirectRoutingSetting expected;
    };
    const Case cases[] = {
        {"nothing stored", {}, {}, {false, {}}},
        {"on without a region", {true, {}}, {}, {true, Region::russia}},
        {"on with a code in blanks", {true, u" kz "_s}, {}, {true, Region::kazakhstan}},
        {"on with a code that is no region", {true, u"XX"_s}, {true, u"KZ"_s}, {false, {}}},
        {"on with an empty code", {true, u""_s}, {}, {false, {}}},
        {"off keeps its region", {false, u"GE"_s}, {}, {false, Region::georgia}},
        {"the preferences win", {false, {}}, {true, u"AM"_s}, {false, Region::armenia}},
        {"the suite stands in", {}, {true, u"md"_s}, {true, Region::moldova}},
        {"a flag stored as text counts as none", {u"true"_s, {}}, {}, {false, {}}},
        {"so the suite's flag is taken", {u"true"_s, {}}, {true, {}}, {true, Region::russia}},
    };
    for (const auto& [what, inPrimary, inShared, expected] : cases) {
        primary = {};
        shared = {};
        put(primary, inPrimary, flagKey(), codeKey());
        put(shared, inShared, flagKey(), codeKey());
        EXPECT_EQ(preferences.load(), expected) << what;
        SCOPED_TRACE(what);
        expectStored(expected.enabled, expected.region ? std::optional(rawValue(*expected.region)) : std::nullopt);
    }
}

TEST_F(DirectRouting, DisableKeepsTheChosenRegion)
{
    preferences.save({true, Region::armenia});
    expectStored(true, u"AM"_s);
    preferences.disable();
    expectStored(false, u"AM"_s);
    EXPECT_EQ(preferences.load(), (DirectRoutingSetting {false, Region::armenia}));
}

TEST_F(DirectRouting, WorksOnThePreferencesAloneWithoutTheSuite)
{
    DirectRoutingPreferences alone(primary, nullptr);
    primary.set(codeKey(), u"by"_s);
    primary.set(flagKey(), true);
    EXPECT_EQ(alone.load(), (DirectRoutingSetting {true, Region::belarus}));
    EXPECT_EQ(primary.string(codeKey()), u"BY"_s);
    alone.save({false, {}});
    EXPECT_EQ(primary.string(codeKey()), std::nullopt);
    EXPECT_TRUE(shared.keys().isEmpty());
}
