// The sign-in screen's backdrop: a slowly turning wire-frame globe, seen a little from above, with halo rings, seven
// parallels and eight meridians, pulsing nodes and comets that travel along arcs between them. White at low
// opacities; every frame is a function of the time alone. It draws a frame only when the window shows one: never
// while the window is hidden, and, once paused (reduced motion), only when its size changes.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavik {

class Globe : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)

public:
    struct Node {
        double lat;
        double lon;
    };
    struct Arc {
        int from;
        int to;
        double phase;
        double speed;
    };

    explicit Globe(QQuickItem* parent = nullptr);

    bool paused() const { return m_paused; }
    void setPaused(bool paused);

    // Seconds since the start of 2001, UTC, at which the picture is taken.
    double time() const;
    // How many frames it has drawn.
    int framesPainted() const { return m_frames; }

    void paint(QPainter* painter) override;

    // Draws the globe at the time into a canvas of the size.
    static void draw(QPainter& painter, QSizeF size, double time);

Q_SIGNALS:
    void pausedChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    // Asks for the next frame while one is wanted.
    void scheduleFrame();
    bool running() const;

    bool m_paused = false;
    int m_frames = 0;
    // The wall clock once, then the steady one: the time keeps moving evenly.
    double m_startTime = 0;
    QElapsedTimer m_elapsed;
    // The time of the picture that stands while paused.
    double m_pausedAt = 0;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frameSwapped;
};

} // namespace tavik
