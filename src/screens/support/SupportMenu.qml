pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavik.Design

// A small menu over its parent, opened at a point: one entry a row, each with its symbol. A click outside or
// Escape closes it; the arrows move between the entries and Return takes one. The keyboard goes back to the control
// that opened the menu when it closes with the keyboard inside; a Tab out of it closes it too.
FocusScope {
    id: menu

    // Each entry: { text, symbol, tone ("neutral", "critical"), disabled, dividerBefore }. A disabled entry stays in
    // its place and cannot be taken.
    property var entries: []
    property bool shown: false
    property point at: Qt.point(0, 0)
    // The control that had the keyboard when the menu opened (any kind of item, so that its own focus reason is
    // read), and whether it showed its ring then.
    property var opener: null
    property bool openerShowedRing: false

    signal chosen(int index)

    function open(point) {
        const had = menu.Window.activeFocusItem;
        opener = had && had !== list ? had : null;
        openerShowedRing = opener ? opener.visualFocus === true : false;
        at = point;
        shown = true;
        list.currentIndex = 0;
        list.forceActiveFocus();
    }
    function close() {
        const hadKeyboard = list.activeFocus;
        const back = opener;
        opener = null;
        shown = false;
        if (hadKeyboard && back && back.visible && back.enabled)
            back.forceActiveFocus(openerShowedRing ? Qt.TabFocusReason : Qt.OtherFocusReason);
    }
    function take(index) {
        if (index >= 0 && index < entries.length && !entries[index].disabled)
            chosen(index);
    }

    anchors.fill: parent
    visible: shown
    z: 90

    Keys.onEscapePressed: menu.close()

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: menu.close()
    }

    Rectangle {
        id: card

        x: Math.max(Theme.space8, Math.min(menu.at.x, menu.width - width - Theme.space8))
        y: Math.max(Theme.space8, Math.min(menu.at.y, menu.height - height - Theme.space8))
        width: Math.max(200, list.contentItem.childrenRect.width)
        height: list.contentHeight + 2 * Theme.space4
        radius: Theme.radiusTile
        color: Theme.surface
        border.color: Theme.hairline
        border.width: Theme.hairlineWidth
        Accessible.role: Accessible.PopupMenu

        ListView {
            id: list

            anchors.fill: parent
            anchors.margins: Theme.space4
            interactive: false
            focus: true
            keyNavigationEnabled: true
            model: menu.entries
            Keys.onReturnPressed: menu.take(currentIndex)
            Keys.onEnterPressed: menu.take(currentIndex)
            Keys.onSpacePressed: menu.take(currentIndex)
            onActiveFocusChanged: {
                if (!activeFocus && menu.shown)
                    menu.close();
            }

            delegate: Item {
                id: entry

                required property var modelData
                required property int index
                readonly property bool divided: entry.modelData.dividerBefore === true

                width: Math.max(192, label.implicitWidth + 56)
                height: 36 + (divided ? 9 : 0)
                enabled: entry.modelData.disabled !== true
                Accessible.role: Accessible.MenuItem
                Accessible.name: entry.modelData.text
                Accessible.onPressAction: menu.chosen(entry.index)

                Rectangle {
                    visible: entry.divided
                    x: Theme.space8
                    y: 4
                    width: parent.width - 2 * Theme.space8
                    height: Theme.hairlineWidth
                    color: Theme.hairline
                }
                Rectangle {
                    anchors.fill: row
                    anchors.leftMargin: -Theme.space12
                    anchors.rightMargin: -Theme.space12
                    radius: Theme.radiusTile - 2
                    color: entry.ListView.isCurrentItem && list.activeFocus || hover.hovered ? Theme.fill : "transparent"
                }

                HoverHandler {
                    id: hover
                }
                TapHandler {
                    onTapped: menu.take(entry.index)
                }

                RowLayout {
                    id: row

                    opacity: entry.enabled ? 1 : 0.4
                    anchors.fill: parent
                    anchors.topMargin: entry.divided ? 9 : 0
                    anchors.leftMargin: Theme.space12
                    anchors.rightMargin: Theme.space12
                    spacing: Theme.space8

                    TavikSymbol {
                        name: entry.modelData.symbol
                        size: 16
                        color: entry.modelData.tone === "critical" ? Theme.critical : Theme.textSecondary
                    }
                    Text {
                        id: label

                        Layout.fillWidth: true
                        text: entry.modelData.text
                        textFormat: Text.PlainText
                        font: Theme.body
                        color: entry.modelData.tone === "critical" ? Theme.critical : Theme.textPrimary
                    }
                }
            }
        }
    }
}
