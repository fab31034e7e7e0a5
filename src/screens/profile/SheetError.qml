import QtQuick
import QtQuick.Layouts
import Tavik.Design

// A sheet's failure, under its fields: the symbol and the text in the critical colour; nothing without a text.
RowLayout {
    id: line

    property string text

    visible: text !== ""
    spacing: Theme.space6
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    TavikSymbol {
        Layout.alignment: Qt.AlignTop
        name: "exclamationmark.circle.fill"
        size: Theme.subheadline.pixelSize
        color: Theme.critical
    }
    Text {
        Layout.fillWidth: true
        text: line.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.subheadline
        color: Theme.critical
    }
}
