import QtQuick
import QtQuick.Templates as T
import Tavik.Design

// An on-off switch: a capsule in the accent when on, with a round knob that slides across.
T.Switch {
    id: control

    implicitWidth: 46
    implicitHeight: 28
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked

    indicator: Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: control.checked ? Theme.accent : Theme.controlOff
        border.color: Theme.hairline
        border.width: Theme.hairlineWidth

        Behavior on color {
            ColorAnimation {
                duration: 150
            }
        }

        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "white"
            border.color: Theme.hairline
            border.width: Theme.hairlineWidth

            Behavior on x {
                enabled: !Theme.reduceMotion
                NumberAnimation {
                    duration: 150
                    easing: Theme.easeInOut
                }
            }
        }

        FocusRing {
            visible: control.visualFocus
            shapeRadius: height / 2
        }
    }
}
