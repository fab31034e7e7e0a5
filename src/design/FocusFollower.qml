import QtQuick

// Keeps the control that has the keyboard in view: placed in a scrolling area, it scrolls just far enough to show
// a control inside it that takes the focus (by Tab, or as a step of a form moves it); one already in view stays put.
Item {
    id: follower

    required property Flickable area
    property real margin: 0

    function follow(item) {
        if (!item || !follower.area.visible)
            return;
        let inside = false;
        for (let step = item; step; step = step.parent) {
            if (step === follower.area.contentItem) {
                inside = true;
                break;
            }
        }
        if (!inside)
            return;
        const shown = item.mapToItem(follower.area.contentItem, 0, 0, item.width, item.height);
        const top = follower.area.contentY;
        const height = follower.area.height;
        let target = top;
        if (shown.y + shown.height + follower.margin > top + height)
            target = shown.y + shown.height + follower.margin - height;
        if (shown.y - follower.margin < target)
            target = shown.y - follower.margin;
        const lowest = follower.area.originY;
        const highest = Math.max(lowest, lowest + follower.area.contentHeight - height);
        target = Math.min(Math.max(target, lowest), highest);
        if (target !== top)
            follower.area.contentY = target;
    }

    visible: false

    Connections {
        target: follower.Window.window

        function onActiveFocusItemChanged() {
            follower.follow(follower.Window.activeFocusItem);
        }
    }
}
