/*
 * Checks that spring and ease curves, each an easing with a duration in milliseconds, move as
 * their parameters say. Spring curves are compared with springPosition at the same moments and,
 * for the overshoot, with the closed formula of a damped spring. Eases are checked by duration and
 * by a few points against a straight line.
 */
#include "design/Motion.h"

#include <QPointF>

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace tavik::design {
namespace {

TEST(Motion, ASpringCurveFollowsTheSpringUntilItRests)
{
    for (const auto& [response, damping] : {std::pair {0.35, 0.85}, std::pair {0.45, 0.78}, std::pair {0.5, 1.0}}) {
        const Curve curve = spring(response, damping);
        const double total = curve.durationMs / 1000.0;
        EXPECT_GT(total, response) << response;
        EXPECT_LT(total, 3 * response) << response;
        EXPECT_DOUBLE_EQ(curve.easing.valueForProgress(0), 0);
        EXPECT_NEAR(curve.easing.valueForProgress(1), 1, 1e-9);
        // Debian's Qt overruns a heap block when a spline of more than ten segments is copied, as every animation
        // that uses the curve does; the sanitizers cannot see it, since it happens inside Qt.
        EXPECT_LE(curve.easing.toCubicSpline().size(), 3 * 10) << response;
        // The easing takes a fraction of the duration while springPosition takes seconds, hence
        // the product with total.
        for (double progress : {0.05, 0.1, 0.2, 0.35, 0.5, 0.8})
            EXPECT_NEAR(
                curve.easing.valueForProgress(progress), springPosition(response, damping, progress * total), 0.01)
                << response << " at " << progress;
    }
}

TEST(Motion, AnUnderdampedSpringOvershootsByItsDampingAndACriticalOneDoesNot)
{
    const auto peak = [](const Curve& curve) {
        double highest = 0;
        for (int i = 0; i <= 1000; ++i)
            highest = std::max(highest, curve.easing.valueForProgress(i / 1000.0));
        return highest;
    };
    const double damping = 0.78;
    // For damping 0.78 the exponent is about -3.92, so the curve should peak near 1.020. The
    // formula needs damping below 1, since at 1 it divides by zero; the critical spring is
    // therefore held to a plain limit.
    const double overshoot = std::exp(-damping * std::numbers::pi / std::sqrt(1 - damping * damping));
    EXPECT_NEAR(peak(spring(0.45, damping)), 1 + overshoot, 0.003);
    EXPECT_LE(peak(spring(0.45, 1.0)), 1.0005);
}

TEST(Motion, EaseCurvesLastTheirTimeAndAreSymmetricOrFront)
{
    const Curve inOut = easeInOut(0.5);
    EXPECT_EQ(inOut.durationMs, 500);
    EXPECT_NEAR(inOut.easing.valueForProgress(0.5), 0.5, 0.01);
    EXPECT_LT(inOut.easing.valueForProgress(0.1), 0.1);
    const Curve out = easeOut(0.15);
    EXPECT_EQ(out.durationMs, 150);
    EXPECT_GT(out.easing.valueForProgress(0.2), 0.2);
}

} // namespace
} // namespace tavik::design
