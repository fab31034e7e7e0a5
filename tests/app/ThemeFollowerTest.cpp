/*
 * Checks that ThemeFollower keeps the theme dark while the root model is signed out and follows
 * the desktop's appearance once it is signed in.
 */
#include "app/ThemeFollower.h"

#include "AppFixture.h"

using namespace Qt::StringLiterals;

namespace tavik::test {
namespace {

TEST_F(AppTest, TheWindowFollowsTheDesktopButSignInIsAlwaysDark)
{
    FakeAppearance appearance;
    RootModel root(rootServices());
    design::Theme theme;
    ThemeFollower follower(appearance, root, theme);
    EXPECT_TRUE(theme.dark()) << "signed out";

    root.setAuthenticated(true);
    EXPECT_FALSE(theme.dark());
    appearance.change({Appearance::ColorScheme::dark, true, true});
    EXPECT_TRUE(theme.dark());
    EXPECT_TRUE(theme.highContrast());
    EXPECT_TRUE(theme.reduceMotion());

    appearance.change({Appearance::ColorScheme::light, false, false});
    EXPECT_FALSE(theme.dark());
    // The desktop is light by now, so the dark theme comes from the sign-out alone.
    root.setAuthenticated(false);
    EXPECT_TRUE(theme.dark());
}

} // namespace
} // namespace tavik::test
