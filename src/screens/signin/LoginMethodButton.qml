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

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: Math.max(Theme.controlHeight, row.implicitHeight + 2 * Theme.space8)

        RowLayout {
            id: row

            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            spacing: Theme.space8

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
                sourceSize: Qt.size(control.logoSize * 2, control.logoSize * 2)
                Layout.preferredWidth: control.logoSize
                Layout.preferredHeight: control.logoSize
                fillMode: Image.PreserveAspectFit
                Accessible.ignored: true
            }

            Text {
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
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
        }
    }
}
