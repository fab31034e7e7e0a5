import QtQuick
import QtQuick.Layouts
import Tavik.Design

// One of the other ways in: a symbol or a logo beside a text of up to two lines, or, while its sign-in runs, the
// turning mark in the symbol's place. The quieter style, full width.
TavikSecondaryButton {
    id: control

    // A symbol of the icon set, or an image of this module's art ("TelegramLogo", "GoogleLogo").
    property string symbol
    property string logo
    property real logoSize: 18
    property bool busy: false

    fullWidth: true
    Layout.fillWidth: true

    // Centred between two spacers, so that a text of two lines still sits beside its symbol.
    contentItem: RowLayout {
        spacing: Theme.space8

        Item {
            Layout.fillWidth: true
        }

        LoginBusyMark {
            visible: control.busy
            color: Theme.textPrimary
        }

        TavikSymbol {
            visible: !control.busy && control.symbol !== ""
            name: control.symbol
            size: 18
            color: Theme.textPrimary
        }

        Image {
            visible: !control.busy && control.logo !== ""
            source: control.logo === "" ? "" : "art/" + control.logo + ".svg"
            sourceSize.width: 2 * control.logoSize
            sourceSize.height: 2 * control.logoSize
            Layout.preferredWidth: control.logoSize
            Layout.preferredHeight: control.logoSize
            fillMode: Image.PreserveAspectFit
            Accessible.ignored: true
        }

        Text {
            Layout.maximumWidth: Math.max(0, control.availableWidth - control.logoSize - 3 * Theme.space8)
            Layout.topMargin: Theme.space8
            Layout.bottomMargin: Theme.space8
            text: control.text
            textFormat: Text.PlainText
            font.family: Theme.button.family
            font.pixelSize: Theme.button.pixelSize
            font.weight: Font.Medium
            color: Theme.textPrimary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Item {
            Layout.fillWidth: true
        }
    }
}
