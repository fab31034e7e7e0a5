import QtQuick
import QtQuick.Templates as T
import Tavik.Design

// A plain text action, such as the banner's close: semibold footnote text, at least 44 points high.
T.AbstractButton {
    id: control

    implicitWidth: implicitContentWidth + 2 * Theme.space8
    implicitHeight: Math.max(44, implicitContentHeight)
    focusPolicy: Qt.StrongFocus
    opacity: down ? 0.6 : 1
    Accessible.role: Accessible.Button
    Accessible.name: text

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: Theme.footnoteSemibold
        color: Theme.textPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Item {
        FocusRing {
            visible: control.visualFocus
            shapeRadius: 8
        }
    }
}
