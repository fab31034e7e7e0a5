import QtQuick
import QtQuick.Layouts
import Tavik.Design
import Tavik.App
import Tavik.Screens.Connection
import Tavik.Screens.Support
import Tavik.Screens.Profile

// The main window of a signed-in user: the sidebar of three sections and the screen of the chosen one.
Item {
    id: shellView

    // The signed-in account's objects; a window is made for one account and goes with it.
    required property AccountScope account
    readonly property ShellModel shell: account.shell
    readonly property ConnectionModel connection: account.connection
    readonly property ServerListModel serverList: account.serverList
    readonly property SupportTabModel supportTab: account.supportTab
    readonly property SupportChatModel supportChat: account.supportChat
    // The diagnostics log, for the profile screen to push.
    readonly property LogViewModel logView: account.logView
    readonly property ProfileModel profile: account.profile
    readonly property PlanPickerModel planPicker: account.planPicker
    readonly property PurchaseFlowStore purchaseFlow: account.purchaseFlow

    Component.onCompleted: shell.appeared()

    // Ctrl with the section's place in the sidebar, whatever its tag.
    Shortcut {
        sequence: "Ctrl+1"
        context: Qt.WindowShortcut
        onActivated: shellView.shell.selectTab(shellView.shell.sections[0].tag)
    }
    Shortcut {
        sequence: "Ctrl+2"
        context: Qt.WindowShortcut
        onActivated: shellView.shell.selectTab(shellView.shell.sections[1].tag)
    }
    Shortcut {
        sequence: "Ctrl+3"
        context: Qt.WindowShortcut
        onActivated: shellView.shell.selectTab(shellView.shell.sections[2].tag)
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: sidebar

            // Its width, which the user drags between the least and the most; dragged well past the least, it
            // folds away, and it comes back dragged out again from the window's edge or from the tab left there.
            property real chosenWidth: 220
            property bool collapsed: false
            readonly property real leastWidth: 190
            readonly property real mostWidth: 280

            Layout.fillHeight: true
            Layout.preferredWidth: collapsed ? 0 : chosenWidth
            Layout.minimumWidth: collapsed ? 0 : leastWidth
            Layout.maximumWidth: collapsed ? 0 : mostWidth
            visible: !collapsed
            color: Theme.surface

            Rectangle {
                anchors.right: parent.right
                width: Theme.hairlineWidth
                height: parent.height
                color: Theme.hairline
            }

            ListView {
                id: sections

                anchors.fill: parent
                anchors.topMargin: Theme.space24
                anchors.leftMargin: Theme.space8
                anchors.rightMargin: Theme.space8
                spacing: Theme.space2
                interactive: false
                activeFocusOnTab: true
                keyNavigationEnabled: true
                currentIndex: {
                    for (let i = 0; i < shellView.shell.sections.length; ++i)
                        if (shellView.shell.sections[i].tag === shellView.shell.selectedTab)
                            return i;
                    return 0;
                }
                model: shellView.shell.sections
                Accessible.role: Accessible.List
                Accessible.name: qsTrId("tab.sidebar")
                // A section picked in the list, by click or by key.
                function pick(tag) {
                    shellView.shell.selectedTab = tag;
                }

                Keys.onUpPressed: shellView.shell.selectedTab = model[Math.max(0, currentIndex - 1)].tag
                Keys.onDownPressed: shellView.shell.selectedTab = model[Math.min(count - 1, currentIndex + 1)].tag

                delegate: Rectangle {
                    id: entry

                    required property var modelData
                    required property int index
                    readonly property bool selected: ListView.isCurrentItem

                    width: ListView.view.width
                    height: 40
                    radius: Theme.radiusTile
                    color: selected ? Qt.rgba(0.3, 0.3, 0.33, Theme.dark ? 0.45 : 0.14)
                                    : hover.hovered ? Theme.fill : "transparent"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: qsTrId(modelData.titleKey)
                    Accessible.selected: selected
                    Accessible.selectable: true
                    Accessible.onPressAction: entry.ListView.view.pick(entry.modelData.tag)

                    HoverHandler {
                        id: hover
                    }
                    FocusRing {
                        visible: entry.selected && entry.ListView.view.activeFocus
                        outset: -1
                        shapeRadius: entry.radius - 1
                    }
                    TapHandler {
                        onTapped: entry.ListView.view.pick(entry.modelData.tag)
                    }

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: Theme.space12
                        anchors.rightMargin: Theme.space12
                        spacing: Theme.space8

                        TavikSymbol {
                            name: entry.modelData.symbol
                            size: 18
                            color: entry.selected ? Theme.accent : Theme.textSecondary
                        }
                        Text {
                            Layout.fillWidth: true
                            text: qsTrId(entry.modelData.titleKey)
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: Theme.body
                            color: Theme.textPrimary
                        }
                        // The support chat's unread replies.
                        Rectangle {
                            readonly property int count: entry.modelData.tag === ShellModel.Support
                                                         ? shellView.shell.supportUnread : 0

                            visible: count > 0
                            Layout.preferredHeight: 20
                            Layout.preferredWidth: Math.max(20, unreadText.implicitWidth + 12)
                            radius: 10
                            color: Theme.accent
                            Accessible.role: Accessible.StaticText
                            Accessible.name: qsTrId("tab.support_unread").arg(unreadText.text)

                            Text {
                                id: unreadText

                                anchors.centerIn: parent
                                text: parent.count > 99 ? "99+" : String(parent.count)
                                textFormat: Text.PlainText
                                font: Theme.caption2Bold
                                color: Theme.onAccent
                            }
                        }
                    }
                }
            }
        }

        FocusScope {
            Layout.fillWidth: true
            Layout.fillHeight: true
            focus: true

            Loader {
                anchors.fill: parent
                active: shellView.shell.selectedTab !== ShellModel.Support
                        && shellView.shell.selectedTab !== ShellModel.Profile
                focus: active
                Component.onCompleted: setSource("qrc:/qt/qml/Tavik/Screens/Connection/ConnectionView.qml", {
                                                     model: shellView.connection,
                                                     serverList: shellView.serverList,
                                                     focus: true
                                                 })
            }
            Loader {
                anchors.fill: parent
                active: shellView.shell.selectedTab === ShellModel.Profile
                focus: active
                Component.onCompleted: setSource("qrc:/qt/qml/Tavik/Screens/Profile/ProfileView.qml", {
                                                     model: shellView.profile,
                                                     diagnosticsSource: "qrc:/qt/qml/Tavik/Screens/Support/LogView.qml",
                                                     diagnosticsProperties: {
                                                         model: shellView.logView
                                                     },
                                                     focus: true
                                                 })
            }
            Loader {
                anchors.fill: parent
                active: shellView.shell.selectedTab === ShellModel.Support
                focus: active
                Component.onCompleted: setSource("qrc:/qt/qml/Tavik/Screens/Support/SupportTabView.qml", {
                                                     model: shellView.supportTab,
                                                     chat: shellView.supportChat,
                                                     focus: true
                                                 })
            }
        }
    }

    // The edge between the sidebar and the screen, where the sidebar is resized.
    Item {
        id: sidebarEdge

        property real startWidth: 0

        x: (sidebar.collapsed ? 0 : sidebar.width) - width / 2
        width: 8
        height: parent.height

        HoverHandler {
            cursorShape: Qt.SplitHCursor
        }
        DragHandler {
            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            cursorShape: Qt.SplitHCursor
            onActiveChanged: {
                if (active)
                    sidebarEdge.startWidth = sidebar.collapsed ? 0 : sidebar.chosenWidth;
            }
            onTranslationChanged: {
                if (!active)
                    return;
                const wanted = sidebarEdge.startWidth + translation.x;
                // Half the least width past it folds the sidebar; as much back brings it out again.
                sidebar.collapsed = wanted < sidebar.leastWidth / 2;
                if (!sidebar.collapsed)
                    sidebar.chosenWidth = Math.max(sidebar.leastWidth, Math.min(sidebar.mostWidth, wanted));
            }
        }
    }

    // Folded away, the sidebar leaves a tab at the window's edge that brings it back.
    TavikGlassButton {
        visible: sidebar.collapsed
        // Its left corners are past the window's edge.
        x: -Theme.radiusTile
        anchors.verticalCenter: parent.verticalCenter
        width: 24 + Theme.radiusTile
        height: 56
        cornerRadius: Theme.radiusTile
        text: qsTrId("tab.show_sidebar")
        onClicked: sidebar.collapsed = false

        TavikSymbol {
            x: Theme.radiusTile / 2
            name: "chevron.right"
            size: 12
            color: Theme.textSecondary
        }
    }

    // The plans sheet, over the whole main window, while the purchase flow asks for it.
    DeferredLoader {
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Tavik/Screens/Profile/PlanPickerView.qml", {
                                             model: shellView.planPicker,
                                             flow: shellView.purchaseFlow
                                         })
    }
}
