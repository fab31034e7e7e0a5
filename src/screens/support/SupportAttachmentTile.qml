import QtQuick
import QtQuick.Layouts
import Tavik.Design

// One attachment in a bubble: a picture as a thumbnail, loaded when its row comes into view, or a row with the
// file's symbol and name that opens the file.
Item {
    id: tile

    required property var attachment
    property color foreground: Theme.textPrimary

    signal openRequested

    readonly property bool isImage: attachment.isImage
    readonly property bool imageReady: attachment.imageReady

    implicitWidth: isImage ? (imageReady ? picture.width : 180) : fileRow.implicitWidth
    implicitHeight: isImage ? (imageReady ? picture.height : 130) : Math.max(24, fileRow.implicitHeight)
    Accessible.role: isImage ? Accessible.Graphic : Accessible.Button
    Accessible.name: attachment.name
    activeFocusOnTab: !isImage
    Keys.onSpacePressed: tile.openRequested()
    Keys.onReturnPressed: tile.openRequested()

    Rectangle {
        anchors.fill: parent
        visible: tile.isImage && !tile.imageReady
        radius: 12
        color: Theme.fill

        SupportSpinner {
            anchors.centerIn: parent
            visible: tile.attachment.isLoading
        }
    }

    RoundedImage {
        id: picture

        readonly property real scaleToFit: implicitWidth > 0
            ? Math.min(1, 220 / implicitWidth, 260 / implicitHeight) : 1

        visible: tile.isImage && tile.imageReady
        source: visible ? "image://support/" + tile.attachment.attachmentId : ""
        width: implicitWidth * scaleToFit
        height: implicitHeight * scaleToFit
        radius: 12
        fillMode: RoundedImage.PreserveAspectCrop
    }

    RowLayout {
        id: fileRow

        visible: !tile.isImage
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.space8

        TavikSymbol {
            name: tile.attachment.symbol
            size: 16
            color: tile.foreground
        }
        Text {
            Layout.maximumWidth: 240
            text: tile.attachment.name
            textFormat: Text.PlainText
            font: Theme.footnote
            color: tile.foreground
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
        SupportSpinner {
            visible: tile.attachment.isLoading
            size: 14
            color: tile.foreground
        }

        TapHandler {
            onTapped: tile.openRequested()
        }
    }

    FocusRing {
        visible: tile.activeFocus
        shapeRadius: 6
    }
}
