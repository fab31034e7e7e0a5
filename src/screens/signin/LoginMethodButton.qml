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
    // The card gives the width; the label only wraps within it, so it never asks for a width of its own.
    implicitWidth: 240

    contentItem: LoginMethodLabel {
        text: control.text
        symbol: control.symbol
        logo: control.logo
        logoSize: control.logoSize
        busy: control.busy
    }
}
