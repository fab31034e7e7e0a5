import QtQuick
import Tavik.Design

// The screen background: the background colour, a white sheen from the top and, when given, a coloured glow.
Item {
    id: background

    // No glow when transparent.
    property color glow: "transparent"
    // In fractions of the background's width and height.
    property point glowCenter: Qt.point(0.5, 0.5)
    // The colour the glow is drawn in: the last one given, so that a glow that goes fades out in its own colour
    // rather than through black.
    property color shownGlow: "transparent"

    function keepGlow() {
        if (glow.a > 0)
            shownGlow = glow;
    }

    onGlowChanged: keepGlow()
    Component.onCompleted: keepGlow()

    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    RadialGlow {
        anchors.fill: parent
        center: Qt.point(0.5, 0)
        startRadius: 0
        endRadius: 420
        color: Qt.rgba(1, 1, 1, Theme.dark ? 0.06 : 0.5)
    }

    RadialGlow {
        anchors.fill: parent
        visible: opacity > 0
        opacity: background.glow.a > 0 ? 1 : 0
        center: background.glowCenter
        startRadius: 40
        endRadius: 380
        color: Qt.rgba(background.shownGlow.r, background.shownGlow.g, background.shownGlow.b,
            Theme.dark ? 0.20 : 0.14)

        Behavior on opacity {
            NumberAnimation {
                duration: Theme.reduceMotion ? 200 : Theme.easeInOutDuration
                easing: Theme.easeInOut
            }
        }
    }
}
