import QtQuick
import QtQuick.Layouts
import Tavik.Design
import Tavik.Screens.Support

// A picture or a text file from the chat, shown over the chat; Escape or the close button ends it.
FocusScope {
    id: preview

    required property SupportChatModel model

    readonly property bool shown: model.previewKind !== ""

    visible: shown
    focus: shown
    z: 95
    onShownChanged: {
        if (shown)
            forceActiveFocus();
    }
    Keys.onEscapePressed: preview.model.closePreview()

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.6 : 0.4)

        MouseArea {
            anchors.fill: parent
            onClicked: preview.model.closePreview()
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: Theme.space24
        radius: Theme.radiusSection
        color: Theme.surface
        border.color: Theme.hairline
        border.width: Theme.hairlineWidth
        Accessible.role: Accessible.Dialog
        Accessible.name: preview.model.previewTitle

        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Theme.space16
            spacing: Theme.space12

            RowLayout {
                Layout.fillWidth: true

                Text {
                    Layout.fillWidth: true
                    text: preview.model.previewTitle
                    textFormat: Text.PlainText
                    font: Theme.headline
                    color: Theme.textPrimary
                    elide: Text.ElideMiddle
                }
                SupportTextButton {
                    text: qsTrId("common.close")
                    focus: true
                    onClicked: preview.model.closePreview()
                }
            }

            Image {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: preview.model.previewKind === "image"
                source: visible ? preview.model.previewImage : ""
                fillMode: Image.PreserveAspectFit
                smooth: true
                Accessible.role: Accessible.Graphic
                Accessible.name: preview.model.previewTitle
            }

            Flickable {
                id: textScroller

                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: preview.model.previewKind === "text"
                contentWidth: width
                contentHeight: body.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                Text {
                    id: body

                    width: textScroller.width
                    text: textScroller.visible ? preview.model.previewText : ""
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: "monospace"
                    font.pixelSize: Theme.footnote.pixelSize
                    color: Theme.textPrimary
                }
            }
        }
    }
}
