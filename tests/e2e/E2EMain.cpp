// The end-to-end tests run inside a GUI application object, as the window's objects need one; offscreen, so that
// no display is asked for. It is a widgets application, as the program is for its tray item, so that Qt Test's
// input helpers find the application they expect.
#include "InSandbox.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// What the programs leave in their files is looked at once they are done.
class NoSecretLeftInFiles : public testing::Environment {
public:
    void TearDown() override { tavik::e2e::expectNoSecretLeftInFiles(); }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (tavik::e2e::inSandbox())
        testing::AddGlobalTestEnvironment(new NoSecretLeftInFiles);
    return RUN_ALL_TESTS();
}
