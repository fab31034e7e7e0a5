import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavik.Design
import Tavik.Screens.Support

// The composer: the attach button, the field that grows to five lines with the reply banner inside it, and the
// send button, which shows while there is something to send or a send runs.
FocusScope {
    id: composer

    required property SupportChatModel model

    signal attachRequested(point at)

    function focusField() {
        field.forceActiveFocus();
    }
    function unfocusField() {
        field.focus = false;
        composer.model.composerFocusChanged(false);
    }
    // As in desktop chats: Enter sends, Shift+Enter starts a new line.
    function enterPressed(event) {
        event.accepted = true;
        if (event.modifiers & Qt.ShiftModifier) {
            if (field.selectedText !== "")
                field.remove(field.selectionStart, field.selectionEnd);
            field.insert(field.cursorPosition, "\n");
        } else {
            composer.model.sendDraft();
        }
    }

    implicitHeight: row.implicitHeight + 12

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 4
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8

        TavikGlassButton {
            id: attach

            Layout.alignment: Qt.AlignBottom
            implicitWidth: 44
            implicitHeight: 44
            enabled: composer.model.canAttach
            text: qsTrId("support.attach.label")
            onClicked: composer.attachRequested(attach.mapToItem(null, 0, -140))

            TavikSymbol {
                name: "paperclip"
                size: 18
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignBottom
            implicitHeight: surface.implicitHeight

            TavikGlass {
                id: surface

                anchors.fill: parent
                implicitHeight: fieldColumn.implicitHeight + 22
                cornerRadius: 22
            }

            // The message field has the keyboard.
            FocusRing {
                visible: field.activeFocus
                shapeRadius: 22
            }

            ColumnLayout {
                id: fieldColumn

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.topMargin: composer.model.hasReply ? 4 : 11
                anchors.leftMargin: 16
                anchors.rightMargin: composer.model.hasReply ? 4 : 16
                spacing: 4

                RowLayout {
                    Layout.fillWidth: true
                    visible: composer.model.hasReply
                    spacing: 8

                    Rectangle {
                        Layout.preferredWidth: 3
                        Layout.fillHeight: true
                        radius: 1.5
                        color: Theme.accent
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1

                        // Who wrote the message answered, in the primary colour after the banner's words.
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 0

                            Text {
                                text: qsTrId("support.reply.banner") + " "
                                textFormat: Text.PlainText
                                // Read as one line with the author's name, which is not read again on its own.
                                Accessible.role: Accessible.StaticText
                                Accessible.name: qsTrId("support.reply.banner") + " " + composer.model.replyAuthor
                                font: Theme.caption
                                color: Theme.textSecondary
                            }
                            Text {
                                Layout.fillWidth: true
                                text: composer.model.replyAuthor
                                textFormat: Text.PlainText
                                Accessible.ignored: true
                                font: Theme.captionSemibold
                                color: Theme.textPrimary
                                elide: Text.ElideRight
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: composer.model.replyPreview
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            textFormat: Text.PlainText
                            font: Theme.caption
                            color: Theme.textSecondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    T.AbstractButton {
                        id: cancelReply

                        implicitWidth: 44
                        implicitHeight: 44
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTrId("support.reply.cancel")
                        onClicked: composer.model.cancelReply()

                        // The symbol at its own size in the middle of the button's 44 points.
                        contentItem: Item {
                            TavikSymbol {
                                anchors.centerIn: parent
                                name: "xmark.circle.fill"
                                size: 18
                                color: Theme.textSecondary
                            }
                        }
                        background: Item {
                            FocusRing {
                                visible: cancelReply.visualFocus
                                shapeRadius: 22
                            }
                        }
                    }
                }

                Flickable {
                    id: scroller

                    T.ScrollBar.vertical: TavikScrollBar {}
                    readonly property real lineHeight: fontMetrics.lineSpacing

                    Layout.fillWidth: true
                    Layout.bottomMargin: 11
                    Layout.preferredHeight: Math.min(field.contentHeight, lineHeight * 5)
                    contentWidth: width
                    contentHeight: field.contentHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: contentHeight > height

                    FontMetrics {
                        id: fontMetrics

                        font: Theme.body
                    }

                    TextEdit {
                        id: field

                        width: scroller.width
                        focus: true
                        text: composer.model.draft
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        font: Theme.body
                        color: Theme.textPrimary
                        selectionColor: Theme.accent
                        selectedTextColor: Theme.onAccent
                        // In the Tab order like every control; Tab moves on rather than typing a tab character.
                        activeFocusOnTab: true
                        Accessible.role: Accessible.EditableText
                        Accessible.name: qsTrId("support.composer.placeholder")
                        Accessible.multiLine: true
                        Keys.onTabPressed: event => {
                            event.accepted = true;
                            field.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
                        }
                        Keys.onBacktabPressed: event => {
                            event.accepted = true;
                            field.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason);
                        }
                        onTextChanged: composer.model.draft = text
                        onActiveFocusChanged: composer.model.composerFocusChanged(activeFocus)
                        Keys.onReturnPressed: event => composer.enterPressed(event)
                        Keys.onEnterPressed: event => composer.enterPressed(event)
                        onCursorRectangleChanged: {
                            if (cursorRectangle.y < scroller.contentY)
                                scroller.contentY = cursorRectangle.y;
                            else if (cursorRectangle.y + cursorRectangle.height > scroller.contentY + scroller.height)
                                scroller.contentY = cursorRectangle.y + cursorRectangle.height - scroller.height;
                        }

                        Text {
                            anchors.fill: parent
                            visible: field.text === ""
                            text: qsTrId("support.composer.placeholder")
                            textFormat: Text.PlainText
                            font: Theme.body
                            color: Theme.textTertiary
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }

        TavikGlassButton {
            id: send

            Layout.alignment: Qt.AlignBottom
            implicitWidth: 44
            implicitHeight: 44
            visible: opacity > 0
            opacity: composer.model.showsSendButton ? 1 : 0
            scale: composer.model.showsSendButton ? 1 : 0.6
            enabled: composer.model.canSend
            tint: Theme.accent
            foreground: Theme.onAccent
            text: qsTrId("common.send")
            onClicked: composer.model.sendDraft()

            Behavior on opacity {
                NumberAnimation {
                    duration: Theme.reduceMotion ? 200 : Theme.composerSpringDuration
                    easing: Theme.reduceMotion ? Theme.easeInOut : Theme.composerSpring
                }
            }
            Behavior on scale {
                NumberAnimation {
                    duration: Theme.reduceMotion ? 200 : Theme.composerSpringDuration
                    easing: Theme.reduceMotion ? Theme.easeInOut : Theme.composerSpring
                }
            }

            TavikSymbol {
                visible: !composer.model.showsSendProgress
                name: "arrow.up"
                size: 18
                color: Theme.onAccent
            }
            SupportSpinner {
                visible: composer.model.showsSendProgress
                color: Theme.onAccent
            }
        }
    }
}
