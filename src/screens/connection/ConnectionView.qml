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

    // The server list over everything else.
    FocusScope {
        id: serverOverlay

        readonly property bool shown: view.model.serverSheetShown

        anchors.fill: parent
        z: 10
        // The spring may dip below nothing on its way up; the list stays shown throughout, so that it loads once.
        visible: shown || opacity > 0
        opacity: shown ? 1 : 0
        focus: shown
        Keys.onEscapePressed: view.model.closeServerSheet()
        onShownChanged: {
            if (shown) {
                forceActiveFocus();
                if (!Theme.reduceMotion)
                    panelArrives.restart();
            } else {
                power.forceActiveFocus();
            }
        }

        Behavior on opacity {
            NumberAnimation {
                duration: Theme.reduceMotion ? 200 : Theme.springDuration
                easing: Theme.easeInOut
            }
        }

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.45)

            TapHandler {
                onTapped: view.model.closeServerSheet()
            }
        }

        SoftShadow {
            anchors.fill: listPanel
            anchors.margins: -margin
            margin: 60
            radius: 30
            offsetY: 15
            cornerRadius: 28
            scale: listPanel.scale
            color: Qt.rgba(0, 0, 0, 0.3)
        }

        Rectangle {
            id: listPanel

            anchors.centerIn: parent
            width: Math.min(460, view.width - 40)
            height: Math.min(560, view.height - 60)
            radius: 28
            color: Theme.background
            clip: true
            // It grows into place as it comes, and goes with the fade alone.
            NumberAnimation {
                id: panelArrives

                target: listPanel
                property: "scale"
                from: 0.9
                to: 1
                duration: Theme.springDuration
                easing: Theme.spring
            }

            // Presses on the panel stay on it.
            TapHandler {}

            Loader {
                anchors.fill: parent
                active: serverOverlay.shown && view.serverList !== null
                // Made with its model each time the overlay opens.
                onActiveChanged: {
                    if (active)
                        setSource("qrc:/qt/qml/Tavik/Screens/Connection/ServerListView.qml",
                                  { model: view.serverList, focus: true });
                }
                focus: true
            }

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "transparent"
                border.color: Theme.hairline
                border.width: Theme.hairlineWidth
                Accessible.ignored: true
            }
        }
    }

    // The countries whose sites open directly.
    DeferredLoader {
        anchors.fill: parent
        z: 20
        // The sheet takes the keys while it shows.
        focus: view.model.regionPickerShown
        Component.onCompleted: setSource("qrc:/qt/qml/Tavik/Screens/Connection/RegionPickerSheet.qml", {
                                             model: view.model
                                         })
    }

    // Why a connect failed, and what to do.
    DeferredLoader {
        anchors.fill: parent
        z: 30
        focus: view.model.alert !== ""
        Component.onCompleted: setSource("qrc:/qt/qml/Tavik/Screens/Connection/ConnectionAlert.qml", {
                                             model: view.model
                                         })
    }
}
