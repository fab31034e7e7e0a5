import QtQuick
import Tavik.Design

// The label of a way in: the turning mark while it runs, else its symbol or logo, beside a text of up to two lines;
// all of it centred in the width the button gives.
Item {
    id: label

    property string text
    property string symbol
    property string logo
    property real logoSize: 18
    property bool busy: false
    property color color: Theme.textPrimary

    implicitWidth: row.width
    implicitHeight: Math.max(Theme.controlHeight, caption.height + 2 * Theme.space8)

    Row {
        id: row

        anchors.centerIn: parent
        spacing: Theme.space8

        LoginBusyMark {
            anchors.verticalCenter: parent.verticalCenter
            visible: label.busy
            color: label.color
        }

        TavikSymbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: !label.busy && label.symbol !== ""
            name: label.symbol
            size: 18
            color: label.color
        }

        Image {
            anchors.verticalCenter: parent.verticalCenter
            visible: !label.busy && label.logo !== ""
            source: label.logo === "" ? "" : "art/" + label.logo + ".svg"
            sourceSize.width: 2 * label.logoSize
            sourceSize.height: 2 * label.logoSize
            width: label.logoSize
            height: label.logoSize
            fillMode: Image.PreserveAspectFit
            Accessible.ignored: true
        }

        Text {
            id: caption

            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, label.width - label.logoSize - 2 * Theme.space8))
            text: label.text
            textFormat: Text.PlainText
            font.family: Theme.button.family
            font.pixelSize: Theme.button.pixelSize
            font.weight: Font.Medium
            color: label.color
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
