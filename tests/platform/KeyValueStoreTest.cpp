/*
 * Checks with the in-memory store that a typed reader gives a value only when the stored type
 * fits, and that a refused write leaves the earlier value in place.
 */
#include "support/Fakes.h"

#include <QSize>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

TEST(KeyValueStore, TypedReadersGiveOnlyTheStoredType)
{
    test::MemoryKeyValueStore store;
    store.set(u"flag"_s, true);
    store.set(u"count"_s, 7);
    store.set(u"ratio"_s, 0.5);
    store.set(u"text"_s, u"7"_s);
    store.set(u"names"_s, QStringList {u"a"_s, u"b"_s});

    EXPECT_EQ(store.boolean(u"flag"_s), true);
    EXPECT_EQ(store.integer(u"flag"_s), std::nullopt);
    EXPECT_EQ(store.integer(u"count"_s), 7);
    // An integer also reads as a number, but 0.5 is not cut down to an integer.
    EXPECT_EQ(store.number(u"count"_s), 7.0);
    EXPECT_EQ(store.integer(u"ratio"_s), std::nullopt);
    EXPECT_EQ(store.integer(u"text"_s), std::nullopt);
    EXPECT_EQ(store.stringList(u"names"_s), QStringList({u"a"_s, u"b"_s}));
    EXPECT_EQ(store.stringList(u"text"_s), std::nullopt);
}

TEST(KeyValueStore, RefusesValuesItCannotHold)
{
    test::MemoryKeyValueStore store;
    store.set(u"kept"_s, 1);
    EXPECT_FALSE(store.setValue(u"kept"_s, QVariant::fromValue(QSize(1, 2))));
    // One element that cannot be held refuses the whole list.
    EXPECT_FALSE(store.setValue(u"kept"_s, QVariantList {1, QVariant::fromValue(QSize(1, 2))}));
    EXPECT_EQ(store.integer(u"kept"_s), 1);
}
