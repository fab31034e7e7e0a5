import QtQuick
import Tavik.Design

// Glass behind a floating control, in a rounded shape: the drawn glass with its shadow. Reduced transparency makes
// the base and the tint opaque.
Item {
    id: glass

    // "regular" or "clear".
    property string variant: "regular"
    // No tint when transparent.
    property color tint: "transparent"
    // The shape's corner radius; a negative one draws a capsule.
    property real cornerRadius: -1
    // The system glass answers presses by itself; the drawn glass does not, but keeps the setting for its callers.
    property bool interactive: false

    readonly property var look: Theme.glass[variant]
    readonly property real radius: cornerRadius < 0 ? Math.min(width, height) / 2 : cornerRadius

    Accessible.ignored: true

    SoftShadow {
        anchors.fill: parent
        anchors.margins: -margin
        margin: 2 * glass.look.shadowRadius + glass.look.shadowOffsetY
        radius: glass.look.shadowRadius
        offsetY: glass.look.shadowOffsetY
        cornerRadius: glass.radius
        color: glass.look.shadow
    }

    GlassSurface {
        anchors.fill: parent
        cornerRadius: glass.radius
        base: glass.look.base
        tint: Qt.rgba(glass.tint.r, glass.tint.g, glass.tint.b, glass.tint.a * glass.look.tintOpacity)
        rimTop: glass.look.rimTop
        rimBottom: glass.look.rimBottom
        rimWidth: glass.look.rimWidth
    }
}
