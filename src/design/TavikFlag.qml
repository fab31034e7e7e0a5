import QtQuick
import Tavik.Design

// The flag of a server or country, or, for the two automatic entries, their symbol on a tile.
Item {
    id: flag

    // An empty server id means no server.
    property string serverId
    property string serverCountryCode
    // Chooses the flag when set, before the server's own code.
    property string countryCode
    property real flagWidth: 40
    property real flagHeight: 28
    // The flag's corners; a caller that clips it tighter gives its own.
    property real cornerRadius: 0.15 * flagWidth

    readonly property var choice: Theme.flagChoice(serverId, serverCountryCode, countryCode)

    implicitWidth: flagWidth
    implicitHeight: flagHeight
    width: flagWidth
    height: flagHeight

    SoftShadow {
        visible: flag.choice.kind === "flag"
        anchors.fill: parent
        anchors.margins: -margin
        margin: 4
        radius: 2
        cornerRadius: flag.cornerRadius
        color: Qt.rgba(0, 0, 0, 0.1)
    }

    RoundedImage {
        visible: flag.choice.kind === "flag"
        anchors.fill: parent
        source: flag.choice.kind === "flag" ? flag.choice.source : ""
        sourceSize: Qt.size(Math.ceil(flag.flagWidth * 2), Math.ceil(flag.flagHeight * 2))
        radius: flag.cornerRadius
    }

    Rectangle {
        visible: flag.choice.kind === "symbol"
        anchors.fill: parent
        radius: 0.15 * flag.flagWidth
        color: Theme.fill
        border.color: Theme.hairline
        border.width: Theme.hairlineWidth
        Accessible.ignored: true

        TavikSymbol {
            anchors.centerIn: parent
            name: flag.choice.kind === "symbol" ? flag.choice.symbol : ""
            size: 0.55 * flag.flagHeight
            color: Theme.textPrimary
        }
    }
}
