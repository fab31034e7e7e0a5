import QtQuick
import QtQuick.Templates as T
import Tavik.Design

// A row that acts when pressed: its content (in practice a TavikRow) on the fill while it is held down. A section
// rounds the pressed fill of its first and last rows to its own corners.
T.AbstractButton {
    id: control

    default property alias content: body.data
    property bool roundTop: false
    property bool roundBottom: false

    width: parent ? parent.width : implicitWidth
    implicitWidth: body.childrenRect.width
    implicitHeight: body.childrenRect.height
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: control.activate()
    // Return and Enter act as Space does, as on every desktop button.
    Keys.onReturnPressed: control.activate()
    Keys.onEnterPressed: control.activate()

    function activate() {
        if (control.checkable)
            control.toggle();
        control.clicked();
    }

    Item {
        id: body

        anchors.fill: parent
    }

    FocusRing {
        visible: control.visualFocus
        outset: -2
        shapeRadius: control.roundTop || control.roundBottom ? Theme.radiusSection - 2 : 6
    }

    background: Item {
        opacity: control.down || control.visualFocus ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: 120
                easing: Theme.easeOut
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: control.roundTop || control.roundBottom ? Theme.radiusSection : 0
            color: Theme.fill
        }

        // Square corners where the row meets its neighbours.
        Rectangle {
            visible: control.roundTop !== control.roundBottom
            width: parent.width
            height: Math.min(Theme.radiusSection, parent.height / 2)
            y: control.roundTop ? parent.height - height : 0
            color: Theme.fill
        }
    }
}
