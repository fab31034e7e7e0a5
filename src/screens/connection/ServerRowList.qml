import QtQuick
import QtQuick.Templates as T
import Tavik.Design

// One page of server rows. Only the rows in view are made; the arrows move between the rows that can be picked,
// Enter picks, and pulling the top down past its edge asks for a refresh.
ListView {
    id: rowList

    property bool refreshing: false

    signal pulled
    // The arrow went up from the first row.
    signal leftTop

    anchors.fill: parent
    spacing: Theme.space12
    topMargin: Theme.space4
    bottomMargin: 32
    currentIndex: -1
    keyNavigationEnabled: false
    highlightFollowsCurrentItem: false
    boundsBehavior: Flickable.DragOverBounds
    activeFocusOnTab: true
    reuseItems: true
    Accessible.role: Accessible.List
    T.ScrollBar.vertical: TavikScrollBar {}

    onDragEnded: if (contentY < originY - topMargin - 64 && !refreshing) pulled()

    // The keyboard is on the current row itself, so that assistive technology follows it from row to row.
    function focusCurrent() {
        if (activeFocus && currentItem && !currentItem.activeFocus)
            currentItem.forceActiveFocus();
    }

    // Reached by Tab, the list puts the keyboard on its first row that can be picked.
    onActiveFocusChanged: {
        if (activeFocus && currentIndex < 0 && count > 0)
            currentIndex = model.nextSelectable(-1, 1);
        focusCurrent();
    }
    onCurrentItemChanged: focusCurrent()

    Keys.onDownPressed: {
        currentIndex = model.nextSelectable(currentIndex, 1);
        positionViewAtIndex(currentIndex, ListView.Contain);
        focusCurrent();
    }
    Keys.onUpPressed: {
        const previous = model.nextSelectable(currentIndex, -1);
        if (previous === currentIndex || currentIndex < 0) {
            leftTop();
            return;
        }
        currentIndex = previous;
        positionViewAtIndex(currentIndex, ListView.Contain);
        focusCurrent();
    }
    Keys.onReturnPressed: if (currentIndex >= 0) model.activate(currentIndex)
    Keys.onEnterPressed: if (currentIndex >= 0) model.activate(currentIndex)
    Keys.onSpacePressed: if (currentIndex >= 0) model.activate(currentIndex)

    delegate: ServerListRow {
        x: Theme.space16
        width: ListView.view.width - 2 * Theme.space16
        isCurrent: ListView.isCurrentItem && ListView.view.activeFocus
        inView: y + height > ListView.view.contentY && y < ListView.view.contentY + ListView.view.height
        onActivated: ListView.view.model.activate(index)
        // A row put by for reuse stays in the scene, only not drawn: hidden, neither a press nor a screen reader
        // finds it until it is shown again.
        ListView.onPooled: visible = false
        ListView.onReused: visible = true
    }
}
