import QtQuick
import Tavik.Design

// The keyboard-focus ring around a control's shape, which has the given corner radius. It stands a little outside
// the shape, or inside it (a negative outset) where the shape sits at the clipped edge of a list. Every control
// that the keyboard reaches shows one while it has the keyboard from Tab or a shortcut.
Rectangle {
    property real shapeRadius
    property real outset: 3

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -outset
    radius: Math.max(0, shapeRadius + outset)
    color: "transparent"
    border.color: Theme.accent
    border.width: 2
    Accessible.ignored: true
}
