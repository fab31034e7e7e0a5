import QtQuick
import QtQuick.Templates as T
import Tavik.Design

// A sheet of the window: a panel over the dimmed window with its title in a bar and the one way to close it at
// the bar's left, the content below, scrolled with a scroll bar when it does not fit. Escape closes it too, unless
// closing is held back. A sheet whose content brings its own bar and scrolling leaves the bar out.
TavikModal {
    id: sheet

    property string title
    property string closeText: qsTrId("common.cancel")
    property bool hasBar: true
    // The content in a scrolling column below the bar; false for a content that fills the panel and scrolls itself.
    property bool scrolls: true
    property real contentHeight: column.implicitHeight + Theme.space24 + Theme.space16
    // Where the content goes: the scrolling column, or the panel below the bar.
    default property alias sheetContent: column.data
    property alias fixedContent: fixed.data
    readonly property Flickable flickable: flick

    panelHeight: Math.min((hasBar ? bar.height : 0) + contentHeight, windowHeight - 60)
    // Above the dimmed window in both schemes: the page's colour in the light one, a lighter grey than the cards
    // in the dark one.
    panelColor: Theme.dark ? Theme.fill : Theme.background
    accessibleName: title
    // The keyboard goes to the content's first control, past the bar's way out.
    focusFrom: scrolls ? column : fixed
    onShownChanged: {
        if (shown)
            flick.contentY = 0;
    }

    Item {
        id: bar

        visible: sheet.hasBar
        width: parent.width
        height: sheet.hasBar ? 52 : 0

        TavikSheetCloseButton {
            id: closeButton

            anchors.left: parent.left
            anchors.leftMargin: Theme.space8
            anchors.verticalCenter: parent.verticalCenter
            text: sheet.closeText
            enabled: sheet.canClose
            onClicked: sheet.closeRequested()
        }

        Text {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * (closeButton.width + 2 * Theme.space16))
            text: sheet.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.headline
            color: Theme.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: Theme.hairlineWidth
            color: Theme.hairline
            visible: flick.contentY > 0
        }
    }

    Flickable {
        id: flick

        visible: sheet.scrolls
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.implicitHeight + Theme.space24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: TavikScrollBar {
            hovering: scrollHover.hovered
        }

        HoverHandler {
            id: scrollHover
        }

        FocusFollower {
            area: flick
        }

        Column {
            id: column

            x: Theme.space24
            y: Theme.space8
            width: flick.width - 2 * Theme.space24
            spacing: Theme.space16
        }
    }

    Item {
        id: fixed

        visible: !sheet.scrolls
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
