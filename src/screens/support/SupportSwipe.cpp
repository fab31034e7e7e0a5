/*
 * Turns a drag's running translation into a row offset and an armed state, and a release into a
 * reply. The view calls moved during the drag and released at its end; both end in springBack,
 * which zeroes the offset and publishes the curve to draw the return with.
 */
#include "screens/support/SupportSwipe.h"

#include "design/Motion.h"

#include <algorithm>
#include <cmath>

namespace tavik {

void SupportSwipe::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        setOffset(0);
        setArmed(false);
    }
    Q_EMIT enabledChanged();
}

void SupportSwipe::setThreshold(double threshold)
{
    if (m_threshold == threshold)
        return;
    m_threshold = threshold;
    Q_EMIT thresholdChanged();
}

double SupportSwipe::progress() const
{
    // A threshold of 0 or less would make the division meaningless, so nothing shows.
    return m_threshold > 0 ? std::min(m_offset / m_threshold, 1.0) : 0;
}

void SupportSwipe::setOffset(double offset)
{
    if (m_offset == offset)
        return;
    m_offset = offset;
    Q_EMIT offsetChanged();
}

void SupportSwipe::setArmed(bool armed)
{
    if (m_armed == armed)
        return;
    m_armed = armed;
    Q_EMIT armedChanged();
}

void SupportSwipe::springBack(bool released)
{
    const double from = m_offset;
    // The offset is already 0 while the return is drawn, so a second call finds nothing to spring
    // back.
    setOffset(0);
    if (from <= 0)
        return;
    // Critically damped, so the row never swings past its place.
    const design::Curve curve = released ? design::spring(0.25, 1) : design::spring(0.2, 1);
    m_backEasing = curve.easing;
    m_backDuration = curve.durationMs;
    m_backFrom = from;
    Q_EMIT sprungBack();
}

void SupportSwipe::moved(double dx, double dy)
{
    if (!m_enabled)
        return;
    constexpr double horizontalRatio = 1.4;
    // With dy 30 a drag must pass 42 to the right; at the default threshold the offset stops at
    // 78.4.
    if (dx > 0 && dx > std::abs(dy) * horizontalRatio) {
        setOffset(std::min(dx, m_threshold * horizontalRatio));
        const bool nowArmed = dx >= m_threshold;
        if (nowArmed != m_armed) {
            setArmed(nowArmed);
            if (nowArmed)
                Q_EMIT didArm();
        }
        return;
    }
    springBack(false);
    setArmed(false);
}

void SupportSwipe::released()
{
    // Read before setArmed clears it.
    const bool reply = m_enabled && m_armed;
    setArmed(false);
    springBack(true);
    if (reply)
        Q_EMIT triggered();
}

} // namespace tavik
