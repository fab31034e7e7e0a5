#include "design/DesignModule.h"

#include "design/DesignImages.h"

#include <QQmlEngine>

namespace tavik::design {

using namespace Qt::StringLiterals;

void installDesign(QQmlEngine& engine)
{
    engine.addImportPath(u"qrc:/qt/qml"_s);
    engine.addImageProvider(symbolProviderId, new SymbolImageProvider);
    engine.addImageProvider(flagProviderId, new FlagImageProvider);
}

} // namespace tavik::design
