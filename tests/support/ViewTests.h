// How the tests of a screen's views run: in a GUI application on the headless platform with the software renderer,
// so that the views draw as the screenshots do, and with the English texts, so that a shown text can be told from a
// bare key. A test program imports its screen's QML module and calls this from its main().
#pragma once

#include "base/Localization.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace tavik::test {

inline int runViewTests(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    const Localization localization(Language::english);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace tavik::test
