import QtQuick
import Tavik.Design
import QtQuick.Layouts
import QtQuick.Templates as T

// The main action of a screen: the label on the accent, in a capsule.
T.Button {
    id: control

    // Fills the width it is offered in a layout instead of hugging its label.
    property bool fullWidth: false

    ButtonMotion {
        id: motion

        pressed: control.down
        enabled: control.enabled
    }

    implicitWidth: contentItem.implicitWidth + 2 * Theme.space24
    implicitHeight: Math.max(Theme.controlHeight, contentItem.implicitHeight)
    Layout.fillWidth: fullWidth
    focusPolicy: Qt.StrongFocus
    opacity: motion.opacity
    scale: motion.scale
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

    Behavior on opacity {
        enabled: !Theme.reduceMotion
        NumberAnimation {
            duration: Theme.springDuration
            easing: Theme.spring
        }
    }
    Behavior on scale {
        enabled: !Theme.reduceMotion
        NumberAnimation {
            duration: Theme.springDuration
            easing: Theme.spring
        }
    }

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: Theme.button
        color: Theme.onAccent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: height / 2
        color: Theme.accent

        FocusRing {
            visible: control.visualFocus
            shapeRadius: height / 2
        }
    }
}
