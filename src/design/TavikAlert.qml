import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavik.Design

// A question in the middle of the window: a title, a message and up to three answers. The window behind it is dimmed
// and takes no input. Escape gives the answer marked as the cancel one, or closes the alert when there is none.
T.Popup {
    id: alert

    property string title
    property string message
    // Each answer: { text, tone ("neutral", "critical"…), primary (drawn on the accent), cancel (Escape's answer) }.
    property var answers: []

    // The index of the answer taken.
    signal answered(int index)

    function take(index) {
        close();
        answered(index);
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(400, parent ? parent.width - 2 * Theme.space24 : 400)
    modal: true
    focus: true
    closePolicy: T.Popup.NoAutoClose
    padding: Theme.space24

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.5 : 0.25)
    }

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: Theme.reduceMotion ? 0 : 160
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: Theme.reduceMotion ? 0 : 120
        }
    }

    background: Rectangle {
        radius: Theme.radiusSection
        color: Theme.surface
        border.color: Theme.hairline
        border.width: Theme.hairlineWidth
    }

    contentItem: ColumnLayout {
        spacing: Theme.space16

        Keys.onEscapePressed: {
            for (let i = 0; i < alert.answers.length; ++i) {
                if (alert.answers[i].cancel) {
                    alert.take(i);
                    return;
                }
            }
            alert.close();
        }

        Text {
            Layout.fillWidth: true
            text: alert.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Theme.headline
            color: Theme.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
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
            Accessible.name: text
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: Theme.space8
            spacing: Theme.space8

            Repeater {
                model: alert.answers

                delegate: Loader {
                    required property var modelData
                    required property int index

                    Layout.fillWidth: true
                    focus: modelData.primary === true
                    sourceComponent: modelData.primary === true ? primaryAnswer : secondaryAnswer

                    Component {
                        id: primaryAnswer

                        TavikPrimaryButton {
                            text: modelData.text
                            focus: true
                            onClicked: alert.take(index)
                        }
                    }
                    Component {
                        id: secondaryAnswer

                        TavikSecondaryButton {
                            text: modelData.text
                            tone: modelData.tone ?? "neutral"
                            onClicked: alert.take(index)
                        }
                    }
                }
            }
        }
    }
}
