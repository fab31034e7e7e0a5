import QtQuick
import Tavik.Design
import QtQuick.Templates as T

// A row that acts when pressed: its content (in practice a TavikRow) on the fill while it is held down.
T.AbstractButton {
    id: control

    default property alias content: body.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button

    Item {
        id: body

        anchors.fill: parent
    }

    background: Rectangle {
        color: control.down || control.visualFocus ? Theme.fill : "transparent"

        Behavior on color {
            ColorAnimation {
                duration: 120
                easing: Theme.easeOut
            }
        }
    }
}
