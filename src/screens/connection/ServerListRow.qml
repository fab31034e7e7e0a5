import QtQuick
import Tavik.Design

// One row of the server list: a section header, a server's card or a group's row. The texts come ready from the
// model; server names are shown as plain text.
FocusScope {
    id: row

    required property int index
    required property string kind
    required property string title
    required property string subtitle
    required property string hint
    required property bool hasHint
    required property string accessibilityHint
    required property string flagServerId
    required property string flagCountryCode
    required property bool isSelected
    required property bool isPremium
    required property bool showsLteBadge
    required property string transportLabel
    required property bool showsPing
    required property string pingText
    required property string pingTone
    required property bool pingKnown
    required property string pingAccessibleName
    required property bool showsChevron

    // Whether the keyboard is on this row.
    property bool isCurrent: false
    // Whether the row is in the list's view: the rows made ahead of the scroll are not shown, so assistive
    // technology is not told of them.
    property bool inView: true

    signal activated

    readonly property bool isHeader: kind === "header"
    readonly property bool isGroup: kind === "group"
    readonly property bool isNote: kind === "note"

    implicitHeight: isHeader ? header.implicitHeight
                  : isNote ? note.implicitHeight
                  : Math.max(52, content.implicitHeight + 2 * Theme.space12)
    height: implicitHeight

    // A note under the cards of an opened group.
    Text {
        id: note

        visible: row.isNote
        width: parent.width
        leftPadding: Theme.space4
        rightPadding: Theme.space4
        topPadding: Theme.space4
        text: row.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.caption
        color: Theme.textTertiary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !row.isNote || !row.inView
    }

    Column {
        id: header

        visible: row.isHeader
        width: parent.width
        leftPadding: Theme.space4
        rightPadding: Theme.space4
        topPadding: Theme.space8
        spacing: Theme.space2
        Accessible.role: Accessible.Heading
        Accessible.name: row.title
        Accessible.ignored: !row.inView
        Accessible.description: row.hasHint ? row.hint : ""

        Text {
            width: parent.width - 2 * Theme.space4
            text: row.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.subheadlineSemibold
            color: Theme.textSecondary
            Accessible.ignored: true
        }

        Text {
            visible: row.hasHint
            width: parent.width - 2 * Theme.space4
            text: row.hint
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.textTertiary
            Accessible.ignored: true
        }
    }

    Rectangle {
        id: surface

        visible: !row.isHeader && !row.isNote
        anchors.fill: parent
        radius: 22
        color: tap.pressed ? Theme.fieldBackground : Theme.surface
        border.color: row.isSelected ? Theme.textTertiary : Theme.hairline
        border.width: row.isSelected ? 1 : Theme.hairlineWidth
        // The keyboard's place in the list when the list has it.
        focus: true
        Accessible.role: Accessible.Button
        Accessible.name: {
            // The badges are part of what tells two rows of one city apart.
            let parts = [row.title];
            if (row.showsLteBadge)
                parts.push("LTE");
            if (row.transportLabel !== "")
                parts.push(row.transportLabel);
            if (row.subtitle !== "")
                parts.push(row.subtitle);
            if (row.showsPing)
                parts.push(row.pingAccessibleName);
            if (row.isSelected)
                parts.push(qsTrId("servers.selected"));
            return parts.join(", ");
        }
        Accessible.description: row.accessibilityHint
        Accessible.ignored: !row.inView
        Accessible.selected: row.isSelected
        Accessible.onPressAction: row.activated()

        Behavior on color {
            ColorAnimation {
                duration: 120
                easing: Theme.easeOut
            }
        }

        FocusRing {
            visible: row.isCurrent
            shapeRadius: surface.radius
        }

        TapHandler {
            id: tap

            onTapped: row.activated()
        }

        Row {
            id: content

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: Theme.space16
            anchors.rightMargin: Theme.space16
            spacing: Theme.space12

            TavikFlag {
                id: flag

                anchors.verticalCenter: parent.verticalCenter
                serverId: row.flagServerId
                serverCountryCode: row.flagCountryCode
                flagWidth: 32
                flagHeight: 24
                Accessible.ignored: true
            }

            Column {
                id: texts

                anchors.verticalCenter: parent.verticalCenter
                width: content.width - flag.width - trailing.width - 2 * content.spacing
                spacing: 3

                Row {
                    id: firstLine

                    width: parent.width
                    spacing: Theme.space6

                    Text {
                        id: titleText

                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, firstLine.width - marks.width - (marks.width > 0 ? firstLine.spacing : 0))
                        text: row.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Theme.body.family
                        font.pixelSize: Theme.body.pixelSize
                        font.weight: Font.Medium
                        color: Theme.textPrimary
                    }

                    Row {
                        id: marks

                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Theme.space6

                        TavikSymbol {
                            visible: row.isPremium
                            anchors.verticalCenter: parent.verticalCenter
                            name: "crown.fill"
                            size: Theme.caption2Bold.pixelSize
                            color: Theme.textSecondary
                            Accessible.ignored: false
                            Accessible.role: Accessible.Graphic
                            Accessible.name: qsTrId("Premium")
                        }

                        TavikBadge {
                            visible: row.showsLteBadge
                            anchors.verticalCenter: parent.verticalCenter
                            text: "LTE"
                        }

                        TavikBadge {
                            visible: row.transportLabel !== ""
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.transportLabel
                        }
                    }
                }

                Row {
                    id: secondLine

                    visible: row.subtitle !== "" || row.showsPing
                    width: parent.width
                    spacing: Theme.space8

                    Text {
                        id: subtitleText

                        visible: row.subtitle !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, secondLine.width - (ping.visible ? ping.width + secondLine.spacing : 0))
                        text: row.subtitle
                        textFormat: Text.PlainText
                        // A country's line stays one line; a server's grows to its whole text.
                        wrapMode: row.isGroup ? Text.NoWrap : Text.Wrap
                        maximumLineCount: row.isGroup ? 1 : undefined
                        elide: row.isGroup ? Text.ElideRight : Text.ElideNone
                        font: Theme.subheadline
                        color: Theme.textSecondary
                    }

                    ServerPingBadge {
                        id: ping

                        visible: row.showsPing
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.pingText
                        tone: row.pingTone
                        known: row.pingKnown
                        accessibleName: row.pingAccessibleName
                    }
                }
            }

            Row {
                id: trailing

                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.space8
                leftPadding: Theme.space8 - content.spacing > 0 ? Theme.space8 - content.spacing : 0

                TavikSymbol {
                    visible: row.isSelected
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark.circle.fill"
                    size: Theme.title3.pixelSize
                    color: Theme.positive
                }

                TavikChevron {
                    visible: row.showsChevron
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
