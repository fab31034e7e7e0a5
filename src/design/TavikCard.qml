import QtQuick
import Tavik.Design

// A card: its content on the surface, in a rounded rectangle with a hairline border, stretched to the width it gets.
Item {
    id: card

    property real padding: Theme.space16
    property real cornerRadius: Theme.radiusSection
    default property alias content: body.data

    implicitWidth: body.childrenRect.width + 2 * padding
    implicitHeight: body.childrenRect.height + 2 * padding

    Rectangle {
        anchors.fill: parent
        radius: card.cornerRadius
        color: Theme.surface
        border.color: Theme.hairline
        border.width: Theme.hairlineWidth
    }

    Item {
        id: body

        anchors.fill: parent
        anchors.margins: card.padding
    }
}
