#include "platform/linux/SystemNameResolver.h"

#include "base/Error.h"
#include "support/RunTask.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

TEST(SystemNameResolver, GivesTheIPv4AddressesOfAHost)
{
    SystemNameResolver resolver;
    const auto localhost = test::run(resolver.lookupIPv4(u"localhost"_s, {}));
    EXPECT_TRUE(localhost.contains(QHostAddress(u"127.0.0.1"_s)));
    for (const QHostAddress& address : localhost)
        EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol) << address.toString().toStdString();

    EXPECT_EQ(test::run(resolver.lookupIPv4(u"127.0.0.2"_s, {})), QList {QHostAddress(u"127.0.0.2"_s)});
    EXPECT_TRUE(test::run(resolver.lookupIPv4(u"::1"_s, {})).isEmpty());
}

TEST(SystemNameResolver, AnInvalidNameHasNoAddresses)
{
    SystemNameResolver resolver;
    // These names are refused before any query could leave the machine.
    for (const QString& name : {u""_s, u"no such host"_s, u"-bad-.example"_s}) {
        ASSERT_TRUE(QUrl::toAce(name).isEmpty()) << name.toStdString();
        EXPECT_TRUE(test::run(resolver.lookupIPv4(name, {})).isEmpty()) << name.toStdString();
    }
}

TEST(SystemNameResolver, AStoppedLookupThrowsCancelled)
{
    SystemNameResolver resolver;
    std::stop_source before;
    before.request_stop();
    EXPECT_THROW(test::run(resolver.lookupIPv4(u"localhost"_s, before.get_token())), Cancelled);

    // Stopped while the lookup is in flight: it ends at once, whether or not an answer had come in.
    std::stop_source during;
    auto lookup = resolver.lookupIPv4(u"localhost"_s, during.get_token());
    during.request_stop();
    EXPECT_THROW(test::run(std::move(lookup)), Cancelled);
}

} // namespace
