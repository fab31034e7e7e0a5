import QtQuick
import QtQuick.Layouts
import Tavik.Design
import Tavik.App

// The offer of a newer build, as a sheet over the whole window. A required one cannot be put off.
FocusScope {
    id: prompt

    required property RootModel root
    readonly property bool shown: root.showUpdateBanner

    visible: opacity > 0
    opacity: shown ? 1 : 0
    focus: shown
    z: 100

    Keys.onEscapePressed: {
        if (!prompt.root.updateRequired)
            prompt.root.snoozeUpdateBanner();
    }

    Behavior on opacity {
        NumberAnimation {
            duration: 200
            easing: Theme.easeInOut
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.55 : 0.35)

        MouseArea {
            anchors.fill: parent
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(460, prompt.width - 2 * Theme.space24)
        height: Math.min(column.implicitHeight + 2 * Theme.space24, prompt.height - 2 * Theme.space24)
        radius: Theme.radiusSection
        color: Theme.surface
        border.color: Theme.hairline
        border.width: Theme.hairlineWidth
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTrId("update.title")

        Flickable {
            anchors.fill: parent
            anchors.margins: Theme.space24
            contentHeight: column.implicitHeight
            clip: true
            boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds

            ColumnLayout {
                id: column

                width: parent.width
                spacing: Theme.space16

                TavikSymbol {
                    Layout.alignment: Qt.AlignHCenter
                    name: "arrow.down.circle.fill"
                    size: 40
                    color: Theme.accent
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTrId("update.title")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font: Theme.headline
                    color: Theme.textPrimary
                }
                Text {
                    Layout.fillWidth: true
                    text: prompt.root.updateMessage
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font: Theme.subheadline
                    color: Theme.textSecondary
                }
                TavikPrimaryButton {
                    Layout.fillWidth: true
                    visible: prompt.root.canOpenUpdatePage
                    focus: true
                    text: qsTrId("update.download")
                    onClicked: prompt.root.openUpdatePage()
                }
                TavikSecondaryButton {
                    Layout.fillWidth: true
                    visible: !prompt.root.updateRequired
                    text: qsTrId("common.later")
                    onClicked: prompt.root.snoozeUpdateBanner()
                }
            }
        }
    }
}
