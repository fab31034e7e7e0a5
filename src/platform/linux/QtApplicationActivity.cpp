/*
 * Reduces Qt's several application states to one active flag and signals only when that flag
 * flips.
 */
#include "platform/linux/QtApplicationActivity.h"

namespace tavik {

ActivityChange activityChange(bool wasActive, Qt::ApplicationState state)
{
    const bool active = state == Qt::ApplicationActive;
    // A move from inactive to hidden ends here, so resigning is told once and not again for each
    // further state.
    if (active == wasActive)
        return ActivityChange::none;
    return active ? ActivityChange::becomesActive : ActivityChange::resignsActive;
}

QtApplicationActivity::QtApplicationActivity(QGuiApplication& application)
    : m_active(QGuiApplication::applicationState() == Qt::ApplicationActive)
{
    connect(&application, &QGuiApplication::applicationStateChanged, this, &QtApplicationActivity::stateChanged);
}

void QtApplicationActivity::stateChanged(Qt::ApplicationState state)
{
    switch (activityChange(m_active, state)) {
    case ActivityChange::none:
        break;
    case ActivityChange::becomesActive:
        // The flag is set before the signal, so a slot that asks isActive() gets true.
        m_active = true;
        Q_EMIT didBecomeActive();
        break;
    case ActivityChange::resignsActive:
        // Told while still active, as the name says.
        Q_EMIT willResignActive();
        m_active = false;
        break;
    }
}

} // namespace tavik
