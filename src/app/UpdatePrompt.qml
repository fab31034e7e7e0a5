import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavik.Design
import Tavik.App

// The offer of a newer build, as a sheet over the window. A required one cannot be put off.
T.Popup {
    id: prompt

    required property RootModel root

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(460, parent ? parent.width - 2 * Theme.space24 : 460)
    height: Math.min(implicitHeight, parent ? parent.height - 2 * Theme.space24 : implicitHeight)
    visible: root.showUpdateBanner
    modal: true
    focus: true
    closePolicy: T.Popup.NoAutoClose
    padding: Theme.space24

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.5 : 0.25)
    }

    background: Rectangle {
        radius: Theme.radiusSection
        color: Theme.surface
        border.color: Theme.hairline
        border.width: Theme.hairlineWidth
    }

    contentItem: Flickable {
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds

        Keys.onEscapePressed: {
            if (!prompt.root.updateRequired)
                prompt.root.snoozeUpdateBanner();
        }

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
