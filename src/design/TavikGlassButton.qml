import QtQuick
import Tavik.Design
import QtQuick.Templates as T

// A floating control on glass. Its content is the label (a symbol, a short text); it shrinks a little while pressed.
T.AbstractButton {
    id: control

    property color tint: "transparent"
    property color foreground: Theme.textPrimary
    property real cornerRadius: -1
    default property alias content: body.data

    implicitWidth: Math.max(body.childrenRect.width + 2 * Theme.space16, Theme.controlHeight)
    implicitHeight: Math.max(body.childrenRect.height + 2 * Theme.space8, 44)
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45
    scale: down && !Theme.reduceMotion ? 0.97 : 1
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

    Behavior on scale {
        enabled: !Theme.reduceMotion
        NumberAnimation {
            duration: Theme.springDuration
            easing: Theme.spring
        }
    }

    Item {
        id: body

        anchors.centerIn: parent
        width: childrenRect.width
        height: childrenRect.height
    }

    background: TavikGlass {
        variant: "regular"
        tint: control.tint
        cornerRadius: control.cornerRadius
        interactive: true

        FocusRing {
            visible: control.visualFocus
            shapeRadius: parent.radius
        }
    }
}
