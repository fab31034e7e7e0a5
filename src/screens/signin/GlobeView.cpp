/*
 * Builds the globe as lists of coloured vertices and keeps it moving no faster than the screen
 * refreshes. A frameSwapped signal reaches scheduleFrame, which calls redraw at once or through
 * the pacing timer; redraw marks the picture as due and calls update, and the scene graph then
 * calls updatePaintNode. That fills a Sink through drawGlobe and hands it to two geometry nodes,
 * or to a PaintedGlobe under the software renderer. m_pictureChanged links the two halves: redraw
 * sets it, and updatePaintNode clears it once the new picture is in place.
 */
#include "screens/signin/GlobeView.h"

#include <QDateTime>
#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGVertexColorMaterial>
#include <QScreen>

#include <array>
#include <cmath>
#include <numbers>

namespace tavik {

namespace {

using std::numbers::pi;

constexpr std::array nodes {GlobePoint {0.9, 0.42}, GlobePoint {0.36, 2.14}, GlobePoint {0.71, -1.3},
    GlobePoint {0.89, 0.01}, GlobePoint {-0.12, -0.82}, GlobePoint {0.62, 0.24}, GlobePoint {0.6, 2.44},
    GlobePoint {0.55, -2.14}, GlobePoint {0.47, 0.97}};

// The first two numbers index the nodes above, so a node removed or moved there changes which
// places an arc joins.
constexpr std::array arcs {GlobeArc {0, 3, 0.0, 0.3}, GlobeArc {1, 6, 0.3, 0.36}, GlobeArc {2, 5, 0.6, 0.26},
    GlobeArc {3, 8, 0.15, 0.4}, GlobeArc {4, 2, 0.8, 0.24}, GlobeArc {6, 2, 0.45, 0.44}, GlobeArc {7, 1, 0.7, 0.32},
    GlobeArc {5, 3, 0.55, 0.38}};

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

    // The rotation is added to the longitude first and the tilt applied after it, so the globe
    // spins about its own leaning axis. Screen y grows downwards, hence the minus sign in front of
    // the height.
    Projected project(double lat, double lon) const
    {
        const double turned = lon + rotation;
        const double a = std::cos(lat) * std::sin(turned);
        return {{centre.x() + radius * std::cos(lat) * std::cos(turned),
                    centre.y() - radius * (std::sin(lat) * cosTilt - a * sinTilt)},
            a * cosTilt + std::sin(lat) * sinTilt};
    }
};

// White at an opacity, premultiplied as the scene graph takes its vertex colours.
GlobeView::Shade white(double opacity)
{
    return GlobeView::Shade(std::clamp(opacity, 0.0, 1.0));
}

// Approximates the circle with 120 chords of three degrees each. At radius 132 a chord strays from
// the true circle by less than a twentieth of a pixel. The last step ends at the full angle, which
// closes the ring.
void ring(GlobeView::Sink& sink, QPointF centre, double radius, GlobeView::Shade shade)
{
    constexpr int steps = 120;
    QPointF previous = centre + QPointF(radius, 0);
    for (int i = 1; i <= steps; ++i) {
        const double angle = 2 * pi * i / steps;
        const QPointF point = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        sink.line(previous, point, shade);
        previous = point;
    }
}

// A grid line through the points; a segment whose two ends are both well behind the globe is left out.
template <typename PointAt> void gridLine(GlobeView::Sink& sink, int count, GlobeView::Shade shade, PointAt pointAt)
{
    constexpr double hiddenDepth = -0.08;
    Projected previous = pointAt(0);
    for (int i = 1; i < count; ++i) {
        const Projected point = pointAt(i);
        // One end near the front is enough to keep the segment, so a line runs slightly past the
        // rim instead of stopping short of it.
        if (point.depth >= hiddenDepth || previous.depth >= hiddenDepth)
            sink.line(previous.at, point.at, shade);
        previous = point;
    }
}

// The great-circle arc from one node to the other and a light that travels along it: the line over the samples that
// face the viewer, a tail of up to fourteen dots fading in towards the head, and the head itself.
void drawArc(GlobeView::Sink& sink, const GlobePoint& from, const GlobePoint& to, const Frame& frame, double progress)
{
    constexpr int samples = 61;
    constexpr double hidden = -0.1;
    const auto unit = [](double lat, double lon) {
        return std::array {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    };
    const auto p = unit(from.lat, from.lon);
    const auto q = unit(to.lat, to.lon);
    // The angle between the two nodes. The clamp keeps a rounding error such as 1.0000000000000002
    // from turning into NaN in acos.
    const double omega = std::acos(std::clamp(p[0] * q[0] + p[1] * q[1] + p[2] * q[2], -1.0, 1.0));

    std::array<Projected, samples> points {};
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / (samples - 1);
        auto u = p;
        // Spherical interpolation divides by sin(omega), which is near zero for nodes that almost
        // coincide; the samples then stay at the first node.
        if (omega > 0.001) {
            const double a = std::sin((1 - t) * omega) / std::sin(omega);
            const double b = std::sin(t * omega) / std::sin(omega);
            for (size_t c = 0; c < 3; ++c)
                u[c] = a * p[c] + b * q[c];
            u = unit(std::asin(std::clamp(u[2], -1.0, 1.0)), std::atan2(u[1], u[0]));
        }
        points[size_t(i)] = frame.project(std::asin(std::clamp(u[2], -1.0, 1.0)), std::atan2(u[1], u[0]));
    }

    // Both ends must be visible here, unlike in gridLine, so an arc never reaches beyond the
    // hidden depth.
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].depth >= hidden && points[i - 1].depth >= hidden)
            sink.line(points[i - 1].at, points[i].at, white(0.1));

    const int head = std::min(int(progress * (samples - 1)), samples - 1);
    const int tailStart = std::max(head - 14, 0);
    // With the head at sample 0 the tail has no length, and the floor of 1 avoids 0 / 0. With the
    // head at 30 the tail starts at 16 and the divisor is 14, so the dot at sample 23 gets half of
    // the 0.55 before weighting.
    const double divisor = std::max(head - tailStart, 1);
    const auto weight = [](const Projected& point) { return std::max((point.depth + 0.1) / 1.1, 0.0); };
    for (int j = 0; j <= head - tailStart; ++j) {
        const Projected& point = points[size_t(tailStart) + size_t(j)];
        if (point.depth > hidden)
            sink.disc(point.at, 2.0, white(j / divisor * 0.55 * weight(point)));
    }
    const Projected& lead = points[size_t(head)];
    if (lead.depth > hidden) {
        sink.disc(lead.at, 5.0, white(0.12 * weight(lead)));
        sink.disc(lead.at, 2.5, white(0.95 * weight(lead)));
    }
}

