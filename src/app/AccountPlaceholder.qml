import QtQuick
import QtQuick.Layouts
import Tavik.Design

// The place of a section whose screen is not in this build: it says so, and offers nothing that would not work.
Item {
    id: placeholder

    property string symbol
    property string title
    property string message

    TavikBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.space24, 360)
        spacing: Theme.space12

        TavikIconTile {
            Layout.alignment: Qt.AlignHCenter
            systemName: placeholder.symbol
            size: 56
        }
        Text {
            Layout.fillWidth: true
            text: placeholder.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font: Theme.title3
            color: Theme.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            Layout.fillWidth: true
            text: placeholder.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Theme.subheadline
            color: Theme.textSecondary
            Accessible.name: text
        }
    }
}
