import QtQuick
import Tavik.Design
import QtQuick.Templates as T

// A text that acts: the forgotten-password link, the mode switch, the legal links, resend and back. At least 44 high,
// so that it is easy to hit. An emphasis, when given, follows the text after a space, in the primary colour and
// heavier.
T.AbstractButton {
    id: control

    property color color: Theme.textSecondary
    property font textFont: Theme.footnoteSemibold
    property string emphasis

    implicitWidth: row.implicitWidth + 2 * Theme.space4
    implicitHeight: Math.max(44, row.implicitHeight)
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? (down ? 0.6 : 1) : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: emphasis !== "" ? text + " " + emphasis : text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row

            anchors.centerIn: parent
            spacing: control.emphasis !== "" ? fontMetrics.averageCharacterWidth * 0.6 : 0

            FontMetrics {
                id: fontMetrics

                font: control.textFont
            }

            Text {
                text: control.text
                textFormat: Text.PlainText
                font: control.textFont
                color: control.color
            }

            Text {
                visible: control.emphasis !== ""
                text: control.emphasis
                textFormat: Text.PlainText
                font.family: control.textFont.family
                font.pixelSize: control.textFont.pixelSize
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
        }
    }

    background: Item {
        FocusRing {
            visible: control.visualFocus
            shapeRadius: 8
        }
    }
}
