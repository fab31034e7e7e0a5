import QtQuick
import Tavik.Design

// Says that something runs: a turning arrow, which turns only while it is shown.
TavikSymbol {
    id: mark

    name: "arrow.triangle.2.circlepath"
    size: 18

    RotationAnimator on rotation {
        running: mark.visible && !Theme.reduceMotion
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
    }
}