// 1 January 2001, 00:00 UTC.
const qint64 referenceEpochMs = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();

} // namespace

GlobeView::GlobeView(QQuickItem* parent)
    : QQuickItem(parent)
    , m_startTime(double(QDateTime::currentMSecsSinceEpoch() - referenceEpochMs) / 1000.0)
{
    m_elapsed.start();
    // Single-shot, since scheduleFrame works out a fresh delay for each frame.
    m_pacer.setSingleShot(true);
    connect(&m_pacer, &QTimer::timeout, this, [this] {
        // Checked again because the globe may have been paused or hidden while the timer ran.
        if (running())
            redraw();
    });
    // Without this flag the scene graph does not call updatePaintNode.
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::NoButton);
}

void GlobeView::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    // Taken while m_paused is still false, so that time reads the clock and not the value of an
    // earlier pause.
    if (paused)
        m_pausedAt = time();
    m_paused = paused;
    Q_EMIT pausedChanged();
    // Shows the standing picture when pausing. When resuming, it sets the loop going again,
    // because the frame it asks for leads to the next frameSwapped.
    redraw();
}

double GlobeView::time() const
{
    if (m_paused)
        return m_pausedAt;
    return m_startTime + double(m_elapsed.nsecsElapsed()) / 1e9;
}

bool GlobeView::running() const
{
    return !m_paused && isVisible() && m_window && m_window->isVisible();
}

// Several calls before the next scene graph update merge into one picture, so m_requested can run
// ahead of m_frames.
void GlobeView::redraw()
{
    ++m_requested;
    m_lastFrameAt = m_elapsed.elapsed();
    m_pictureChanged = true;
    update();
}

void GlobeView::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    // Frames of a window that the item has left must no longer drive it; the new window may also
    // be null.
    QObject::disconnect(m_frameSwapped);
    m_window = value.window;
    // The next frame is asked for once this one is on screen, so frames follow the display and stop with it.
    if (m_window)
        m_frameSwapped = connect(m_window, &QQuickWindow::frameSwapped, this, &GlobeView::scheduleFrame);
}

void GlobeView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move needs no new picture, as the vertices are in the item's own coordinates.
    if (newGeometry.size() != oldGeometry.size())
        redraw();
}

void GlobeView::scheduleFrame()
{
    // An active timer means the next picture is already booked; frames swapped for other items in
    // the window must not add more.
    if (!running() || m_pacer.isActive())
        return;
    const double refresh = m_window && m_window->screen() ? m_window->screen()->refreshRate() : 60.0;
    // Rounded up to whole milliseconds: 60 Hz gives 17. If 10 have passed since the last request,
    // the timer waits the other 7. The clamp keeps the interval between 5 and 42 and rules out a
    // division by zero.
    const auto interval = qint64(std::ceil(1000.0 / std::clamp(refresh, 24.0, 240.0)));
    const qint64 since = m_elapsed.elapsed() - m_lastFrameAt;
    if (since >= interval)
        redraw();
    else
        m_pacer.start(int(interval - since));
}

