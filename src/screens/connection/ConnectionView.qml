import QtQuick
import QtQuick.Layouts
import Tavik.Design
import Tavik.Screens.Connection

// The home screen: the mascot power button with the subscription badge above it, the status and the routing
// mode under it, the traffic while connected, the selected server at the bottom, and on demand the server list,
// the region picker and the alerts above everything.
Item {
    id: view

    required property ConnectionModel model
    // The server list, made by the host and shown in the overlay panel while the model says so; without one the
    // overlay stays empty.
    property ServerListModel serverList

    readonly property real controlColumnWidth: 440
    readonly property int changeDuration: Theme.reduceMotion ? 200 : Theme.springGentleDuration

    Component.onCompleted: {
        if (visible)
            model.appeared();
    }
    Component.onDestruction: model.disappeared()
    onVisibleChanged: visible ? model.appeared() : model.disappeared()

    TavikBackground {
        anchors.fill: parent
        glow: view.model.connected ? Theme.positive : "transparent"
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.leftMargin: Theme.space24
        anchors.rightMargin: Theme.space24
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.topMargin: Theme.space24
            Layout.preferredHeight: Math.max(badge.height, 20)

            TavikBadge {
                id: badge

                anchors.right: parent.right
                anchors.rightMargin: Theme.space16
                visible: view.model.badgeShown
                text: view.model.badgeText
                icon: view.model.badgeIcon
                tone: view.model.badgeTone
                isPremium: view.model.badgePremium
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: Theme.space16
        }

        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 234
            Layout.preferredHeight: 234

            ConnectButton {
                id: power

                anchors.centerIn: parent
                model: view.model
                size: 190
                focus: true
            }
        }

        StatusPanel {
            Layout.fillWidth: true
            Layout.topMargin: Theme.space16
            model: view.model
            columnWidth: view.controlColumnWidth
        }

        StatisticsPanel {
            id: statistics

            Layout.fillWidth: true
            Layout.topMargin: Theme.space12
            Layout.preferredHeight: view.model.connected ? implicitHeight : 0
            model: view.model
            opacity: view.model.connected ? 1 : 0
            visible: opacity > 0
            clip: true

            Behavior on opacity {
                NumberAnimation {
                    duration: view.changeDuration
                    easing: Theme.easeInOut
                }
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: Theme.space16
        }

        // Keeps the column clear of the server bar.
        Item {
            Layout.preferredHeight: 80
        }
    }

    SelectedServerButton {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.space24
        model: view.model
    }

    // The server list, a sheet of the window.
    TavikSheet {
        id: serverOverlay

        shown: view.model.serverSheetShown
        hasBar: false
        scrolls: false
        panelWidth: 460
        panelHeight: Math.min(560, windowHeight - 60)
        accessibleName: qsTrId("servers.title")
        onCloseRequested: view.model.closeServerSheet()

        // The search has the keyboard as the list comes up.
        initialFocus: serverLoader

        fixedContent: Loader {
            id: serverLoader

            anchors.fill: parent
            active: serverOverlay.shown && view.serverList !== null
            // Made with its model each time the sheet opens.
            onActiveChanged: {
                if (active)
                    setSource("qrc:/qt/qml/Tavik/Screens/Connection/ServerListView.qml",
                              { model: view.serverList, focus: true });
            }
            focus: true
            onLoaded: serverOverlay.focusFirst()
        }
    }

    // The countries whose sites open directly.
    DeferredLoader {
        anchors.fill: parent
        z: 20
        Component.onCompleted: setSource("qrc:/qt/qml/Tavik/Screens/Connection/RegionPickerSheet.qml", {
                                             model: view.model
                                         })
    }

    // Why a connect failed, and what to do.
    DeferredLoader {
        anchors.fill: parent
        z: 30
        Component.onCompleted: setSource("qrc:/qt/qml/Tavik/Screens/Connection/ConnectionAlert.qml", {
                                             model: view.model
                                         })
    }
}
