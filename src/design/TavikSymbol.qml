import QtQuick
import Tavik.Design

// A symbol by its name ("chevron.right"), or one of the product's own pictures, in one colour.
Image {
    id: symbol

    property string name
    property color color: Theme.textPrimary
    property real size: 16

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    source: name === "" ? "" : Theme.symbol(name, color)
    sourceSize: Qt.size(Math.ceil(size * 2), Math.ceil(size * 2))
    fillMode: Image.PreserveAspectFit
    smooth: true
    // Every colour is an address of its own; cached, each would stay in memory after its last use.
    cache: false
    Accessible.ignored: true
}
