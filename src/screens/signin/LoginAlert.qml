import QtQuick
import QtQuick.Layouts
import Tavik.Design

// An alert over the whole screen: a title, a message, an optional e-mail field and its buttons. Escape cancels it
// and Enter takes the main choice.
FocusScope {
    id: alert

    property bool shown: false
    property string title
    property string message
    property bool hasField: false
    property string fieldLabel
    property alias fieldText: field.text
    property string cancelText
    property string acceptText
    // The main choice waits for what it needs, such as an address in the field.
    property bool acceptEnabled: true

    signal accepted
    signal cancelled

    visible: shown
    z: 10
    onShownChanged: {
        if (!shown)
            return;
        if (hasField)
            field.forceActiveFocus();
        else
            acceptButton.forceActiveFocus();
    }
    Keys.onEscapePressed: alert.cancelText !== "" ? alert.cancelled() : alert.accepted()
    Keys.onReturnPressed: {
        if (alert.acceptEnabled)
            alert.accepted();
    }
    Keys.onEnterPressed: {
        if (alert.acceptEnabled)
            alert.accepted();
    }

    // Holds every pointer event away from the screen below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)
        Accessible.ignored: true
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(400, parent.width - 2 * Theme.space24)
        height: content.implicitHeight + 2 * Theme.space24
        radius: 22
        color: Theme.surface
        border.color: Theme.hairline
        border.width: Theme.hairlineWidth
        Accessible.role: Accessible.AlertMessage
        Accessible.name: alert.title

        ColumnLayout {
            id: content

            x: Theme.space24
            y: Theme.space24
            width: parent.width - 2 * Theme.space24
            spacing: Theme.space16

            Text {
                Layout.fillWidth: true
                text: alert.title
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
                visible: alert.message !== ""
                text: alert.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: Theme.subheadline
                color: Theme.textSecondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            TavikTextField {
                id: field

                Layout.fillWidth: true
                visible: alert.hasField
                activeFocusOnTab: alert.hasField
                label: alert.fieldLabel
                placeholder: "name@example.com"
                icon: "envelope.fill"
                keyboard: "email"
                submitLabel: Qt.EnterKeySend
                onSubmitted: {
                    if (alert.acceptEnabled)
                        alert.accepted();
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space12

                TavikSecondaryButton {
                    visible: alert.cancelText !== ""
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: alert.cancelText
                    onClicked: alert.cancelled()
                }

                TavikPrimaryButton {
                    id: acceptButton

                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    enabled: alert.acceptEnabled
                    text: alert.acceptText
                    onClicked: alert.accepted()
                }
            }
        }
    }
}
