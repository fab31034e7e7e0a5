import QtQuick
import Tavik.Design

// A short status in its tone: a dot and a word on a faint capsule.
Rectangle {
    id: pill

    property string text
    property string tone: "neutral"

    implicitWidth: content.implicitWidth + 2 * Theme.space12
    implicitHeight: content.implicitHeight + 10
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: Theme.tones[tone].pillBackground
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Row {
        id: content

        anchors.centerIn: parent
        spacing: Theme.space6

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            color: Theme.tones[pill.tone].pillContent
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            textFormat: Text.PlainText
            font: Theme.captionSemibold
            color: Theme.tones[pill.tone].pillContent
        }
    }
}
