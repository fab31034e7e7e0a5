import QtQuick
import Tavik.Design

// A latency: a dot in its tone and the time. Invisible without a latency, but it keeps its room.
Row {
    id: badge

    property string text
    // "none", "positive", "pending" or "critical".
    property string tone: "none"
    property bool known: false
    property string accessibleName

    spacing: Theme.space8
    opacity: known ? 1 : 0
    Accessible.role: Accessible.StaticText
    Accessible.name: accessibleName

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 5
        height: 5
        radius: 2.5
        color: badge.tone === "positive" ? Theme.positive
             : badge.tone === "pending" ? Theme.pending
             : badge.tone === "critical" ? Theme.critical : Theme.textTertiary
    }

    // Digits of one width, so that latencies that come and go do not shift the line.
    Item {
        width: Math.max(52, latency.implicitWidth)
        height: latency.implicitHeight

        TabularText {
            id: latency

            text: badge.text
            font: Theme.subheadline
            color: Theme.textSecondary
            Accessible.ignored: true
        }
    }
}
