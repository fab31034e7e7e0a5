/*
 * Paints a turning wire-frame globe with QPainter and keeps it moving at the pace of the window.
 * Each frameSwapped signal leads to scheduleFrame, which calls update while the globe is running;
 * Qt then calls paint, which hands the size and the current time to the static draw. There the
 * grid, arc and node points go through Frame::project to a canvas position and a depth, and the
 * depth decides what is left out or dimmed. draw keeps no state between frames, so pausing only
 * has to freeze the value that time returns.
 */
#include "screens/signin/Globe.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <array>
#include <cmath>
#include <numbers>

namespace tavik {

namespace {

using std::numbers::pi;

// Latitude and longitude in radians. The arcs refer to nodes by position here, and the position
// also offsets each node's pulse, so reordering changes both.
constexpr std::array nodes {Globe::Node {0.9, 0.42}, Globe::Node {0.36, 2.14}, Globe::Node {0.71, -1.3},
    Globe::Node {0.89, 0.01}, Globe::Node {-0.12, -0.82}, Globe::Node {0.62, 0.24}, Globe::Node {0.6, 2.44},
    Globe::Node {0.55, -2.14}, Globe::Node {0.47, 0.97}};

// From, to, phase and speed, where speed is the fraction of the arc covered per second. The arc
// {1, 6, 0.3, 0.36} takes 1 / 0.36, about 2.8 seconds, per trip; at time 5 it stands at 0.36 * 5 +
// 0.3 = 2.1, a tenth into its third trip.
constexpr std::array arcs {Globe::Arc {0, 3, 0.0, 0.3}, Globe::Arc {1, 6, 0.3, 0.36}, Globe::Arc {2, 5, 0.6, 0.26},
    Globe::Arc {3, 8, 0.15, 0.4}, Globe::Arc {4, 2, 0.8, 0.24}, Globe::Arc {6, 2, 0.45, 0.44},
    Globe::Arc {7, 1, 0.7, 0.32}, Globe::Arc {5, 3, 0.55, 0.38}};

// The tilt towards the viewer.
const double cosTilt = std::cos(0.26);
const double sinTilt = std::sin(0.26);

struct Projected {
    QPointF at;
    // Towards the viewer when positive; the far half is negative.
    double depth;
};

struct Frame {
    QPointF centre;
    double radius;
    double rotation;

    // Turns the point about the polar axis, then tilts it, and projects without perspective. With
    // radius 100, the equator's nearest point (lat 0, turned pi / 2) lands about 26 below the
    // centre at depth 0.97, and the north pole about 97 above it at depth 0.26.
    Projected project(double lat, double lon) const
    {
        const double turned = lon + rotation;
        const double a = std::cos(lat) * std::sin(turned);
        return {{centre.x() + radius * std::cos(lat) * std::cos(turned),
                    centre.y() - radius * (std::sin(lat) * cosTilt - a * sinTilt)},
            a * cosTilt + std::sin(lat) * sinTilt};
    }
};

QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(std::clamp(opacity, 0.0, 1.0)));
}

// A grid line through the points; a segment whose two ends are both well behind the globe is left out.
template <typename PointAt> void strokeGridLine(QPainter& painter, int count, PointAt pointAt)
{
    constexpr double hiddenDepth = -0.08;
    QPainterPath path;
    Projected previous = pointAt(0);
    path.moveTo(previous.at);
    for (int i = 1; i < count; ++i) {
        const Projected point = pointAt(i);
        if (point.depth < hiddenDepth && previous.depth < hiddenDepth)
            path.moveTo(point.at);
        else
            path.lineTo(point.at);
        previous = point;
    }
    painter.drawPath(path);
}

// The great-circle arc from one node to the other and a light that travels along it: the line over the samples that
// face the viewer, a tail of up to fourteen dots fading in towards the head, and the head itself.
void drawArc(QPainter& painter, const Globe::Node& from, const Globe::Node& to, const Frame& frame, double progress)
{
    constexpr int samples = 61;
    constexpr double hidden = -0.1;
    const auto unit = [](double lat, double lon) {
        return std::array {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    };
    const auto p = unit(from.lat, from.lon);
    const auto q = unit(to.lat, to.lon);
    // Rounding can push the dot product just past 1, where acos would give NaN.
    const double omega = std::acos(std::clamp(p[0] * q[0] + p[1] * q[1] + p[2] * q[2], -1.0, 1.0));

    std::array<Projected, samples> points {};
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / (samples - 1);
        auto u = p;
        // For nodes that nearly coincide sin(omega) is close to zero, so the division is skipped
        // and each sample stays at the first node.
        if (omega > 0.001) {
            const double a = std::sin((1 - t) * omega) / std::sin(omega);
            const double b = std::sin(t * omega) / std::sin(omega);
            for (size_t c = 0; c < 3; ++c)
                u[c] = a * p[c] + b * q[c];
            u = unit(std::asin(std::clamp(u[2], -1.0, 1.0)), std::atan2(u[1], u[0]));
        }
        points[size_t(i)] = frame.project(std::asin(std::clamp(u[2], -1.0, 1.0)), std::atan2(u[1], u[0]));
    }

    QPainterPath line;
    bool previousVisible = false;
    for (const Projected& point : points) {
        const bool visible = point.depth >= hidden;
        if (visible && previousVisible)
            line.lineTo(point.at);
        else
            line.moveTo(point.at);
        previousVisible = visible;
    }
    painter.setPen(QPen(white(0.1), 0.7));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);

    painter.setPen(Qt::NoPen);
    // At progress 0.5 the head is sample 30 and the tail starts at 16; at 0.1 the head is sample 6
    // and the tail is cut short at 0.
    const int head = std::min(int(progress * (samples - 1)), samples - 1);
    const int tailStart = std::max(head - 14, 0);
    const double divisor = std::max(head - tailStart, 1);
    // Runs from 1 at the nearest point to 0 at the hidden depth, so lights dim out near the rim
    // instead of vanishing at once.
    const auto weight = [](const Projected& point) { return std::max((point.depth + 0.1) / 1.1, 0.0); };
    for (int j = 0; j <= head - tailStart; ++j) {
        const Projected& point = points[size_t(tailStart + j)];
        if (point.depth <= hidden)
            continue;
        painter.setBrush(white(j / divisor * 0.55 * weight(point)));
        painter.drawEllipse(point.at, 2.0, 2.0);
    }
    const Projected& lead = points[size_t(head)];
    if (lead.depth > hidden) {
        painter.setBrush(white(0.12 * weight(lead)));
        painter.drawEllipse(lead.at, 5.0, 5.0);
        painter.setBrush(white(0.95 * weight(lead)));
        painter.drawEllipse(lead.at, 2.5, 2.5);
    }
}

