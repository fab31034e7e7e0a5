#include "design/DesignModule.h"

#include "design/ControlAccessible.h"
#include "design/DesignImages.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace tavik::design {

using namespace Qt::StringLiterals;

void installDesign(QQmlEngine& engine)
{
    engine.addImportPath(u"qrc:/qt/qml"_s);
    engine.addImageProvider(symbolProviderId, new SymbolImageProvider);
    engine.addImageProvider(flagProviderId, new FlagImageProvider);
    // Qt Quick installs its accessibility when its module is first imported; ours has to come after it to be asked
    // first.
    QQmlComponent importing(&engine);
    importing.setData("import QtQuick\nItem {}", QUrl());
    ControlAccessible::install();
}

} // namespace tavik::design
