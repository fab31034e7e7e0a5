import QtQuick
import Tavik.Design
import Tavik.Screens.Connection

// The server list in the connection screen's overlay: a title bar, the search, and the list or the opened group.
// Arrows move, Enter picks, Escape goes back from a group or closes the list, Ctrl+F searches and F5 refreshes.
FocusScope {
    id: view

    required property ServerListModel model

    readonly property ServerRowList currentList: model.isGroupOpen ? groupList : mainList

    Accessible.role: Accessible.Pane
    Accessible.name: qsTrId("servers.title")

    Component.onCompleted: if (visible) model.appear()
    // The model may go first when the whole window is taken down.
    Component.onDestruction: if (model) model.disappear()
    onVisibleChanged: {
        if (model)
            visible ? model.appear() : model.disappear();
    }

    function focusList() {
        const shown = view.currentList;
        if (shown.count === 0)
            return;
        if (shown.currentIndex < 0)
            shown.currentIndex = shown.model.nextSelectable(-1, 1);
        shown.forceActiveFocus();
    }

    // A group opened or left from the keyboard keeps the keyboard in the list that is shown next.
    Connections {
        target: view.model

        function onPathChanged() {
            if (view.activeFocus && !search.activeFocus)
                refocus.restart();
        }
    }
    // Once the list of the new level has its rows.
    Timer {
        id: refocus

        interval: 0
        onTriggered: view.focusList()
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape) {
            if (view.model.isGroupOpen) {
                view.model.goBack();
                view.focusList();
            } else {
                view.model.close();
            }
            event.accepted = true;
        } else if (event.key === Qt.Key_F5) {
            view.model.refresh();
            event.accepted = true;
        } else if (event.key === Qt.Key_F && (event.modifiers & Qt.ControlModifier)) {
            if (view.model.isGroupOpen)
                view.model.goBack();
            search.forceActiveFocus();
            event.accepted = true;
        }
    }

    Item {
        id: bar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 52

        // The sheet's one way out, where every sheet has it.
        TavikSheetCloseButton {
            id: close

            anchors.left: parent.left
            anchors.leftMargin: Theme.space8
            anchors.verticalCenter: parent.verticalCenter
            text: qsTrId("servers.close")
            onClicked: view.model.close()
        }

        BarButton {
            id: back

            visible: view.model.isGroupOpen
            anchors.left: close.right
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.left"
            label: qsTrId("servers.back")
            onClicked: view.model.goBack()
        }

        Text {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 104
            anchors.rightMargin: 104
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            text: view.model.isGroupOpen ? view.model.groupTitle : qsTrId("servers.title")
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Theme.headline
            color: Theme.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: Theme.space8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            BarButton {
                symbol: "arrow.clockwise"
                label: qsTrId("servers.refresh")
                enabled: !view.model.isRefreshing
                onClicked: view.model.refresh()
            }
        }
    }

    TavikTextField {
        id: search

        visible: !view.model.isGroupOpen
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: bar.bottom
        anchors.leftMargin: Theme.space16
        anchors.rightMargin: Theme.space16
        icon: "magnifyingglass"
        placeholder: qsTrId("servers.search")
        focus: true
        activeFocusOnTab: true
        onTextChanged: if (view.model.searchText !== text) view.model.searchText = text
        Keys.onDownPressed: view.focusList()
        Keys.onReturnPressed: view.focusList()

        Connections {
            target: view.model

            function onSearchTextChanged() {
                if (search.text !== view.model.searchText)
                    search.text = view.model.searchText;
            }
        }
    }

    Item {
        id: page

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: view.model.isGroupOpen ? bar.bottom : search.bottom
        anchors.topMargin: view.model.isGroupOpen ? 0 : Theme.space12
        anchors.bottom: parent.bottom
        clip: true

        Column {
            id: loading

            visible: !view.model.isGroupOpen && view.model.content === "loading"
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.space24
            spacing: 20

            TavikSymbol {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "arrow.triangle.2.circlepath"
                size: 32
                color: Theme.textSecondary

                RotationAnimator on rotation {
                    running: loading.visible && !Theme.reduceMotion
                    from: 0
                    to: 360
                    duration: 1200
                    loops: Animation.Infinite
                }
            }

            Column {
                width: parent.width
                spacing: Theme.space6

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTrId("servers.loading_title")
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.headline
                    color: Theme.textPrimary
                }

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTrId("servers.loading_subtitle")
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.subheadline
                    color: Theme.textSecondary
                }
            }
        }

        Column {
            visible: !view.model.isGroupOpen && view.model.content === "nothingFound"
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.space24
            spacing: Theme.space12

            TavikSymbol {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "server.rack"
                size: 40
                color: Theme.textTertiary
            }

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTrId("servers.not_found")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.headline
                color: Theme.textPrimary
            }

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTrId("servers.pull_refresh")
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.subheadline
                color: Theme.textSecondary
            }
        }

        ServerRowList {
            id: mainList

            objectName: "serverRows"
            visible: !view.model.isGroupOpen && view.model.content === "list"
            Accessible.name: qsTrId("servers.title")
            model: view.model.rows
            refreshing: view.model.isRefreshing
            onPulled: view.model.refresh()
            onLeftTop: search.forceActiveFocus()
        }

        ServerRowList {
            id: groupList

            visible: view.model.isGroupOpen
            model: view.model.groupRows
            Accessible.name: view.model.groupTitle
            onLeftTop: back.forceActiveFocus()
        }
    }

    // A symbol button of the title bar.
    component BarButton: Item {
        id: button

        property string symbol
        property string label

        signal clicked

        width: 44
        height: 44
        opacity: enabled ? 1 : 0.4
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: if (enabled) clicked()
        Keys.onSpacePressed: if (enabled) clicked()
        Keys.onReturnPressed: if (enabled) clicked()
        Keys.onEnterPressed: if (enabled) clicked()

        FocusRing {
            visible: button.activeFocus
            outset: -2
            shapeRadius: 20
        }

        TavikSymbol {
            anchors.centerIn: parent
            name: button.symbol
            size: 18
            color: Theme.textSecondary
        }

        TapHandler {
            enabled: button.enabled
            onTapped: button.clicked()
        }
    }
}