// 1 January 2001, 00:00 UTC.
const qint64 referenceEpochMs = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();

} // namespace

Globe::Globe(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_startTime(double(QDateTime::currentMSecsSinceEpoch() - referenceEpochMs) / 1000.0)
{
    m_elapsed.start();
    setAntialiasing(true);
    setOpaquePainting(false);
    setRenderTarget(QQuickPaintedItem::FramebufferObject);
    setAcceptedMouseButtons(Qt::NoButton);
}

void Globe::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    // Read before m_paused changes, since time returns m_pausedAt once it is set. The clock runs
    // on during a pause, so on resuming the picture jumps to the current time.
    if (paused)
        m_pausedAt = time();
    m_paused = paused;
    Q_EMIT pausedChanged();
    update();
}

double Globe::time() const
{
    if (m_paused)
        return m_pausedAt;
    return m_startTime + double(m_elapsed.nsecsElapsed()) / 1e9;
}

bool Globe::running() const
{
    return !m_paused && isVisible() && m_window && m_window->isVisible();
}

void Globe::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    QObject::disconnect(m_frameSwapped);
    m_window = value.window;
    // The next frame is asked for once this one is on screen, so frames follow the display and stop with it.
    if (m_window)
        m_frameSwapped = connect(m_window, &QQuickWindow::frameSwapped, this, &Globe::scheduleFrame);
}

void Globe::scheduleFrame()
{
    if (running())
        update();
}

void Globe::paint(QPainter* painter)
{
    ++m_frames;
    painter->setRenderHint(QPainter::Antialiasing);
    draw(*painter, size(), time());
}

void Globe::draw(QPainter& painter, QSizeF size, double time)
{
    // On a 400 by 300 canvas the radius is 150 * 0.88 = 132, which leaves room for the halo rings.
    // At 0.12 radians a second a full turn takes about 52 seconds.
    const Frame frame {
        {size.width() / 2, size.height() / 2}, std::min(size.width(), size.height()) / 2 * 0.88, 0.12 * time};
    painter.setBrush(Qt::NoBrush);

    for (int ring = 0; ring < 4; ++ring) {
        const double r = (1.01 + 0.02 * ring) * frame.radius;
        painter.setPen(QPen(white(0.025), 2));
        painter.drawEllipse(frame.centre, r, r);
    }
    painter.setPen(QPen(white(0.2), 1));
    painter.drawEllipse(frame.centre, frame.radius, frame.radius);

    painter.setPen(QPen(white(0.07), 0.5));
    for (int row = 0; row < 7; ++row) {
        const double lat = -1.1 + 0.36 * row;
        // 72 steps of five degrees; the 73rd point repeats the first and closes the circle.
        strokeGridLine(painter, 73, [&](int j) { return frame.project(lat, -pi + 2 * pi * j / 72); });
    }
    for (int k = 0; k < 8; ++k) {
        const double lon = k * pi / 4;
        strokeGridLine(painter, 61, [&](int i) { return frame.project(-pi / 2 + pi * i / 60, lon); });
    }

    for (const Arc& arc : arcs) {
        double whole = 0;
        // modf keeps the sign, so a negative sum gives a negative fraction, which is moved up by
        // one: -0.25 becomes 0.75.
        const double progress = std::modf(arc.speed * time + arc.phase, &whole);
        drawArc(painter, nodes[size_t(arc.from)], nodes[size_t(arc.to)], frame, progress < 0 ? progress + 1 : progress);
    }

    painter.setPen(Qt::NoPen);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Projected node = frame.project(nodes[i].lat, nodes[i].lon);
        if (node.depth <= -0.12)
            continue;
        const double visibility = std::clamp((node.depth + 0.12) / 1.12, 0.0, 1.0);
        // Swings between 0 and 1 about every 2.9 seconds, so the halo's radius goes from 6 to 9
        // and back.
        const double pulse = (std::sin(1.3 * double(i) + 2.2 * time) + 1) / 2;
        painter.setBrush(white(0.07 * visibility));
        painter.drawEllipse(node.at, 6 + 3 * pulse, 6 + 3 * pulse);
        painter.setBrush(white(0.9 * visibility));
        painter.drawEllipse(node.at, 2.5, 2.5);
    }
}

} // namespace tavik