namespace {

// Starts with no vertices; fill supplies them. The ownership flags make the node delete its
// geometry and material along with itself.
QSGGeometryNode* shapeNode(QSGGeometry::DrawingMode mode)
{
    auto* node = new QSGGeometryNode();
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
    geometry->setDrawingMode(mode);
    geometry->setLineWidth(1);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new QSGVertexColorMaterial());
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

void fill(QSGGeometryNode* node, const std::vector<QSGGeometry::ColoredPoint2D>& vertices)
{
    QSGGeometry* geometry = node->geometry();
    // Allocating replaces the vertex storage, so the data pointer has to be fetched after it.
    // Marking the geometry dirty afterwards tells the renderer to take up the new vertices.
    geometry->allocate(int(vertices.size()));
    std::copy(vertices.begin(), vertices.end(), geometry->vertexDataAsColoredPoint2D());
    node->markDirty(QSGNode::DirtyGeometry);
}

QSGGeometry::ColoredPoint2D vertex(QPointF at, GlobeView::Shade shade)
{
    // Premultiplied white has the same value in all four channels: a shade of 0.2 becomes 51 in
    // each.
    const auto level = uchar(std::lround(std::clamp(shade, 0.0, 1.0) * 255));
    QSGGeometry::ColoredPoint2D point {};
    point.set(float(at.x()), float(at.y()), level, level, level, level);
    return point;
}

// The same picture under the software renderer, which draws no geometry of its own: painted line by line and
// triangle by triangle, each in the white of its vertices.
class PaintedGlobe : public QSGRenderNode {
public:
    PaintedGlobe(QQuickWindow* window, QSizeF size)
        : m_window(window)
        , m_size(size)
    {
    }

    void setPicture(GlobeView::Sink picture, QSizeF size)
    {
        m_picture = std::move(picture);
        m_size = size;
        // Makes the renderer call render again, as it cannot see that the stored picture has
        // changed.
        markDirty(QSGNode::DirtyMaterial);
    }

    void render(const RenderState* state) override
    {
        auto* painter = static_cast<QPainter*>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        // A render node draws itself, so the item's transform and the opacity of its parents have
        // to be applied by hand.
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        if (const QRegion* clip = state->clipRegion(); clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip);
        // QColor takes colours that are not premultiplied, so white stays at 255 and the opacity
        // goes into alpha alone.
        const auto shadeOf = [](const QSGGeometry::ColoredPoint2D& point) { return QColor(255, 255, 255, point.a); };
        painter->setBrush(Qt::NoBrush);
        for (size_t i = 0; i + 1 < m_picture.lines.size(); i += 2) {
            const QSGGeometry::ColoredPoint2D& from = m_picture.lines[i];
            const QSGGeometry::ColoredPoint2D& to = m_picture.lines[i + 1];
            // Width 0 is a cosmetic pen, one pixel wide whatever the transform.
            painter->setPen(QPen(shadeOf(from), 0));
            painter->drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
        }
        painter->setPen(Qt::NoPen);
        for (size_t i = 0; i + 2 < m_picture.triangles.size(); i += 3) {
            const std::array corners {QPointF(m_picture.triangles[i].x, m_picture.triangles[i].y),
                QPointF(m_picture.triangles[i + 1].x, m_picture.triangles[i + 1].y),
                QPointF(m_picture.triangles[i + 2].x, m_picture.triangles[i + 2].y)};
            painter->setBrush(shadeOf(m_picture.triangles[i]));
            painter->drawPolygon(corners.data(), int(corners.size()));
        }
    }

    StateFlags changedStates() const override { return {}; }
    // Tells the renderer to expect drawing within rect(), which is why setPicture takes the size
    // together with the picture.
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return {QPointF(0, 0), m_size}; }

private:
    QQuickWindow* m_window;
    QSizeF m_size;
    GlobeView::Sink m_picture;
};

// The answer decides which node type updatePaintNode creates and later casts the old node to, so
// it has to stay the same for as long as that node lives.
bool paintedBySoftware(const QQuickWindow* window)
{
    return window && window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

} // namespace

void GlobeView::Sink::line(QPointF from, QPointF to, Shade shade)
{
    if (shade <= 0)
        return;
    lines.push_back(vertex(from, shade));
    lines.push_back(vertex(to, shade));
}

