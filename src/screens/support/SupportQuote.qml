import QtQuick
import QtQuick.Layouts
import Tavik.Design

// What a message answers: a bar, the author and two lines of the preview; a click jumps to the quoted message.
Rectangle {
    id: quote

    property string author
    property string preview
    property bool italic: false
    property bool inMineBubble: false

    signal tapped

    implicitWidth: Math.min(260, row.implicitWidth + Theme.space8)
    implicitHeight: row.implicitHeight + 2 * Theme.space4
    radius: 8
    color: inMineBubble ? Qt.rgba(Theme.onAccent.r, Theme.onAccent.g, Theme.onAccent.b, 0.08) : Theme.fill
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: author + ": " + preview
    Accessible.onPressAction: quote.tapped()
    Keys.onSpacePressed: quote.tapped()
    Keys.onReturnPressed: quote.tapped()

    TapHandler {
        onTapped: quote.tapped()
    }
    FocusRing {
        visible: quote.activeFocus
        shapeRadius: quote.radius
    }

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.topMargin: Theme.space4
        anchors.bottomMargin: Theme.space4
        anchors.rightMargin: Theme.space8
        spacing: Theme.space8

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 3
            radius: 1.5
            color: quote.inMineBubble ? Theme.onAccent : Theme.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            Text {
                Layout.fillWidth: true
                text: quote.author
                textFormat: Text.PlainText
                font: Theme.captionSemibold
                color: quote.inMineBubble ? Theme.onAccent : Theme.textPrimary
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                text: quote.preview
                textFormat: Text.PlainText
                font.family: Theme.caption.family
                font.pixelSize: Theme.caption.pixelSize
                font.italic: quote.italic
                color: quote.inMineBubble ? Qt.rgba(Theme.onAccent.r, Theme.onAccent.g, Theme.onAccent.b, 0.72)
                                          : Theme.textSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
