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

    implicitWidth: implicitContentWidth + 2 * Theme.space4
    implicitHeight: Math.max(44, implicitContentHeight)
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? (down ? 0.6 : 1) : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: emphasis !== "" ? text + " " + emphasis : text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    FontMetrics {
        id: metrics

        font: control.textFont
    }

    FontMetrics {
        id: emphasisMetrics

        font.family: control.textFont.family
        font.pixelSize: control.textFont.pixelSize
        font.weight: Font.DemiBold
    }

    contentItem: Item {
        implicitWidth: Math.ceil(metrics.advanceWidth(control.text) + (control.emphasis === "" ? 0
                           : metrics.averageCharacterWidth * 0.6 + emphasisMetrics.advanceWidth(control.emphasis)))
        implicitHeight: Math.ceil(metrics.height)

        Row {
            anchors.centerIn: parent
            spacing: control.emphasis !== "" ? metrics.averageCharacterWidth * 0.6 : 0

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
