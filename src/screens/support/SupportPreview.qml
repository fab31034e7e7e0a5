import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavik.Design
import Tavik.Screens.Support

// A picture or a text file from the chat, shown over the chat; Escape or the close button ends it.
TavikSheet {
    id: preview

    required property SupportChatModel model

    shown: model.previewKind !== ""
    title: model.previewTitle
    closeText: qsTrId("common.close")
    scrolls: false
    panelWidth: windowWidth - 2 * Theme.space24
    panelHeight: windowHeight - 2 * Theme.space24
    onCloseRequested: model.closePreview()

    fixedContent: ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.space16
        anchors.topMargin: 0
        spacing: Theme.space12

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
            T.ScrollBar.vertical: TavikScrollBar {}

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
