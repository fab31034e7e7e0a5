import QtQuick
import QtQuick.Layouts
import Tavik.Design

// One entry of the event log: its category's symbol, the message as it was written, and the time with the category.
Item {
    id: entry

    required property string message
    required property string detail
    required property string symbol
    required property string symbolTone
    required property bool isCritical

    implicitHeight: row.implicitHeight + 12
    Accessible.role: Accessible.ListItem
    Accessible.name: message + ", " + detail

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        TavikSymbol {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            Layout.preferredWidth: 18
            name: entry.symbol
            size: 14
            color: entry.symbolTone === "critical" ? Theme.critical
                 : entry.symbolTone === "pending" ? Theme.pending : Theme.textTertiary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            TextEdit {
                Layout.fillWidth: true
                text: entry.message
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font.family: "monospace"
                font.pixelSize: Theme.footnoteDigits.pixelSize
                color: entry.isCritical ? Theme.critical : Theme.textPrimary
                selectionColor: Theme.accent
                selectedTextColor: Theme.onAccent
            }
            Text {
                Layout.fillWidth: true
                text: entry.detail
                textFormat: Text.PlainText
                font: Theme.caption
                color: Theme.textSecondary
                elide: Text.ElideRight
            }
        }
    }
}
