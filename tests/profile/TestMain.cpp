// The profile tests, with the profile's views.
#include "support/ViewTests.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ProfilePlugin)

int main(int argc, char** argv)
{
    return tavik::test::runViewTests(argc, argv);
}
