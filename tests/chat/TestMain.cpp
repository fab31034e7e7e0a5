// The support chat's tests, with the chat's views.
#include "support/ViewTests.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SupportPlugin)

int main(int argc, char** argv)
{
    return tavik::test::runViewTests(argc, argv);
}
