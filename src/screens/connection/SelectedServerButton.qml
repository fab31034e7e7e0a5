import QtQuick
import Tavik.Design
import Tavik.Screens.Connection

// The bar at the bottom: the selected server (or the invitation to choose one) on glass; a press opens the list.
TavikGlassButton {
    id: card

    required property ConnectionModel model

    cornerRadius: 28
    implicitHeight: Math.max(52, content.implicitHeight + 2 * Theme.space16)
    text: model.hasServer ? model.serverName + ", " + model.serverCountry : model.serverName
    Accessible.description: qsTrId("home.server.hint")
    onClicked: model.openServerSheet()

    Item {
        id: content

        width: card.width - 2 * 20
        implicitHeight: Math.max(texts.implicitHeight, 32)
        height: implicitHeight

        Item {
            id: leading

            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 24

            TavikSymbol {
                visible: !card.model.hasServer
                anchors.centerIn: parent
                name: "globe"
                size: Theme.title3.pixelSize
                color: Theme.textSecondary
            }

            TavikFlag {
                visible: card.model.hasServer
                anchors.fill: parent
                serverId: card.model.serverId
                serverCountryCode: card.model.serverCountryCode
                flagWidth: 32
                flagHeight: 24
                Accessible.ignored: true
            }
        }

        Column {
            id: texts

            anchors.left: leading.right
            anchors.leftMargin: Theme.space12
            anchors.right: chevron.left
            anchors.rightMargin: Theme.space8
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.space2

            Row {
                width: parent.width
                spacing: Theme.space6

                Text {
                    id: name

                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - (lte.visible ? lte.width + parent.spacing : 0))
                    text: card.model.serverName
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font: Theme.headline
                    color: Theme.textPrimary
                }

                TavikBadge {
                    id: lte

                    visible: card.model.serverShowsLteBadge
                    anchors.verticalCenter: parent.verticalCenter
                    text: "LTE"
                }
            }

            Text {
                visible: card.model.hasServer
                width: parent.width
                text: card.model.serverCountry
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font: Theme.subheadline
                color: Theme.textSecondary
            }
        }

        TavikChevron {
            id: chevron

            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
