import QtQuick
import Tavik.Design

// Says that something runs: a turning arrow, which turns only while it is shown. It turns on the main thread, not
// in the renderer: the screen it is on may go away at any frame, when the sign-in it shows completes.
TavikSymbol {
    id: mark

    name: "arrow.triangle.2.circlepath"
    size: 18

    RotationAnimation on rotation {
        running: mark.visible && !Theme.reduceMotion
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
    }
}
