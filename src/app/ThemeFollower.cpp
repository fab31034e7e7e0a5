/*
 * Copies the desktop's preferences and the root's signed-in flag into the shared theme, running
 * apply() again in full on a change of either.
 */
#include "app/ThemeFollower.h"

namespace tavik {

ThemeFollower::ThemeFollower(const Appearance& appearance, const RootModel& root, design::Theme& theme, QObject* parent)
    : QObject(parent)
    , m_appearance(appearance)
    , m_root(root)
    , m_theme(theme)
{
    connect(&appearance, &Appearance::changed, this, &ThemeFollower::apply);
    connect(&root, &RootModel::isAuthenticatedChanged, this, &ThemeFollower::apply);
    // The signals report later changes only, so the starting state is applied here.
    apply();
}

void ThemeFollower::apply()
{
    const Appearance::Preferences preferences = m_appearance.preferences();
    m_theme.setDark(!m_root.isAuthenticated() || preferences.colorScheme == Appearance::ColorScheme::dark);
    m_theme.setHighContrast(preferences.increasedContrast);
    m_theme.setReduceMotion(preferences.reduceMotion);
}

} // namespace tavik
