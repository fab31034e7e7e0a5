pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Tavik.Design
import Tavik.Screens.Profile

// The profile: the account with its avatar, the subscription and its traffic, the week, the VPN's protocol and
// always-on choice, the account's sheets, the log viewer's entry and the sign-out. F5 reloads. The log viewer is the
// window's to give: a page pushed over the profile, with a way back.
FocusScope {
    id: view

    required property ProfileModel model
    // The log viewer, by its file and the properties it is made with; without one the entry is not offered.
    property string diagnosticsSource
    property var diagnosticsProperties: ({})

    readonly property real columnWidth: Math.min(width - 2 * Theme.space24, 620)

    Component.onCompleted: {
        if (visible)
            model.appeared();
    }
    Component.onDestruction: model.disappeared()
    onVisibleChanged: {
        if (visible)
            model.appeared();
        else
            model.disappeared();
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F5) {
            view.model.reload();
            event.accepted = true;
        } else if (event.key === Qt.Key_Escape && pushed.active) {
            view.leaveDiagnostics();
            event.accepted = true;
        }
    }

    // Back from the log viewer to the profile, with the keyboard on the entry that opened it.
    function leaveDiagnostics() {
        pushed.active = false;
        diagnosticsEntry.forceActiveFocus();
    }

    Connections {
        target: view.model

        function onDiagnosticsRequested() {
            if (view.diagnosticsSource !== "") {
                pushed.setSource(view.diagnosticsSource, view.diagnosticsProperties);
                pushed.active = true;
                pushed.forceActiveFocus();
            }
        }
    }

    TavikBackground {
        anchors.fill: parent
    }

    Flickable {
        id: flick

        T.ScrollBar.vertical: TavikScrollBar {}
        objectName: "profilePage"
        anchors.fill: parent
        visible: !pushed.active
        contentWidth: width
        contentHeight: content.implicitHeight + 2 * Theme.space24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        FocusFollower {
            area: flick
        }

        ColumnLayout {
            id: content

            x: (flick.width - width) / 2
            y: Theme.space24
            width: view.columnWidth
            spacing: Theme.space24

            // The account.
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space16

                Rectangle {
                    Layout.preferredWidth: 64
                    Layout.preferredHeight: 64
                    radius: 32
                    color: Theme.fill
                    border.color: Theme.hairline
                    border.width: Theme.hairlineWidth
                    clip: true
                    Accessible.ignored: true

                    Text {
                        anchors.centerIn: parent
                        visible: avatar.status !== Image.Ready
                        text: view.model.initials
                        textFormat: Text.PlainText
                        // The letter stands for the picture; the name beside it is read.
                        Accessible.ignored: true
                        font: Theme.title3
                        color: Theme.textSecondary
                    }
                    Image {
                        id: avatar

                        anchors.fill: parent
                        source: view.model.avatarSource
                        fillMode: Image.PreserveAspectCrop
                        sourceSize.width: 128
                        sourceSize.height: 128
                        asynchronous: true
                        cache: false
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Theme.space2

                    Text {
                        Layout.fillWidth: true
                        text: view.model.hasUser ? view.model.displayName : qsTrId("tab.profile")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.title3
                        color: Theme.textPrimary
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: text !== "" && text !== view.model.displayName
                        text: view.model.email
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.subheadline
                        color: Theme.textSecondary
                    }
                }
                ProfileBusyMark {
                    visible: view.visible && view.model.isLoading
                    color: Theme.textTertiary
                }
            }

            // Offline: the cache.
            RowLayout {
                Layout.fillWidth: true
                visible: view.model.showsCachedProfile
                spacing: Theme.space6

                TavikSymbol {
                    name: "wifi"
                    size: Theme.footnote.pixelSize
                    color: Theme.textTertiary
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTrId("profile.offline")
                    Accessible.role: Accessible.StaticText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.footnote
                    color: Theme.textTertiary
                    Accessible.name: text
                }
            }

            // The subscription.
            TavikSection {
                Layout.fillWidth: true
                visible: view.model.hasUser
                header: qsTrId("profile.subscription")

                TavikRow {
                    icon: "crown.fill"
                    iconTone: view.model.subscriptionTone
                    title: view.model.subscriptionTitle
                    subtitle: view.model.subscriptionDetail
                }
                TavikDivider {
                    visible: traffic.visible
                    leadingInset: Theme.space16
                }
                Item {
                    id: traffic

                    width: parent.width
                    visible: view.model.trafficText !== ""
                    implicitHeight: trafficColumn.implicitHeight + 2 * Theme.space12

                    ColumnLayout {
                        id: trafficColumn

                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.margins: Theme.space16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Theme.space6

                        RowLayout {
                            Layout.fillWidth: true

                            Text {
                                Layout.fillWidth: true
                                text: qsTrId("profile.traffic")
                                // Read with the traffic beside it.
                                Accessible.ignored: true
                                textFormat: Text.PlainText
                                font: Theme.body
                                color: Theme.textPrimary
                            }
                            Text {
                                text: view.model.trafficText
                                Accessible.role: Accessible.StaticText
                                textFormat: Text.PlainText
                                font: Theme.subheadline
                                color: Theme.textSecondary
                                Accessible.name: qsTrId("profile.traffic") + ", " + text
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 6
                            visible: view.model.trafficFraction >= 0
                            radius: 3
                            color: Theme.fill

                            Rectangle {
                                width: parent.width * Math.max(0, view.model.trafficFraction)
                                height: parent.height
                                radius: 3
                                color: view.model.trafficFraction > 0.9 ? Theme.critical : Theme.accent
                            }
                        }
                    }
                }
            }
            TavikPrimaryButton {
                Layout.fillWidth: true
                visible: view.model.hasUser && view.model.canPurchase
                text: view.model.purchaseTitle
                onClicked: view.model.purchase()
            }

            // The week.
            TavikSection {
                Layout.fillWidth: true
                visible: view.model.hasStats
                header: qsTrId("profile.week")

                Item {
                    width: parent.width
                    implicitHeight: week.implicitHeight + 2 * Theme.space16

                    ColumnLayout {
                        id: week

                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.margins: Theme.space16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Theme.space12

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: Theme.space8

                            TavikIconTile {
                                systemName: "chart.bar.fill"
                                tone: "accent"
                            }
                            Text {
                                Layout.fillWidth: true
                                text: view.model.weekDataText
                                Accessible.role: Accessible.StaticText
                                textFormat: Text.PlainText
                                font: Theme.headline
                                color: Theme.textPrimary
                                Accessible.name: qsTrId("profile.week") + ", " + text + ", " + view.model.weekSessionsText
                            }
                            Text {
                                text: view.model.weekSessionsText
                                // Read with the week's total beside it.
                                Accessible.ignored: true
                                textFormat: Text.PlainText
                                font: Theme.subheadline
                                color: Theme.textSecondary
                            }
                        }
                        // The days stand in columns of one width, whatever their labels' widths.
                        Item {
                            id: chart

                            readonly property int days: view.model.weekDays.length
                            readonly property real gap: Theme.space8
                            readonly property real columnWidth: days > 0 ? (width - gap * (days - 1)) / days : 0

                            Layout.fillWidth: true
                            Layout.preferredHeight: 72
                            visible: days > 0
                            Accessible.ignored: true

                            Repeater {
                                model: view.model.weekDays

                                delegate: ColumnLayout {
                                    id: day

                                    required property var modelData
                                    required property int index

                                    x: day.index * (chart.columnWidth + chart.gap)
                                    width: chart.columnWidth
                                    height: chart.height
                                    spacing: Theme.space4

                                    Item {
                                        Layout.fillWidth: true
                                        Layout.fillHeight: true

                                        Rectangle {
                                            anchors.bottom: parent.bottom
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            width: Math.min(parent.width, 18)
                                            height: Math.max(3, parent.height * day.modelData.fraction)
                                            radius: 3
                                            color: day.modelData.fraction > 0 ? Theme.accent : Theme.fill
                                        }
                                    }
                                    Text {
                                        Layout.alignment: Qt.AlignHCenter
                                        text: day.modelData.label
                                        textFormat: Text.PlainText
                                        // The week is read as its totals above; a day's letter alone says nothing.
                                        Accessible.ignored: true
                                        font: Theme.caption
                                        color: Theme.textTertiary
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // The connection.
            TavikSection {
                Layout.fillWidth: true
                header: qsTrId("profile.protocol")
                footer: qsTrId("profile.protocol_footer")
                // One choice among the protocols: a group of radio buttons.
                Accessible.role: Accessible.Grouping
                Accessible.name: header

                Repeater {
                    model: view.model.protocolOptions

                    delegate: ProfileRowButton {
                        id: option

                        required property var modelData
                        required property int index

                        symbol: option.index === 0 ? "bolt.fill" : "network"
                        iconTone: option.modelData.selected ? "accent" : "neutral"
                        title: option.modelData.title
                        subtitle: option.modelData.detail
                        chevron: false
                        Accessible.role: Accessible.RadioButton
                        Accessible.checkable: true
                        Accessible.checked: option.modelData.selected
                        onClicked: view.model.selectProtocol(option.index)

                        TavikSymbol {
                            anchors.right: parent.right
                            anchors.rightMargin: Theme.space16
                            anchors.verticalCenter: parent.verticalCenter
                            visible: option.modelData.selected
                            name: "checkmark"
                            size: Theme.body.pixelSize
                            color: Theme.accent
                        }
                    }
                }
            }
            TavikSection {
                Layout.fillWidth: true
                footer: qsTrId("profile.always_on_footer")

                Item {
                    width: parent.width
                    implicitHeight: alwaysOnRow.implicitHeight

                    TavikRow {
                        id: alwaysOnRow

                        icon: "power"
                        title: qsTrId("profile.always_on")

                        ProfileSwitch {
                            text: qsTrId("profile.always_on")
                            checked: view.model.alwaysOn
                            onToggled: view.model.alwaysOn = checked
                        }
                    }
                }
            }

            // The account's sheets and entries.
            TavikSection {
                Layout.fillWidth: true
                visible: view.model.hasUser
                header: qsTrId("profile.account")

                ProfileRowButton {
                    symbol: "envelope"
                    title: qsTrId("profile.email")
                    subtitle: view.model.email
                    onClicked: view.model.openEmailSheet()
                }
                ProfileRowButton {
                    symbol: "person.badge.key.fill"
                    title: qsTrId("profile.signin_methods")
                    onClicked: view.model.openSignInMethods()
                }
                ProfileRowButton {
                    id: diagnosticsEntry

                    visible: view.diagnosticsSource !== ""
                    symbol: "doc.text.magnifyingglass"
                    title: qsTrId("profile.diagnostics")
                    onClicked: view.model.openDiagnostics()
                }
                ProfileRowButton {
                    symbol: "trash"
                    iconTone: "critical"
                    title: qsTrId("profile.delete_account")
                    titleColor: Theme.critical
                    onClicked: view.model.openDeleteAccount()
                }
            }

            TavikSecondaryButton {
                Layout.fillWidth: true
                tone: "critical"
                enabled: !view.model.isSigningOut
                text: view.model.isSigningOut ? "" : qsTrId("profile.sign_out")
                Accessible.name: qsTrId("profile.sign_out")
                onClicked: view.model.askSignOut()

                ProfileBusyMark {
                    anchors.centerIn: parent
                    visible: view.model.isSigningOut
                    color: Theme.critical
                }
            }
        }
    }

    // A page pushed over the profile, with the way back above it.
    Item {
        anchors.fill: parent
        visible: pushed.active

        Item {
            id: backBar

            width: parent.width
            height: 48

            TavikRowButton {
                id: back

                x: Theme.space12
                width: backLabel.implicitWidth + 2 * Theme.space12
                anchors.verticalCenter: parent.verticalCenter
                text: qsTrId("common.back")
                roundTop: true
                roundBottom: true
                onClicked: view.leaveDiagnostics()

                Row {
                    id: backLabel

                    x: Theme.space8
                    height: 36
                    spacing: Theme.space4

                    TavikSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.left"
                        size: Theme.body.pixelSize
                        color: Theme.accent
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTrId("common.back")
                        textFormat: Text.PlainText
                        font: Theme.body
                        color: Theme.accent
                    }
                }
            }
        }
        Loader {
            id: pushed

            anchors.top: backBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            active: false
            focus: active
        }
    }

    EmailManagementSheet {
        anchors.fill: parent
        model: view.model.emailSheet
    }
    SignInMethodsSheet {
        anchors.fill: parent
        model: view.model.signInMethods
    }
    DeleteAccountSheet {
        anchors.fill: parent
        model: view.model.deleteAccount
    }
    TavikAlert {
        anchors.fill: parent
        shown: view.model.showingSignOutAlert
        title: qsTrId("profile.sign_out")
        message: qsTrId("profile.sign_out_confirm")
        answers: [
            { text: qsTrId("common.cancel"), cancel: true },
            { text: qsTrId("profile.sign_out"), tone: "critical" }
        ]
        onAnswered: index => index === 0 ? view.model.cancelSignOut() : view.model.confirmSignOut()
    }
}
