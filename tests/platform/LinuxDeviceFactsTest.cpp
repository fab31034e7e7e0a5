/*
 * Writes a machine id, a firmware product name and an os-release text to a temporary folder and
 * checks the facts read back from them. Each call of the fixture's helper replaces all three
 * files, so one case leaves nothing behind for the next. The last test takes the default sources
 * instead and compares the facts with the build settings and with Qt's system locale and time
 * zone.
 */
#include "platform/linux/LinuxDeviceFacts.h"

#include "BuildSettings.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

class DeviceFactsFromFiles : public testing::Test {
protected:
    // Facts read from files of the given contents; a file given as null does not exist.
    LinuxDeviceFacts factsWith(
        const QByteArray& machineId, const QByteArray& productName = {}, const QByteArray& osRelease = {}) const
    {
        LinuxDeviceFacts::Sources sources {m_folder.filePath(u"machine-id"_s), m_folder.filePath(u"product_name"_s),
            m_folder.filePath(u"os-release"_s)};
        for (const auto& [path, contents] : {std::pair {sources.machineId, machineId},
                 std::pair {sources.productName, productName}, std::pair {sources.osRelease, osRelease}}) {
            // Without this, contents given as null would leave the previous call's file in place.
            QFile::remove(path);
            QFile file(path);
            // Null contents make no file, while empty ones make an empty file; the machine id
            // cases use both.
            if (!contents.isNull() && file.open(QIODevice::WriteOnly))
                file.write(contents);
        }
        return LinuxDeviceFacts(sources);
    }

    QTemporaryDir m_folder;
};

TEST_F(DeviceFactsFromFiles, ThePlatformUUIDIsDerivedFromTheMachineIdForThisApplication)
{
    const QByteArray id = "3d1219c7c4c5404aaa1f6d2a48adfda4\n";
    const auto uuid = factsWith(id).platformUUID();
    ASSERT_TRUE(uuid.has_value());
    EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"_s)
            .match(*uuid)
            .hasMatch())
        << uuid->toStdString();
    // The sample id already has a 4 and an a where the pattern wants them, so the id merely
    // written with dashes and in capitals would pass the check above. This one catches that.
    EXPECT_FALSE(QString(*uuid).remove(u'-').contains(QString::fromLatin1(id.trimmed()), Qt::CaseInsensitive));
    EXPECT_EQ(factsWith(id).platformUUID(), uuid);
    EXPECT_NE(factsWith("0123456789abcdef0123456789abcdef").platformUUID(), uuid);
}

TEST_F(DeviceFactsFromFiles, AMachineWithoutAnIdHasNoPlatformUUID)
{
    // In order: no file, an empty file, a word in place of an id, 32 characters that end in two
    // non-hexadecimal ones, and an id one digit short at 31.
    for (const QByteArray& id : {QByteArray(), QByteArray(""), QByteArray("uninitialized\n"),
             QByteArray("3d1219c7c4c5404aaa1f6d2a48adfdzz"), QByteArray("3d1219c7c4c5404aaa1f6d2a48adfda")})
        EXPECT_EQ(factsWith(id).platformUUID(), std::nullopt) << id.toStdString();
}

TEST_F(DeviceFactsFromFiles, TheModelComesTrimmedFromTheFirmware)
{
    EXPECT_EQ(factsWith({}, "  ThinkPad X1 Carbon Gen 11 \n").modelIdentifier(), u"ThinkPad X1 Carbon Gen 11"_s);
    // A missing product name gives an empty string, not an error.
    EXPECT_EQ(factsWith({}, QByteArray()).modelIdentifier(), u""_s);
}

TEST_F(DeviceFactsFromFiles, TheSystemVersionIsTheRelease)
{
    struct Case {
        QByteArray osRelease;
        QVersionNumber version;
        QString written;
    };
    for (const auto& [osRelease, version, written] : {
             Case {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\nID=debian\n", {12}, u"12"_s},
             Case {"NAME=Ubuntu\nVERSION_ID='24.04'\n", {24, 4}, u"24.04"_s},
             Case {"VERSION_ID=41\n", {41}, u"41"_s},
         }) {
        // The number and the text are checked apart because they differ: 24.04 parses to the
        // segments 24 and 4, and only the text keeps the zero. The three cases also cover double
        // quotes, single quotes and none.
        EXPECT_EQ(factsWith({}, {}, osRelease).osVersion(), version) << osRelease.toStdString();
        EXPECT_EQ(factsWith({}, {}, osRelease).osVersionText(), written) << osRelease.toStdString();
    }
    // A rolling release names no version; the kernel's stands in.
    EXPECT_FALSE(factsWith({}, {}, "NAME=\"Arch Linux\"\nBUILD_ID=rolling\n").osVersion().isNull());
    // The text has no such fallback, so a caller can tell that the release named no version.
    EXPECT_EQ(factsWith({}, {}, "NAME=\"Arch Linux\"\nBUILD_ID=rolling\n").osVersionText(), std::nullopt);
}

TEST(DeviceFacts, TheBundleIsThisBuild)
{
    const LinuxDeviceFacts facts;
    EXPECT_EQ(facts.bundleVersion(), settings::appVersion);
    EXPECT_EQ(facts.bundleBuild(), settings::appBuild);
    EXPECT_EQ(facts.locale(), QLocale::system());
    EXPECT_EQ(facts.timeZone(), QTimeZone::systemTimeZone());
}

} // namespace
