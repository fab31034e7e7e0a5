#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Without a Secret Service, and even without a session bus, every call is unavailable: never "not found", which
// would let a caller overwrite or fall back to keeping the secret in the clear. A process of its own starts from no
// bus connection at all.
TEST(SecretServiceKeychain, IsUnavailableWithoutAService)
{
    QTemporaryDir nowhere;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + nowhere.filePath(u"no-bus"_s));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(TAVIK_PLATFORM_PROBE), {u"keychain"_s});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(
        probe.readAllStandardOutput(), "read unavailable\nadd unavailable\nupdate unavailable\nremove unavailable\n");
}

} // namespace
