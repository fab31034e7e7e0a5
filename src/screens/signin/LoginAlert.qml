import QtQuick
import QtQuick.Layouts
import Tavik.Design

// An alert over the whole screen: a title, a message, an optional e-mail field and its buttons. Escape cancels it
// and Enter takes the main choice.
FocusScope {
    id: alert

    property bool shown: false
    // A symbol in a circle above the title, when named.
    property string symbol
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

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                visible: alert.symbol !== ""
                implicitWidth: 68
                implicitHeight: 68
                radius: 34
                color: Theme.fill
                Accessible.ignored: true

                TavikSymbol {
                    anchors.centerIn: parent
                    name: alert.symbol
                    size: 28
                    color: Theme.textPrimary
                }
            }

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

            // Side by side while both labels fit; else stacked, the main choice on top, each as wide as the card.
            GridLayout {
                id: buttons

                readonly property bool sideBySide: alert.cancelText !== ""
                    && cancelButton.implicitWidth + columnSpacing + acceptButton.implicitWidth <= content.width

                Layout.fillWidth: true
                columns: sideBySide ? 2 : 1
                columnSpacing: Theme.space12
                rowSpacing: Theme.space8

                // Cancel takes the width of its word, the main choice the rest.
                TavikSecondaryButton {
                    id: cancelButton

                    Layout.row: buttons.sideBySide ? 0 : 1
                    Layout.column: 0
                    Layout.fillWidth: !buttons.sideBySide
                    visible: alert.cancelText !== ""
                    text: alert.cancelText
                    onClicked: alert.cancelled()
                }

                TavikPrimaryButton {
                    id: acceptButton

                    Layout.row: 0
                    Layout.column: buttons.sideBySide ? 1 : 0
                    Layout.fillWidth: true
                    enabled: alert.acceptEnabled
                    text: alert.acceptText
                    onClicked: alert.accepted()
                }
            }
        }
    }
}
