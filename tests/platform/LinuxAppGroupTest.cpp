#include "platform/linux/LinuxAppGroup.h"

#include "platform/linux/UserPreferences.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

// Points the base folders of the desktop at a temporary home for the length of a test.
class PrivateHome : public testing::Test {
protected:
    PrivateHome()
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            m_saved.append({name, qgetenv(name)});
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u"data"_s)));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(u"config"_s)));
    }
    ~PrivateHome() override
    {
        for (const auto& [name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    QTemporaryDir m_home;
    QList<std::pair<const char*, QByteArray>> m_saved;
};

constexpr QFile::Permissions ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

TEST_F(PrivateHome, TheGroupKeepsItsSuiteInItsPrivateContainer)
{
    LinuxAppGroup group;
    const QString container = m_home.filePath(u"data/tavik/group"_s);
    EXPECT_EQ(group.containerPath(), container);
    EXPECT_EQ(
        QFileInfo(container).permissions() & (ownerOnlyFolder | QFile::ReadGroup | QFile::ReadOther), ownerOnlyFolder);
    ASSERT_NE(group.suite(), nullptr);
    group.suite()->set(u"session_device_id"_s, u"6F1C2E9A-3B4D-4C5E-8F70-1A2B3C4D5E6F"_s);

    // Another opening of the group, as the tunnel service makes it, reads the same suite.
    LinuxAppGroup other;
    EXPECT_EQ(other.suite()->string(u"session_device_id"_s), u"6F1C2E9A-3B4D-4C5E-8F70-1A2B3C4D5E6F"_s);
}

TEST_F(PrivateHome, WithoutAContainerThereIsNoSuite)
{
    // A file where the data folder should be: nothing can be made inside it.
    QFile blocker(m_home.filePath(u"data"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    LinuxAppGroup group;
    EXPECT_EQ(group.containerPath(), std::nullopt);
    EXPECT_EQ(group.suite(), nullptr);
}

TEST_F(PrivateHome, PreferencesLiveInTheConfigurationFolder)
{
    EXPECT_EQ(userPreferencesPath(), m_home.filePath(u"config/tavik/preferences.sqlite"_s));
    const auto preferences = openUserPreferences();
    ASSERT_NE(preferences, nullptr);
    preferences->set(u"appLanguage"_s, u"ru"_s);
    EXPECT_EQ(openUserPreferences()->string(u"appLanguage"_s), u"ru"_s);
}

} // namespace
