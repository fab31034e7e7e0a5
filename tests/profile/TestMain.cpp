// The profile tests run in a GUI application on the headless platform with the software renderer, so that the views
// draw as the screenshots do, and with the English texts, so that a shown text can be told from a bare key.
#include "base/Localization.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ProfilePlugin)

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    const tavik::Localization localization(tavik::Language::english);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
