/*
 * Checks how the desktop portal's settings become appearance preferences: one setting at a time,
 * then a whole reply, then the object that is given a D-Bus connection. The tests of single
 * settings and replies need no bus, since they pass values straight to the portal functions.
 * Applying a setting alters the preferences in place and returns whether they changed, while a
 * whole reply is read into new preferences that start from the defaults.
 */
#include "platform/linux/PortalAppearance.h"

#include "platform/linux/PortalSettings.h"

#include <QDBusConnection>
#include <QDBusVariant>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

using Preferences = Appearance::Preferences;
using Scheme = Appearance::ColorScheme;

const QString appearance = portal::appearanceNamespace.toString();
const QString interface = portal::interfaceNamespace.toString();

// Adds one layer of D-Bus variant; calling it twice gives the doubly wrapped form.
QVariant wrapped(const QVariant& value)
{
    return QVariant::fromValue(QDBusVariant(value));
}

// The expected value is the complete preferences, so a case also fails when a setting disturbs a
// preference that is not its own.
struct SettingCase {
    QString group;
    QString key;
    QVariant value;
    Preferences expected;
};

// Each setting from the defaults, as the portal may send it: bare, or inside one or two more variants.
TEST(PortalSettings, ReadsEachAppearanceSetting)
{
    const Preferences defaults;
    const Preferences dark {Scheme::dark, false, false};
    const Preferences contrast {Scheme::light, true, false};
    // The last field has the opposite sense of its setting: it is true when enable-animations is
    // false.
    const Preferences still {Scheme::light, false, true};
    for (const auto& [group, key, value, expected] : {
             // For the colour scheme only 1 means dark; 0, 2 and the unknown 7 all give light. A
             // signed 1 counts as well as an unsigned one, but a string or a boolean does not.
             // Animations are the reverse: only a boolean is taken, so 0U does not turn them off.
             // The group must match too, which is why color-scheme under the interface group
             // changes nothing.
             SettingCase {appearance, u"color-scheme"_s, 1U, dark},
             SettingCase {appearance, u"color-scheme"_s, 2U, defaults},
             SettingCase {appearance, u"color-scheme"_s, 0U, defaults},
             SettingCase {appearance, u"color-scheme"_s, 7U, defaults},
             SettingCase {appearance, u"color-scheme"_s, 1, dark},
             SettingCase {appearance, u"color-scheme"_s, wrapped(1U), dark},
             SettingCase {appearance, u"color-scheme"_s, wrapped(wrapped(1U)), dark},
             SettingCase {appearance, u"color-scheme"_s, u"prefer-dark"_s, defaults},
             SettingCase {appearance, u"color-scheme"_s, true, defaults},
             SettingCase {appearance, u"contrast"_s, 1U, contrast},
             SettingCase {appearance, u"contrast"_s, wrapped(1U), contrast},
             SettingCase {appearance, u"contrast"_s, 0U, defaults},
             SettingCase {appearance, u"accent-color"_s, 1U, defaults},
             SettingCase {interface, u"enable-animations"_s, false, still},
             SettingCase {interface, u"enable-animations"_s, wrapped(false), still},
             SettingCase {interface, u"enable-animations"_s, true, defaults},
             SettingCase {interface, u"enable-animations"_s, 0U, defaults},
             SettingCase {interface, u"color-scheme"_s, 1U, defaults},
             SettingCase {u"org.example.other"_s, u"contrast"_s, 1U, defaults},
             SettingCase {appearance, u"color-scheme"_s, QVariant(), defaults},
         }) {
        Preferences preferences;
        const bool changed = portal::applySetting(preferences, group, key, value);
        EXPECT_EQ(preferences, expected) << group.toStdString() << " " << key.toStdString();
        // Each case starts from the defaults, so a change must be reported exactly when the
        // expected result differs from them.
        EXPECT_EQ(changed, expected != defaults) << group.toStdString() << " " << key.toStdString();
    }
}

TEST(PortalSettings, AChangeBackIsAChangeAndARepeatIsNot)
{
    // All three preferences start away from their defaults, so each later call can put one back.
    // The first call repeats dark and must report nothing.
    Preferences preferences {Scheme::dark, true, true};
    EXPECT_FALSE(portal::applySetting(preferences, appearance, u"color-scheme"_s, 1U));
    EXPECT_TRUE(portal::applySetting(preferences, appearance, u"color-scheme"_s, 2U));
    EXPECT_TRUE(portal::applySetting(preferences, appearance, u"contrast"_s, 0U));
    EXPECT_TRUE(portal::applySetting(preferences, interface, u"enable-animations"_s, true));
    EXPECT_EQ(preferences, Preferences());
}

TEST(PortalSettings, ReadsAWholeReply)
{
    EXPECT_EQ(portal::preferencesFrom({}), Preferences());
    // The font name is a setting that the preferences have no place for; it is passed over and the
    // others still count.
    EXPECT_EQ(portal::preferencesFrom({
                  {appearance, {{u"color-scheme"_s, wrapped(1U)}, {u"contrast"_s, wrapped(1U)}}},
                  {interface, {{u"enable-animations"_s, wrapped(false)}, {u"font-name"_s, u"Inter 11"_s}}},
              }),
        (Preferences {Scheme::dark, true, true}));
    // A desktop without GNOME's settings still gives its colour scheme; a bad value leaves the default.
    EXPECT_EQ(portal::preferencesFrom({{appearance, {{u"color-scheme"_s, 1U}, {u"contrast"_s, u"high"_s}}}}),
        (Preferences {Scheme::dark, false, false}));
}

TEST(PortalAppearance, KeepsTheDefaultsWithoutASessionBus)
{
    // A named connection to an address where nothing listens keeps the test away from the real
    // session bus of the desktop it runs on.
    const QDBusConnection nowhere = QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_s, u"nowhere"_s);
    ASSERT_FALSE(nowhere.isConnected());
    PortalAppearance portalAppearance(nowhere);
    EXPECT_EQ(portalAppearance.preferences(), Preferences());
    // Qt keeps named connections in a list of its own, so the name has to be given up explicitly.
    QDBusConnection::disconnectFromBus(u"nowhere"_s);
}

} // namespace
