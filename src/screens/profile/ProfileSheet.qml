import QtQuick
import QtQuick.Templates as T
import Tavik.Design

// The frame of the profile's sheets: the rest dimmed, a panel with a title and a close button in its bar, and the
// content below it, scrolled when it does not fit. Escape and the button close it, unless closing is held back.
FocusScope {
    id: sheet

    property bool shown: false
    property string title
    property string closeText: qsTrId("common.cancel")
    property bool canClose: true
    property real panelWidth: 480
    default property alias content: column.data

    signal closeRequested

    visible: opacity > 0
    opacity: shown ? 1 : 0
    focus: shown
    z: 50
    Keys.onEscapePressed: {
        if (sheet.canClose)
            sheet.closeRequested();
    }
    onShownChanged: {
        if (shown) {
            flick.contentY = 0;
            forceActiveFocus();
        }
    }

    Behavior on opacity {
        NumberAnimation {
            duration: 200
            easing: Theme.easeInOut
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)

        TapHandler {
            onTapped: {
                if (sheet.canClose)
                    sheet.closeRequested();
            }
        }
    }

    Rectangle {
        id: panel

        anchors.centerIn: parent
        width: Math.min(sheet.panelWidth, sheet.width - 40)
        height: Math.min(bar.height + column.implicitHeight + Theme.space24 + Theme.space16, sheet.height - 60)
        radius: 28
        color: Theme.background
        border.color: Theme.hairline
        border.width: Theme.hairlineWidth
        clip: true
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.title

        // Presses on the panel stay on it.
        TapHandler {}

        Item {
            id: bar

            width: parent.width
            height: 52

            T.AbstractButton {
                id: closeButton

                anchors.left: parent.left
                anchors.leftMargin: Theme.space16
                anchors.verticalCenter: parent.verticalCenter
                width: contentItem.implicitWidth
                height: 36
                text: sheet.closeText
                enabled: sheet.canClose
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Button
                Accessible.name: text
                onClicked: sheet.closeRequested()

                contentItem: Text {
                    text: closeButton.text
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    font: Theme.body
                    color: Theme.accent
                    opacity: !closeButton.enabled ? 0.4 : closeButton.down ? 0.6 : 1
                }

                FocusRing {
                    visible: closeButton.visualFocus
                    shapeRadius: 6
                }
            }

            Text {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 2 * (closeButton.width + 2 * Theme.space16))
                text: sheet.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.headline
                color: Theme.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        Flickable {
            id: flick

            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            contentWidth: width
            contentHeight: column.implicitHeight + Theme.space24
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            FocusFollower {
                area: flick
            }

            Column {
                id: column

                x: Theme.space24
                y: Theme.space8
                width: flick.width - 2 * Theme.space24
                spacing: Theme.space16
            }
        }
    }
}
