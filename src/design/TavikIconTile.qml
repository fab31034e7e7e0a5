import QtQuick
import Tavik.Design

// A symbol on a small rounded tile in the colours of its tone.
Rectangle {
    id: tile

    property string systemName
    property string tone: "neutral"
    property real size: Theme.iconTileSize

    width: size
    height: size
    radius: Theme.radiusTile
    color: Theme.tones[tone].tileBackground
    Accessible.ignored: true

    TavikSymbol {
        anchors.centerIn: parent
        name: tile.systemName
        size: tile.size * 0.5
        color: Theme.tones[tile.tone].tileSymbol
    }
}
