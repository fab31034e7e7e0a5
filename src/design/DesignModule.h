// Makes the design's QML module, its image providers and its fonts available to an engine. The module is static:
// the program links tavik_designplugin and imports it with Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin).
#pragma once

class QQmlEngine;

namespace tavik::design {

void installDesign(QQmlEngine& engine);

} // namespace tavik::design
