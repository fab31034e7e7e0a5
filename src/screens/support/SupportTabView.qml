pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavik.Design
import Tavik.Screens.Support

// The support section: its title, then a loading state until the service's configuration is known, the chat, or
// a notice with the support bot's link while the chat is switched off.
FocusScope {
    id: tab

    required property SupportTabModel model
    required property SupportChatModel chat

    Component.onCompleted: tab.model.appeared()
    Component.onDestruction: tab.model.disappeared()

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Text {
            Layout.fillWidth: true
            Layout.topMargin: Theme.space16
            Layout.bottomMargin: Theme.space12
            text: qsTrId("support.title")
            textFormat: Text.PlainText
            font: Theme.headline
            color: Theme.textPrimary
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        // The chat exists only while it is the screen shown: its start and end begin and stop the polling.
        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: active
            active: tab.model.screen === SupportTabModel.Chat
            focus: active
            Component.onCompleted: setSource("qrc:/qt/qml/Tavik/Screens/Support/SupportChatView.qml", {
                                                 model: tab.chat,
                                                 focus: true
                                             })
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: tab.model.screen === SupportTabModel.Loading

            ColumnLayout {
                anchors.centerIn: parent
                spacing: Theme.space8

                SupportSpinner {
                    Layout.alignment: Qt.AlignHCenter
                }
                Text {
                    text: qsTrId("support.loading")
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    font: Theme.subheadline
                    color: Theme.textSecondary
                }
            }
        }
        FocusScope {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: tab.model.screen === SupportTabModel.Unavailable
            focus: visible

            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Theme.space24, 420)
                spacing: Theme.space12

                TavikSymbol {
                    Layout.alignment: Qt.AlignHCenter
                    name: "message"
                    size: 40
                    color: Theme.textTertiary
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTrId("support.unavailable.title")
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    font: Theme.headline
                    color: Theme.textPrimary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTrId("support.unavailable.subtitle")
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    font: Theme.subheadline
                    color: Theme.textSecondary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                TavikSecondaryButton {
                    id: botLink

                    Layout.alignment: Qt.AlignHCenter
                    focus: true
                    text: qsTrId("support.telegram")
                    onClicked: tab.model.openSupportBot()

                    // The messenger's paper plane before the words.
                    contentItem: Item {
                        implicitWidth: children[0].implicitWidth
                        implicitHeight: children[0].implicitHeight

                        Row {
                            anchors.centerIn: parent
                            spacing: Theme.space8

                            TavikSymbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "paperplane.fill"
                                size: 16
                                color: Theme.tones[botLink.tone].secondaryLabel
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: botLink.text
                                textFormat: Text.PlainText
                                font.family: Theme.button.family
                                font.pixelSize: Theme.button.pixelSize
                                font.weight: Font.Medium
                                color: Theme.tones[botLink.tone].secondaryLabel
                            }
                        }
                    }
                }
            }
        }
    }
}
