import QtQuick
import Tavik.Design

// A grouped section: an optional header, its rows on the surface of a card, and an optional footer.
Column {
    id: section

    property string header
    property string footer
    default property alias content: rows.data

    spacing: Theme.space8

    Text {
        id: headerText

        visible: section.header !== ""
        width: parent.width
        leftPadding: Theme.space4
        rightPadding: Theme.space4
        text: section.header
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.subheadlineSemibold
        color: Theme.textSecondary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Rectangle {
        width: parent.width
        height: rows.height
        radius: Theme.radiusSection
        color: Theme.surface
        clip: true

        Column {
            id: rows

            // Tells the first and the last row that their pressed fill meets the rounded corners.
            function markEnds() {
                const shown = [];
                for (let i = 0; i < rows.children.length; ++i) {
                    if (rows.children[i].visible)
                        shown.push(rows.children[i]);
                }
                for (const child of shown) {
                    if (child.roundTop !== undefined) {
                        child.roundTop = child === shown[0];
                        child.roundBottom = child === shown[shown.length - 1];
                    }
                }
            }

            width: parent.width
            spacing: 0
            onChildrenChanged: markEnds()
            Component.onCompleted: markEnds()
        }

        // The hairline border over the rows, so that a pressed row does not cover it.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.color: Theme.hairline
            border.width: Theme.hairlineWidth
            Accessible.ignored: true
        }
    }

    Text {
        visible: section.footer !== ""
        width: parent.width
        leftPadding: Theme.space4
        rightPadding: Theme.space4
        text: section.footer
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.caption
        color: Theme.textTertiary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
