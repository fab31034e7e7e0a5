// Makes what the window's asynchronous loaders ask for only once the window's first frame has been drawn, and then
// in short slices between the events. Qt Quick's own controller starts at once, so the sheets hidden at start would
// be made in the time before that frame.
#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QQmlIncubationController>

class QQuickWindow;

namespace tavik {

class DeferredIncubation : public QObject, public QQmlIncubationController {
public:
    explicit DeferredIncubation(QObject* parent = nullptr);

    // Incubation starts once the window has drawn its first frame; a window never drawn never needs what it
    // would show.
    void startAfterFirstFrame(QQuickWindow& window);

protected:
    void incubatingObjectCountChanged(int count) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void schedule();

    QBasicTimer m_timer;
    bool m_started = false;
};

} // namespace tavik
