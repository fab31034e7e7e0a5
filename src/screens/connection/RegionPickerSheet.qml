import QtQuick
import QtQuick.Templates as T
import Tavik.Design
import Tavik.Screens.Connection

// The sheet in which the user picks the country whose traffic goes around the tunnel: every region with its flag
// and name, the current one checked. A pick or Cancel closes it; Escape is Cancel.
TavikSheet {
    id: sheet

    required property ConnectionModel model

    shown: model.regionPickerShown
    title: qsTrId("routing.picker.title")
    closeText: qsTrId("routing.picker.cancel")
    panelWidth: 460
    scrolls: false
    contentHeight: list.contentHeight + Theme.space16
    initialFocus: list
    onCloseRequested: model.closeRegionPicker()
    onShownChanged: {
        if (shown)
            list.currentIndex = Math.max(0, model.regionPicker.selectedRow);
    }

    fixedContent: Item {
        anchors.fill: parent

        // The rows' card.
        Rectangle {
            x: list.x
            y: list.y
            width: list.width
            height: Math.max(0, Math.min(list.height, list.count * 44 - list.contentY))
            visible: height > 0
            radius: Theme.radiusSection
            color: Theme.surface
            border.color: Theme.hairline
            border.width: Theme.hairlineWidth
        }

        ListView {
            id: list

            objectName: "regionList"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.space16
            anchors.topMargin: 0
            clip: true
            T.ScrollBar.vertical: TavikScrollBar {}
            model: sheet.model.regionPicker
            keyNavigationEnabled: true
            activeFocusOnTab: true
            boundsBehavior: Flickable.StopAtBounds
            Keys.onReturnPressed: sheet.model.pickRegion(currentIndex)
            Keys.onSpacePressed: sheet.model.pickRegion(currentIndex)

            delegate: TavikRowButton {
                id: row

                required property int index
                required property string code
                required property string name
                required property bool selected
                required property string accessibleName

                width: ListView.view.width
                roundTop: index === 0
                roundBottom: index === ListView.view.count - 1
                text: accessibleName
                Accessible.checkable: true
                Accessible.checked: selected
                focusPolicy: Qt.NoFocus
                onClicked: row.ListView.view.model.pick(index)

                // The keyboard's row.
                Rectangle {
                    anchors.fill: parent
                    visible: row.ListView.isCurrentItem && row.ListView.view.activeFocus
                    color: Theme.fill
                    radius: row.roundTop || row.roundBottom ? Theme.radiusSection : 0

                    Rectangle {
                        visible: row.roundTop !== row.roundBottom
                        width: parent.width
                        height: Math.min(Theme.radiusSection, parent.height / 2)
                        y: row.roundTop ? parent.height - height : 0
                        color: parent.color
                    }
                }

                FocusRing {
                    visible: row.ListView.isCurrentItem && row.ListView.view.activeFocus
                    outset: -2
                    shapeRadius: row.roundTop || row.roundBottom ? Theme.radiusSection - 2 : 4
                }

                Item {
                    width: row.width
                    height: 44

                    TavikFlag {
                        id: flag

                        anchors.left: parent.left
                        anchors.leftMargin: Theme.space16
                        anchors.verticalCenter: parent.verticalCenter
                        countryCode: row.code
                        flagWidth: 32
                        flagHeight: 24
                        Accessible.ignored: true
                    }

                    Text {
                        anchors.left: flag.right
                        anchors.leftMargin: Theme.space12
                        anchors.right: check.left
                        anchors.rightMargin: Theme.space8
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.body
                        color: Theme.textPrimary
                    }

                    TavikSymbol {
                        id: check

                        anchors.right: parent.right
                        anchors.rightMargin: Theme.space16
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.selected
                        name: "checkmark"
                        size: Theme.body.pixelSize
                        color: Theme.accent
                    }
                }
            }

            footer: Text {
                width: ListView.view.width
                topPadding: Theme.space8
                leftPadding: Theme.space4
                rightPadding: Theme.space4
                text: qsTrId("routing.picker.description")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.caption
                color: Theme.textTertiary
            }
        }
    }
}
