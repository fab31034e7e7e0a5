import QtQuick
import QtQuick.Layouts
import Tavik.Design
import Tavik.Screens.Connection

// The connection screen's alert on top, as a dialog inside the window: its title, its message, the action it
// offers (when it offers one) and the button that closes it. Escape closes it too.
FocusScope {
    id: alert

    required property ConnectionModel model
    readonly property bool shown: model.alert !== ""

    visible: opacity > 0
    opacity: shown ? 1 : 0
    focus: shown
    Keys.onEscapePressed: model.dismissAlert()

    Behavior on opacity {
        NumberAnimation {
            duration: 200
            easing: Theme.easeInOut
        }
    }

    onShownChanged: {
        if (shown)
            (actionButton.visible ? actionButton : closeButton).forceActiveFocus();
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)

        MouseArea {
            anchors.fill: parent
            // Presses stop here; an alert closes only by its buttons or Escape.
        }
    }

    Rectangle {
        id: card

        anchors.centerIn: parent
        width: Math.min(380, alert.width - 40)
        height: column.implicitHeight + 2 * Theme.space24
        radius: Theme.radiusSection
        color: Theme.surface
        border.color: Theme.hairline
        border.width: Theme.hairlineWidth
        Accessible.role: Accessible.Dialog
        Accessible.name: alert.model.alertTitle
        Accessible.description: alert.model.alertMessage

        ColumnLayout {
            id: column

            anchors.fill: parent
            anchors.margins: Theme.space24
            spacing: Theme.space12

            Text {
                Layout.fillWidth: true
                text: alert.model.alertTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: Theme.headline
                color: Theme.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                Layout.fillWidth: true
                visible: text !== ""
                text: alert.model.alertMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: Theme.subheadline
                color: Theme.textSecondary
            }

            Item {
                Layout.preferredHeight: Theme.space4
            }

            TavikPrimaryButton {
                id: actionButton

                Layout.fillWidth: true
                visible: alert.model.alertActionText !== ""
                text: alert.model.alertActionText
                KeyNavigation.down: closeButton
                onClicked: alert.model.acceptAlert()
                Keys.onReturnPressed: alert.model.acceptAlert()
            }

            TavikSecondaryButton {
                id: closeButton

                Layout.fillWidth: true
                text: alert.model.alertCloseText
                KeyNavigation.up: actionButton
                onClicked: alert.model.dismissAlert()
                Keys.onReturnPressed: alert.model.dismissAlert()
            }
        }
    }
}
