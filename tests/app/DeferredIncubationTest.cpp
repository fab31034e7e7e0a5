#include "app/DeferredIncubation.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace tavik {

namespace {

// A window with a sheet made asynchronously, as the application's hidden sheets are.
constexpr char windowWithSheet[] = R"(
import QtQuick
Window {
    property alias sheetStatus: sheet.status
    width: 200
    height: 200
    visible: false
    Loader {
        id: sheet
        asynchronous: true
        sourceComponent: Rectangle { width: 50; height: 50; color: "red" }
    }
}
)";

} // namespace

TEST(DeferredIncubation, TheWindowsSheetsAreMadeOnlyOnceItsFirstFrameIsDrawn)
{
    DeferredIncubation incubation;
    QQmlApplicationEngine engine;
    engine.setIncubationController(&incubation);
    engine.loadData(windowWithSheet);
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    incubation.startAfterFirstFrame(*window);

    // Time enough for Qt Quick's own controller to have made it.
    for (int turn = 0; turn < 20; ++turn)
        QTest::qWait(10);
    EXPECT_EQ(window->property("sheetStatus").toInt(), 2) << "made before the window was drawn";

    window->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->property("sheetStatus").toInt() == 1; }, 5000))
        << "not made after the first frame";
}

} // namespace tavik
