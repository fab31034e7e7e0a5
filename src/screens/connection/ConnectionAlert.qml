import QtQuick
import QtQuick.Layouts
import Tavik.Design
import Tavik.Screens.Connection

// The connection screen's alert: its title, its message, the command it has the user run (when it has one), the
// action it offers (when it offers one) and the button that closes it, which Escape takes too.
TavikAlert {
    id: alert

    required property ConnectionModel model

    readonly property bool hasCommand: model.alertCommand !== ""

    shown: model.alert !== ""
    title: model.alertTitle
    message: model.alertMessage
    answers: model.alertActionText !== ""
             ? [{ text: model.alertCloseText, cancel: true }, { text: model.alertActionText, primary: true }]
             : [{ text: model.alertCloseText, cancel: true, primary: true }]
    onAnswered: index => index === 1 ? model.acceptAlert() : model.dismissAlert()

    // The command to run, apart from the words around it: monospaced, on one line and selectable.
    Rectangle {
        Layout.fillWidth: true
        visible: alert.hasCommand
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
                activeFocusOnTab: false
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
        visible: alert.hasCommand
        text: copied ? qsTrId("connection.command_copied") : qsTrId("connection.copy_command")
        onClicked: copyCommand()

        Timer {
            id: copiedTimer

            interval: 2000
            onTriggered: copyButton.copied = false
        }
    }
}
