import QtQuick
import Tavik.Design

// The press feedback that the capsule buttons share: a slight shrink and fade along the spring, none of the
// movement with reduced motion.
QtObject {
    property bool pressed
    property bool enabled: true
    property real pressedOpacity: 0.85
    property real disabledOpacity: 0.4
    property real pressedScale: 0.98

    readonly property real opacity: !enabled ? disabledOpacity : pressed ? pressedOpacity : 1
    readonly property real scale: pressed && !Theme.reduceMotion ? pressedScale : 1
}
