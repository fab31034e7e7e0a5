#include "design/Motion.h"

#include <QPointF>

#include <cmath>
#include <numbers>

namespace tavik::design {

namespace {

// The spring counts as resting once it stays within this distance of its target.
constexpr double restingDistance = 0.001;
// Enough cubic segments that the curve follows the spring to well within a pixel, and no more than ten: the Qt of
// Debian 12 keeps room for ten segments of a spline and writes past the end of the heap block with more.
constexpr int segments = 10;

struct Spring {
    double omega;
    double damping;

    double position(double t) const
    {
        const double decay = std::exp(-damping * omega * t);
        if (damping >= 1)
            return 1 - decay * (1 + omega * t);
        const double omegaD = omega * std::sqrt(1 - damping * damping);
        return 1 - decay * (std::cos(omegaD * t) + damping * omega / omegaD * std::sin(omegaD * t));
    }

    double velocity(double t) const
    {
        const double decay = std::exp(-damping * omega * t);
        if (damping >= 1)
            return omega * omega * t * decay;
        const double omegaD = omega * std::sqrt(1 - damping * damping);
        return decay * omega * omega / omegaD * std::sin(omegaD * t);
    }

    // The time after which the envelope of the swing stays inside the resting distance.
    double settlingTime() const
    {
        if (damping >= 1)
            return 9.2 / omega;
        return std::log(1 / (restingDistance * std::sqrt(1 - damping * damping))) / (damping * omega);
    }
};

Curve bezier(double seconds, QPointF first, QPointF second)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return {int(std::lround(seconds * 1000)), curve};
}

} // namespace

double springPosition(double response, double damping, double seconds)
{
    return Spring {2 * std::numbers::pi / response, damping}.position(seconds);
}

Curve spring(double response, double damping)
{
    const Spring motion {2 * std::numbers::pi / response, damping};
    const double total = motion.settlingTime();
    // Hermite segments through the spring's own positions and velocities, in the curve's unit time.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    const double step = 1.0 / segments;
    for (int i = 0; i < segments; ++i) {
        const double u0 = i * step;
        const double u1 = (i + 1) * step;
        const double x0 = motion.position(u0 * total);
        const double x1 = i + 1 == segments ? 1 : motion.position(u1 * total);
        const double v0 = motion.velocity(u0 * total) * total;
        const double v1 = i + 1 == segments ? 0 : motion.velocity(u1 * total) * total;
        curve.addCubicBezierSegment(
            QPointF(u0 + step / 3, x0 + v0 * step / 3), QPointF(u1 - step / 3, x1 - v1 * step / 3), QPointF(u1, x1));
    }
    return {int(std::lround(total * 1000)), curve};
}

Curve easeInOut(double seconds)
{
    return bezier(seconds, QPointF(0.42, 0), QPointF(0.58, 1));
}

Curve easeOut(double seconds)
{
    return bezier(seconds, QPointF(0, 0), QPointF(0.58, 1));
}

} // namespace tavik::design
