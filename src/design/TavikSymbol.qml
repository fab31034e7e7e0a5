import QtQuick
import Tavik.Design

// A symbol by its name ("chevron.right"), or one of the product's own pictures, in one colour or a gradient.
Item {
    id: symbol

    property string name
    property color color: Theme.textPrimary
    // When given, the symbol is painted with this diagonal gradient instead of the colour.
    property var gradient: []
    property real size: 16

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        anchors.fill: parent
        source: symbol.name === "" ? ""
            : symbol.gradient.length > 0 ? Theme.gradientSymbol(symbol.name, symbol.gradient)
            : Theme.symbol(symbol.name, symbol.color)
        sourceSize.width: Math.ceil(symbol.size * 2)
        sourceSize.height: Math.ceil(symbol.size * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        // Every colour is an address of its own; cached, each would stay in memory after its last use.
        cache: false
    }
}
