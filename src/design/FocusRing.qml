import QtQuick
import Tavik.Design

// The keyboard-focus ring around a control's shape, which has the given corner radius.
Rectangle {
    property real shapeRadius

    anchors.fill: parent
    anchors.margins: -3
    radius: shapeRadius + 3
    color: "transparent"
    border.color: Theme.accent
    border.width: 2
    opacity: 0.7
    Accessible.ignored: true
}
