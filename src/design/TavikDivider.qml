import QtQuick
import Tavik.Design

// A hairline between rows, inset from the leading edge.
Item {
    property real leadingInset: 0

    width: parent ? parent.width : 0
    implicitHeight: Theme.hairlineWidth
    height: Theme.hairlineWidth
    Accessible.ignored: true

    Rectangle {
        x: parent.leadingInset
        width: parent.width - parent.leadingInset
        height: parent.height
        color: Theme.hairline
    }
}
