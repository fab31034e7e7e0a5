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
        // Wide enough for a command to stand on one line.
        width: Math.min(alert.model.alertCommand !== "" ? 420 : 380, alert.width - 40)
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

            // The command to run, apart from the words around it: monospaced, on one line and selectable.
            Rectangle {
                Layout.fillWidth: true
                visible: alert.model.alertCommand !== ""
                implicitHeight: command.implicitHeight + 2 * Theme.space12
                radius: Theme.radiusTile
                color: Theme.fieldBackground
                border.color: Theme.hairline
                border.width: Theme.hairlineWidth

                Flickable {
                    anchors.fill: parent
                    anchors.leftMargin: Theme.space12
                    anchors.rightMargin: Theme.space12
                    contentWidth: command.implicitWidth
                    contentHeight: height
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: contentWidth > width
                    clip: true

                    TextEdit {
                        id: command

                        // Centred while it fits; a longer one scrolls sideways and is never broken.
                        x: Math.max(0, (parent.width - implicitWidth) / 2)
                        anchors.verticalCenter: parent.verticalCenter
                        text: alert.model.alertCommand
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.NoWrap
                        readOnly: true
                        selectByMouse: true
                        persistentSelection: false
                        font.family: "monospace"
                        font.pixelSize: 12
                        color: Theme.textPrimary
                        selectionColor: Theme.accent
                        selectedTextColor: Theme.onAccent
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }

            Item {
                Layout.preferredHeight: Theme.space4
            }

            TavikPrimaryButton {
                id: actionButton

                Layout.fillWidth: true
                visible: alert.model.alertActionText !== ""
                text: alert.model.alertActionText
                KeyNavigation.down: copyButton.visible ? copyButton : closeButton
                onClicked: alert.model.acceptAlert()
                Keys.onReturnPressed: alert.model.acceptAlert()
            }

            TavikSecondaryButton {
                id: copyButton

                property bool copied: false

                function copyCommand() {
                    command.selectAll();
                    command.copy();
                    command.deselect();
                    copied = true;
                    copiedTimer.restart();
                }

                Layout.fillWidth: true
                visible: alert.model.alertCommand !== ""
                text: copied ? qsTrId("connection.command_copied") : qsTrId("connection.copy_command")
                KeyNavigation.up: actionButton
                KeyNavigation.down: closeButton
                onClicked: copyCommand()
                Keys.onReturnPressed: copyCommand()

                Timer {
                    id: copiedTimer

                    interval: 2000
                    onTriggered: copyButton.copied = false
                }
            }

            TavikSecondaryButton {
                id: closeButton

                Layout.fillWidth: true
                text: alert.model.alertCloseText
                KeyNavigation.up: copyButton.visible ? copyButton : actionButton
                onClicked: alert.model.dismissAlert()
                Keys.onReturnPressed: alert.model.dismissAlert()
            }
        }
    }
}