void GlobeView::Sink::disc(QPointF centre, double radius, Shade shade)
{
    if (shade <= 0)
        return;
    constexpr int sides = 16;
    // A fan of 16 triangles around the centre. DrawTriangles shares no corners between triangles,
    // so each disc adds 48 vertices.
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * pi * i / sides;
        const double b = 2 * pi * (i + 1) / sides;
        triangles.push_back(vertex(centre, shade));
        triangles.push_back(vertex(centre + QPointF(radius * std::cos(a), radius * std::sin(a)), shade));
        triangles.push_back(vertex(centre + QPointF(radius * std::cos(b), radius * std::sin(b)), shade));
    }
}

// On the renderer's side, with the main thread waiting: a new picture when one is due, else the last one stands.
QSGNode* GlobeView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    // An empty item gives up its node. Once it has a size again, old is null and a new node is
    // built.
    if (width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    if (paintedBySoftware(window())) {
        auto* painted = static_cast<PaintedGlobe*>(old);
        if (!painted) {
            painted = new PaintedGlobe(window(), size());
            // A new node holds nothing yet, so it needs a picture even when none was asked for, as
            // when paused.
            m_pictureChanged = true;
        }
        if (m_pictureChanged) {
            Sink sink;
            drawGlobe(sink, size(), time());
            painted->setPicture(std::move(sink), size());
            m_pictureChanged = false;
            ++m_frames;
        }
        return painted;
    }
    QSGNode* root = old;
    if (!root) {
        root = new QSGNode();
        // The order matters twice: discs are drawn over the lines, and the fill calls below find
        // the lines as first child and the triangles as last.
        root->appendChildNode(shapeNode(QSGGeometry::DrawLines));
        root->appendChildNode(shapeNode(QSGGeometry::DrawTriangles));
        m_pictureChanged = true;
    }
    if (!m_pictureChanged)
        return root;
    Sink sink;
    drawGlobe(sink, size(), time());
    fill(static_cast<QSGGeometryNode*>(root->firstChild()), sink.lines);
    fill(static_cast<QSGGeometryNode*>(root->lastChild()), sink.triangles);
    m_pictureChanged = false;
    ++m_frames;
    return root;
}

void GlobeView::drawGlobe(Sink& sink, QSizeF size, double time)
{
    const Frame frame {
        {size.width() / 2, size.height() / 2}, std::min(size.width(), size.height()) / 2 * 0.88, 0.12 * time};

    // The halo rings, two pixels wide, then the outline.
    for (int ring = 0; ring < 4; ++ring) {
        const double r = (1.01 + 0.02 * ring) * frame.radius;
        // Two one-pixel circles side by side make up the width. The qualified name is needed
        // because the loop variable hides the function.
        tavik::ring(sink, frame.centre, r - 0.5, white(0.025));
        tavik::ring(sink, frame.centre, r + 0.5, white(0.025));
    }
    tavik::ring(sink, frame.centre, frame.radius, white(0.2));

    // Hairlines, at half the opacity that a half-pixel line would cover.
    const Shade grid = white(0.035);
    for (int row = 0; row < 7; ++row) {
        const double lat = -1.1 + 0.36 * row;
        gridLine(sink, 73, grid, [&](int j) { return frame.project(lat, -pi + 2 * pi * j / 72); });
    }
    for (int k = 0; k < 8; ++k) {
        const double lon = k * pi / 4;
        gridLine(sink, 61, grid, [&](int i) { return frame.project(-pi / 2 + pi * i / 60, lon); });
    }

    for (const GlobeArc& arc : arcs) {
        double whole = 0;
        // The fraction of the current trip: a sum of 2.1 gives 0.1. A negative sum leaves a
        // negative fraction, which the call below moves up by one.
        const double progress = std::modf(arc.speed * time + arc.phase, &whole);
        drawArc(sink, nodes[size_t(arc.from)], nodes[size_t(arc.to)], frame, progress < 0 ? progress + 1 : progress);
    }

    for (size_t i = 0; i < nodes.size(); ++i) {
        const Projected node = frame.project(nodes[i].lat, nodes[i].lon);
        if (node.depth <= -0.12)
            continue;
        // Reaches 0 exactly at the cutoff depth of -0.12, so nodes fade out behind the rim instead
        // of popping; at depth 0 it is about 0.11.
        const double visibility = std::clamp((node.depth + 0.12) / 1.12, 0.0, 1.0);
        // The index shifts each node's phase by 1.3 radians, which keeps neighbours in the list
        // from pulsing together.
        const double pulse = (std::sin(1.3 * double(i) + 2.2 * time) + 1) / 2;
        sink.disc(node.at, 6 + 3 * pulse, white(0.07 * visibility));
        sink.disc(node.at, 2.5, white(0.9 * visibility));
    }
}

} // namespace tavik
