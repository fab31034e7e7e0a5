// The curves that everything moves along. A spring is given as people tune one, by the time of one swing and by how
// strongly it is damped, and becomes an easing curve over the time it needs to come to rest.
#pragma once

#include <QEasingCurve>

namespace tavik::design {

struct Curve {
    int durationMs = 0;
    QEasingCurve easing;
};

// response: the period of the undamped swing, in seconds; damping: the fraction of critical damping, in (0, 1].
Curve spring(double response, double damping);
// The standard ease-in-out (0.42, 0, 0.58, 1) and ease-out (0, 0, 0.58, 1) curves.
Curve easeInOut(double seconds);
Curve easeOut(double seconds);

// Where a spring released from 0 towards 1 is after the given time.
double springPosition(double response, double damping, double seconds);

} // namespace tavik::design
