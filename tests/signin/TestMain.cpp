// The sign-in tests, with the sign-in screen's view.
#include "support/ViewTests.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SignInPlugin)

int main(int argc, char** argv)
{
    return tavik::test::runViewTests(argc, argv);
}
