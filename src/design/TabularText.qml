pragma ComponentBehavior: Bound

import QtQuick
import Tavik.Design

// One line of text whose digits stand in cells of one width, the widest digit's, so that a figure that counts does
// not push its neighbours about. The interface face draws proportional digits by default, and the fonts here cannot
// be asked for their tabular ones, so the cells are laid out here; the other characters keep their own widths.
Row {
    id: line

    property string text
    property font font: Theme.footnoteDigits
    property color color: Theme.textPrimary

    // Each digit alone, and every run of other characters together so that it keeps its kerning.
    readonly property var runs: text.match(/[0-9]|[^0-9]+/g) || []
    readonly property real cell: Math.max(...Array.from("0123456789", digit => metrics.advanceWidth(digit)))

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    FontMetrics {
        id: metrics

        font: line.font
    }

    Repeater {
        model: line.runs

        Text {
            required property string modelData
            readonly property bool digit: modelData >= "0" && modelData <= "9" && modelData.length === 1

            width: digit ? line.cell : implicitWidth
            text: modelData
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font: line.font
            color: line.color
            Accessible.ignored: true
        }
    }
}
