#include "api/APIFallbackState.h"

namespace tavik {

bool APIFallbackState::isPrimaryDown()
{
    if (!m_primaryDownUntil)
        return false;
    if (m_clock.now() >= *m_primaryDownUntil) {
        m_primaryDownUntil.reset();
        return false;
    }
    return true;
}

void APIFallbackState::markPrimaryDown()
{
    m_primaryDownUntil = m_clock.now().addSecs(downPeriod.count());
}

} // namespace tavik
