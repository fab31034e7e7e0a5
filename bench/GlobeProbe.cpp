#include "Measures.h"
#include "Probes.h"
#include "app/SceneRenderer.h"
#include "screens/signin/GlobeView.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <algorithm>
#include <vector>

namespace tavik::bench {

namespace {

constexpr int settleMs = 1000;
constexpr int turningMs = 5000;
constexpr int stillMs = 3000;
constexpr int drawings = 200;

// The sign-in screen's backdrop as it stands at the window's default size: the globe as wide as the window, a little
// below its middle, at half opacity over the dark background.
constexpr const char* backdrop = R"(
import QtQuick
import Tavik.Screens.SignIn

Window {
    width: 980
    height: 720
    visible: true
    color: "#0b0b0f"

    GlobeView {
        objectName: "globe"
        x: 0
        y: (parent.height - width) / 2 + 0.12 * width
        width: parent.width
        height: width
        opacity: 0.5
    }
}
)";

// What the window does while the globe stands still: the frames it draws, the pictures the globe asks for and the
// processor time, over the time given.
struct Still {
    int frames;
    int requested;
    double cpuPercent;
};

template <typename Counter> Still stillFor(Counter& frames, const GlobeView& globe, int milliseconds)
{
    pause(settleMs);
    const int framesBefore = frames();
    const int requestedBefore = globe.framesRequested();
    const double before = processorSeconds(QCoreApplication::applicationPid());
    pause(milliseconds);
    const double used = processorSeconds(QCoreApplication::applicationPid()) - before;
    return {frames() - framesBefore, globe.framesRequested() - requestedBefore, used / (milliseconds / 1000.0) * 100.0};
}

} // namespace

int globe()
{
    int argc = 1;
    char name[] = "tavik-bench";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    // The renderer that the application's window would have here.
    chooseSceneRenderer();
    QQmlApplicationEngine engine;
    engine.loadData(backdrop);
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects()[0]);
    auto* globe = window ? window->findChild<GlobeView*>(QStringLiteral("globe")) : nullptr;
    if (!globe)
        return 1;
    int swapped = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { ++swapped; });
    const auto frames = [&swapped] { return swapped; };
    if (!waitUntil([&] { return swapped > 0; }, 20000))
        return 1;

    // Turning: the whole process's processor time, the renderer's threads included, over the frames it drew.
    pause(settleMs);
    const int framesBefore = swapped;
    const double before = processorSeconds(QCoreApplication::applicationPid());
    pause(turningMs);
    const double used = processorSeconds(QCoreApplication::applicationPid()) - before;
    const int drawn = swapped - framesBefore;
    if (drawn == 0)
        return 1;
    report("globe-frame-cpu-ms", used * 1000.0 / drawn);
    report("globe-frames-per-second", drawn / (turningMs / 1000.0));

    // The picture alone, as the globe makes it for each frame: the median of many.
    std::vector<double> times;
    for (int i = 0; i < drawings; ++i) {
        GlobeView::Sink sink;
        QElapsedTimer timer;
        timer.start();
        GlobeView::drawGlobe(sink, globe->size(), globe->time() + i / 60.0);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::ranges::nth_element(times, times.begin() + drawings / 2);
    report("globe-picture-ms", times[drawings / 2]);

    // Reduced motion, then the window hidden: nothing is asked for and nothing is drawn.
    globe->setPaused(true);
    const Still paused = stillFor(frames, *globe, stillMs);
    report("globe-paused-frames", paused.frames + paused.requested);
    report("globe-paused-cpu-percent", paused.cpuPercent);
    globe->setPaused(false);
    pause(settleMs);
    window->hide();
    const Still hidden = stillFor(frames, *globe, stillMs);
    report("globe-hidden-frames", hidden.frames + hidden.requested);
    report("globe-hidden-cpu-percent", hidden.cpuPercent);
    return 0;
}

} // namespace tavik::bench
