pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavik.Design

// A question over the whole of its parent: a title, a message and up to three answers on a card, the rest dimmed
// and taking no input. Escape gives the answer marked as the cancel one. Place it last, filling the window.
FocusScope {
    id: alert

    property bool shown: false
    property string title
    property string message
    // Each answer: { text, tone ("neutral", "critical"…), primary (drawn on the accent), cancel (Escape's answer) }.
    property var answers: []

    // The index of the answer taken.
    signal answered(int index)

    visible: opacity > 0
    opacity: shown ? 1 : 0
    focus: shown
    z: 100

    Keys.onEscapePressed: {
        for (let i = 0; i < alert.answers.length; ++i) {
            if (alert.answers[i].cancel) {
                alert.answered(i);
                return;
            }
        }
    }

    Behavior on opacity {
        NumberAnimation {
            duration: 200
            easing: Theme.easeInOut
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.55 : 0.35)

        MouseArea {
            anchors.fill: parent
            // Presses stop here; the alert closes only by its answers or Escape.
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(400, alert.width - 2 * Theme.space24)
        height: column.implicitHeight + 2 * Theme.space24
        radius: Theme.radiusSection
        color: Theme.surface
        border.color: Theme.hairline
        border.width: Theme.hairlineWidth
        Accessible.role: Accessible.Dialog
        Accessible.name: alert.title
        Accessible.description: alert.message

        ColumnLayout {
            id: column

            anchors.fill: parent
            anchors.margins: Theme.space24
            spacing: Theme.space12

            Text {
                Layout.fillWidth: true
                text: alert.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: Theme.headline
                color: Theme.textPrimary
            }

            Text {
                Layout.fillWidth: true
                visible: text !== ""
                text: alert.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: Theme.subheadline
                color: Theme.textSecondary
            }

            Repeater {
                model: alert.answers

                // A scope of its own, so that only the first answer's button takes the keyboard, never a later
                // (destructive) one.
                delegate: FocusScope {
                    id: answer

                    required property var modelData
                    required property int index
                    readonly property bool primary: answer.modelData.primary === true

                    Layout.fillWidth: true
                    Layout.topMargin: answer.index === 0 ? Theme.space8 : 0
                    implicitHeight: Theme.controlHeight
                    // The first answer has the keyboard when the alert comes up.
                    focus: answer.index === 0

                    TavikPrimaryButton {
                        anchors.fill: parent
                        visible: answer.primary
                        focus: answer.primary
                        text: answer.modelData.text
                        onClicked: alert.answered(answer.index)
                    }
                    TavikSecondaryButton {
                        anchors.fill: parent
                        visible: !answer.primary
                        focus: !answer.primary
                        text: answer.modelData.text
                        tone: answer.modelData.tone ?? "neutral"
                        onClicked: alert.answered(answer.index)
                    }
                }
            }
        }
    }
}
