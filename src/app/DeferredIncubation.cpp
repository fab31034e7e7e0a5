#include "app/DeferredIncubation.h"

#include <QQuickWindow>
#include <QTimerEvent>

namespace tavik {

namespace {

// A third of a frame at 60 Hz, as Qt Quick's own controller takes; the events in between keep the window answering.
constexpr int sliceMs = 5;

} // namespace

DeferredIncubation::DeferredIncubation(QObject* parent)
    : QObject(parent)
{
}

void DeferredIncubation::startAfterFirstFrame(QQuickWindow& window)
{
    // The frame may be swapped on the scene graph's own thread; the start comes to this one.
    connect(
        &window, &QQuickWindow::frameSwapped, this,
        [this] {
            m_started = true;
            schedule();
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void DeferredIncubation::incubatingObjectCountChanged(int count)
{
    if (count > 0)
        schedule();
}

void DeferredIncubation::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_timer.stop();
    incubateFor(sliceMs);
    schedule();
}

void DeferredIncubation::schedule()
{
    if (m_started && !m_timer.isActive() && incubatingObjectCount() > 0)
        m_timer.start(0, this);
}

} // namespace tavik
