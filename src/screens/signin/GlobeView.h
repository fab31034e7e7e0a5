// The sign-in screen's backdrop: a slowly turning wire-frame globe, seen a little from above, with halo rings, seven
// parallels and eight meridians, pulsing nodes and comets that travel along arcs between them. White at low
// opacities; every frame is a function of the time alone. It draws a frame only when the window shows one: never
// while the window is hidden, and, once paused (reduced motion), only when its size changes. Each picture is made of
// lines and triangles that go straight to the scene graph.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QSGGeometry>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace tavik {

// A node on the unit sphere, latitude and longitude in radians.
struct GlobePoint {
    double lat;
    double lon;
};

// An arc between two nodes, by their indices, and the timing of the comet that travels along it: the fraction of the
// arc it has covered advances by speed each second, offset by phase.
struct GlobeArc {
    int from;
    int to;
    double phase;
    double speed;
};

class GlobeView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)

public:
    // White at an opacity.
    using Shade = double;
    // What a picture is made of: lines, and discs as triangles, in white of premultiplied opacities.
    struct Sink {
        std::vector<QSGGeometry::ColoredPoint2D> lines;
        std::vector<QSGGeometry::ColoredPoint2D> triangles;
        void line(QPointF from, QPointF to, Shade shade);
        void disc(QPointF centre, double radius, Shade shade);
    };

    explicit GlobeView(QQuickItem* parent = nullptr);

    bool paused() const { return m_paused; }
    void setPaused(bool paused);

    // Seconds since the start of 2001, UTC, at which the picture is taken.
    double time() const;
    // How many frames it has drawn, and how many pictures it has asked for.
    int framesPainted() const { return m_frames; }
    int framesRequested() const { return m_requested; }

    // Draws the globe at the time into a canvas of the size.
    static void drawGlobe(Sink& sink, QSizeF size, double time);

Q_SIGNALS:
    void pausedChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;

private:
    // Asks for the next frame while one is wanted.
    void scheduleFrame();
    bool running() const;

    // Asks for a new picture in the next frame.
    void redraw();

    bool m_paused = false;
    bool m_pictureChanged = true;
    // Frames come no faster than the screen shows them, even where nothing waits for the display.
    QTimer m_pacer;
    qint64 m_lastFrameAt = -1;
    int m_frames = 0;
    int m_requested = 0;
    // The wall clock once, then the steady one: the time keeps moving evenly.
    double m_startTime = 0;
    QElapsedTimer m_elapsed;
    // The time of the picture that stands while paused.
    double m_pausedAt = 0;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frameSwapped;
};

} // namespace tavik
