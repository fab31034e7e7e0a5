import QtQuick
import Tavik.Design
import QtQuick.Layouts
import QtQuick.Templates as T

// A quieter action: a tone-coloured label on the neutral fill, in a capsule with a hairline border.
T.Button {
    id: control

    property bool fullWidth: false
    property string tone: "neutral"

    ButtonMotion {
        id: motion

        pressed: control.down
        enabled: control.enabled
        pressedOpacity: 0.75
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
        font.family: Theme.button.family
        font.pixelSize: Theme.button.pixelSize
        font.weight: Font.Medium
        color: Theme.tones[control.tone].secondaryLabel
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: height / 2
        color: Theme.fill
        border.color: Theme.hairline
        border.width: Theme.hairlineWidth

        FocusRing {
            visible: control.visualFocus
            shapeRadius: height / 2
        }
    }
}
