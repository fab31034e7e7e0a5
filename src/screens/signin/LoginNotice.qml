import QtQuick
import Tavik.Design

// A notice row of the sign-in screen: a symbol and a text that takes every line it needs, tinted by its tone, on a
// rounded fill. Read as one element.
Rectangle {
    id: notice

    property string text
    property string icon
    // "neutral", "positive", "pending", "critical" or "accent".
    property string tone: "neutral"
    readonly property color toneColor: tone === "positive" ? Theme.positive
                                     : tone === "pending" ? Theme.pending
                                     : tone === "critical" ? Theme.critical
                                     : tone === "accent" ? Theme.accent : Theme.textPrimary

    implicitWidth: 280
    implicitHeight: row.implicitHeight + 2 * Theme.space12
    radius: 14
    color: tone === "neutral" ? Theme.fill : Qt.rgba(toneColor.r, toneColor.g, toneColor.b, 0.14)
    // A failure is an alert, which a screen reader tells as it appears.
    Accessible.role: tone === "critical" ? Accessible.AlertMessage : Accessible.StaticText
    Accessible.name: text

    Row {
        id: row

        x: Theme.space12
        y: Theme.space12
        width: parent.width - 2 * Theme.space12
        spacing: Theme.space8

        TavikSymbol {
            id: symbol

            // On the first line's middle.
            y: Math.max(0, (label.fontInfoHeight - height) / 2)
            name: notice.icon
            size: 14
            color: notice.toneColor
        }

        Text {
            id: label

            readonly property real fontInfoHeight: fontMetrics.height

            width: parent.width - symbol.width - parent.spacing
            text: notice.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Theme.footnote.family
            font.pixelSize: Theme.footnote.pixelSize
            font.weight: Font.Medium
            color: notice.toneColor
            Accessible.ignored: true

            FontMetrics {
                id: fontMetrics

                font: label.font
            }
        }
    }
}
