import QtQuick
import Tavik.Design

// A small capsule label in capitals: in its tone, or, for premium, in the metal gradient with a hairline border.
Rectangle {
    id: badge

    property string text
    // The symbol before the text; hasIcon keeps its room even for an empty name.
    property string icon
    property bool hasIcon: icon !== ""
    property string tone: "neutral"
    property bool isPremium: false

    readonly property string shownText: text.toLocaleUpperCase(Qt.locale())
    readonly property color content: Theme.tones[tone].badgeContent

    implicitWidth: row.implicitWidth + 2 * Theme.space8
    implicitHeight: row.implicitHeight + 6
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: isPremium ? Theme.fill : Theme.tones[tone].badgeBackground
    border.color: Theme.hairline
    border.width: isPremium ? Theme.hairlineWidth : 0
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Row {
        id: row

        anchors.centerIn: parent
        spacing: Theme.space4

        Item {
            visible: badge.hasIcon
            anchors.verticalCenter: parent.verticalCenter
            width: glyph.width
            height: glyph.height

            TavikSymbol {
                id: glyph

                name: badge.icon
                size: Theme.caption2Bold.pixelSize
                color: badge.content
                gradient: badge.isPremium ? Theme.premiumGradient : []
            }
        }

        Text {
            visible: !badge.isPremium
            anchors.verticalCenter: parent.verticalCenter
            text: badge.shownText
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.family: Theme.caption2Bold.family
            font.pixelSize: Theme.caption2Bold.pixelSize
            font.weight: Theme.caption2Bold.weight
            font.letterSpacing: 0.6
            color: badge.content
        }

        GradientText {
            visible: badge.isPremium
            anchors.verticalCenter: parent.verticalCenter
            text: badge.shownText
            font: premiumFont.font
            colors: Theme.premiumGradient
        }
    }

    // The badge face with its tracking, for the painted premium text.
    Text {
        id: premiumFont

        visible: false
        font.family: Theme.caption2Bold.family
        font.pixelSize: Theme.caption2Bold.pixelSize
        font.weight: Theme.caption2Bold.weight
        font.letterSpacing: 0.6
    }
}
