import QtQuick
import QtQuick.Templates as T
import Tavik.Design

// The desktop's scroll bar: a thin thumb at the edge of whatever scrolls, shown while it scrolls and while the
// pointer is over it or over the area, and draggable. Nothing is drawn when everything fits.
// Attach it as `T.ScrollBar.vertical: TavikScrollBar {}`; give `hovering` the area's hover to show it there too.
T.ScrollBar {
    id: bar

    property bool hovering: false
    // Shown for a moment, as the desktop does when an area comes up with more in it than it shows.
    property bool flashing: false

    function flash() {
        bar.flashing = true;
        flashEnd.restart();
    }

    Timer {
        id: flashEnd

        interval: 1500
        onTriggered: bar.flashing = false
    }

    orientation: Qt.Vertical
    policy: T.ScrollBar.AsNeeded
    minimumSize: 0.08
    padding: 2
    implicitWidth: hovered || pressed ? 12 : 9
    implicitHeight: 40
    visible: size < 1
    onVisibleChanged: {
        if (visible)
            bar.flash();
    }
    Accessible.role: Accessible.ScrollBar

    contentItem: Rectangle {
        implicitWidth: bar.hovered || bar.pressed ? 8 : 5
        implicitHeight: 40
        radius: width / 2
        color: Theme.textPrimary
        opacity: bar.pressed ? 0.55 : bar.hovered ? 0.42 : bar.active || bar.hovering || bar.flashing ? 0.3 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: 250
            }
        }
        Behavior on implicitWidth {
            NumberAnimation {
                duration: 120
            }
        }
    }
}
