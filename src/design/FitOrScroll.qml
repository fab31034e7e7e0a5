import QtQuick
import QtQuick.Templates as T
import Tavik.Design

// A container that shows its content as it is when it fits the space it is given, and scrolls it, with the
// desktop's scroll bar, when it is taller. The content is at least as high as the space, so that what it lays out
// against its bottom stays there; it moves only when there is more to show.
Flickable {
    id: area

    // The height that the content asks for.
    property real wantedHeight: 0
    readonly property bool fits: wantedHeight <= height

    contentWidth: width
    contentHeight: Math.max(height, wantedHeight)
    boundsBehavior: Flickable.StopAtBounds
    interactive: !fits
    clip: true
    onFitsChanged: {
        if (fits)
            contentY = 0;
        else
            bar.flash();
    }

    T.ScrollBar.vertical: TavikScrollBar {
        id: bar

        hovering: hover.hovered
    }

    HoverHandler {
        id: hover
    }
}
