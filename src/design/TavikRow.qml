import QtQuick
import Tavik.Design

// A list row: an optional icon tile, a title with an optional subtitle, and a trailing view (a chevron, a switch, a
// value) given as the row's children.
Item {
    id: row

    property string icon
    property string iconTone: "neutral"
    property string title
    property string subtitle
    property color titleColor: Theme.textPrimary
    // Whether assistive technology reads the title and subtitle here; a row inside a button that already names and
    // describes itself with them does not read them twice.
    property bool readsItsTexts: true
    default property alias trailing: trailingSlot.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: content.implicitWidth + 2 * Theme.space16
    implicitHeight: Math.max(Theme.controlHeight, content.implicitHeight + 2 * Theme.space12)

    Row {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Theme.space16
        anchors.rightMargin: Theme.space16
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.space12

        TavikIconTile {
            id: tile

            visible: row.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            systemName: row.icon
            tone: row.iconTone
            size: Theme.iconTileSize
        }

        Column {
            id: texts

            anchors.verticalCenter: parent.verticalCenter
            width: content.width - (tile.visible ? tile.width + content.spacing : 0)
                   - (trailingSlot.width > 0 ? trailingSlot.width + Theme.space8 : 0)
            spacing: Theme.space2

            Text {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !row.readsItsTexts
                // A long name keeps to two lines and ends in an ellipsis.
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Theme.body
                color: row.titleColor
            }

            Text {
                visible: row.subtitle !== ""
                width: parent.width
                text: row.subtitle
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !row.readsItsTexts
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Theme.subheadline
                color: Theme.textSecondary
            }
        }
    }

    Item {
        id: trailingSlot

        anchors.right: parent.right
        anchors.rightMargin: Theme.space16
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
