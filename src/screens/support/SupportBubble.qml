pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavik.Design
import Tavik.Screens.Support

// One message of the chat: the quote of what it answers, its attachments and its text in a bubble, the user's own
// on the right on the accent, the support side's on the left, and its time under it. A drag to the right, or
// Ctrl+R while the row has the keyboard, answers it; a right click or the menu key offers to reply and to copy.
FocusScope {
    id: row

    required property int index
    required property var messageId
    required property bool isMine
    required property bool isPending
    required property bool canReply
    required property bool hasText
    required property string markup
    required property string timeText
    required property bool isHighlighted
    required property bool hasQuote
    required property var quoteId
    required property string quoteAuthor
    required property string quotePreview
    required property bool quoteItalic
    required property var attachments
    required property string accessibleText
    required property SupportChatModel chat

    readonly property color foreground: isMine ? Theme.onAccent : Theme.textPrimary

    signal quoteTapped(var id)
    signal menuRequested(var messageId, bool canReply, bool hasText, point at)

    implicitHeight: column.implicitHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: accessibleText + ", " + timeText
    // Press offers what the menu key offers: to reply and to copy.
    Accessible.onPressAction: row.menuRequested(row.messageId, row.canReply, row.hasText, row.mapToItem(null, bubble.x + 24, 24))

    Keys.onPressed: event => {
        if (event.key === Qt.Key_R && (event.modifiers & Qt.ControlModifier) && row.canReply) {
            row.chat.startReply(row.messageId);
            event.accepted = true;
        } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            row.menuRequested(row.messageId, row.canReply, row.hasText, row.mapToItem(null, bubble.x + 24, 24));
            event.accepted = true;
        }
    }

    SupportSwipe {
        id: swipe

        enabled: row.canReply
        threshold: 56
        onTriggered: row.chat.startReply(row.messageId)
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: 14
        color: Theme.accent
        opacity: row.isHighlighted ? 0.14 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: 350
                easing.type: Easing.OutCubic
            }
        }
    }

    FocusRing {
        visible: row.activeFocus
        shapeRadius: 14
    }

    TavikSymbol {
        x: -6
        anchors.verticalCenter: parent.verticalCenter
        // It fades with the row's shift, also while the row springs back.
        visible: column.x > 0
        name: "arrowshape.turn.up.left.circle.fill"
        size: 22
        color: Theme.textSecondary
        opacity: Math.min(column.x / swipe.threshold, 1)
        scale: swipe.armed ? 1.1 : 0.85
    }

    ColumnLayout {
        id: column

        // Where the row is on its way back to its place after a swipe.
        property real back: 0

        x: swipe.offset > 0 ? swipe.offset : back
        width: row.width
        spacing: 3
        opacity: row.isPending ? 0.55 : 1

        NumberAnimation {
            id: springBack

            target: column
            property: "back"
            to: 0
            duration: swipe.backDuration
            easing: swipe.backEasing
        }
        Connections {
            target: swipe
            function onSprungBack() {
                if (Theme.reduceMotion)
                    return;
                column.back = swipe.backFrom;
                springBack.restart();
            }
        }

        Rectangle {
            id: bubble

            readonly property real maxWidth: row.width - 48

            Layout.alignment: row.isMine ? Qt.AlignRight : Qt.AlignLeft
            implicitWidth: Math.min(maxWidth, body.implicitWidth + 28)
            implicitHeight: body.implicitHeight + 20
            radius: 20
            color: row.isMine ? Theme.accent : Theme.surface
            border.color: row.isMine ? "transparent" : Theme.hairline
            border.width: row.isMine ? 0 : 0.5

            ColumnLayout {
                id: body

                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.topMargin: 10
                anchors.bottomMargin: 10
                spacing: 6

                SupportQuote {
                    visible: row.hasQuote
                    Layout.maximumWidth: bubble.maxWidth - 28
                    author: row.quoteAuthor
                    preview: row.quotePreview
                    italic: row.quoteItalic
                    inMineBubble: row.isMine
                    onTapped: row.quoteTapped(row.quoteId)
                }

                Repeater {
                    model: row.attachments

                    SupportAttachmentTile {
                        required property var modelData

                        attachment: modelData
                        foreground: row.foreground
                        Component.onCompleted: {
                            if (modelData.isImage)
                                row.chat.loadImage(modelData.attachmentId);
                        }
                        onOpenRequested: row.chat.openAttachment(modelData.attachmentId, modelData.name)
                    }
                }

                Text {
                    id: message

                    visible: row.hasText
                    Layout.maximumWidth: bubble.maxWidth - 28
                    text: row.markup
                    // The markup is our own few tags around escaped text; the rich kind draws its code monospaced.
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    font: Theme.body
                    color: row.foreground
                    linkColor: row.foreground
                    onLinkActivated: link => row.chat.openLink(link)

                    HoverHandler {
                        cursorShape: message.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                }
            }

            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: eventPoint => row.menuRequested(row.messageId, row.canReply, row.hasText,
                                                          bubble.mapToItem(null, eventPoint.position))
            }
        }

        Text {
            Layout.alignment: row.isMine ? Qt.AlignRight : Qt.AlignLeft
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            text: row.timeText
            textFormat: Text.PlainText
            font.family: Theme.caption2Bold.family
            font.pixelSize: Theme.caption2Bold.pixelSize
            color: Theme.textTertiary
        }
    }

    DragHandler {
        id: drag

        target: null
        enabled: swipe.enabled
        dragThreshold: 18
        yAxis.enabled: false
        onCentroidChanged: {
            if (active)
                swipe.moved(centroid.position.x - centroid.pressPosition.x,
                            centroid.position.y - centroid.pressPosition.y);
        }
        onActiveChanged: {
            if (!active)
                swipe.released();
        }
    }
}
