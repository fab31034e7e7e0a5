pragma ComponentBehavior: Bound
import QtQuick
import Tavik.Design
import Tavik.Screens.Profile

// The ways into the account: the password, Google and Apple, Telegram and the passkeys, with the confirmations and
// the status alert of their changes, and the password sheet over it all.
ProfileSheet {
    id: sheet

    required property SignInMethodsModel model

    shown: model.shown
    title: qsTrId("profile.signin_methods")
    closeText: qsTrId("common.close")
    panelWidth: 520
    onCloseRequested: model.close()

    TavikSection {
        width: parent.width
        header: qsTrId("profile.security")

        ProfileRowButton {
            symbol: "lock"
            title: sheet.model.passwordTitle
            subtitle: sheet.model.passwordSubtitle
            onClicked: sheet.model.openPasswordSheet()
        }
    }

    TavikSection {
        width: parent.width
        visible: sheet.model.googleAvailable || sheet.model.appleAvailable || sheet.model.googleLinked
                 || sheet.model.appleLinked
        header: qsTrId("profile.social_title")

        ProfileRowButton {
            visible: sheet.model.googleAvailable || sheet.model.googleLinked
            enabled: sheet.model.methodsKnown && sheet.model.busyProvider === ""
            symbol: "g.circle.fill"
            title: "Google"
            subtitle: sheet.model.googleLinked ? qsTrId("profile.linked_tap_unlink") : qsTrId("profile.not_linked_tap_link")
            chevron: false
            onClicked: sheet.model.googleLinked ? sheet.model.unlinkGoogle() : sheet.model.linkGoogle()

            ProfileBusyMark {
                anchors.right: parent.right
                anchors.rightMargin: Theme.space16
                anchors.verticalCenter: parent.verticalCenter
                visible: sheet.model.busyProvider === "google"
                color: Theme.textSecondary
            }
        }
        ProfileRowButton {
            visible: sheet.model.appleAvailable || sheet.model.appleLinked
            enabled: sheet.model.methodsKnown && sheet.model.busyProvider === ""
            symbol: "apple.logo"
            title: "Apple"
            subtitle: sheet.model.appleLinked ? qsTrId("profile.linked_tap_unlink") : qsTrId("profile.not_linked_tap_link")
            chevron: false
            onClicked: sheet.model.appleLinked ? sheet.model.unlinkApple() : sheet.model.linkApple()

            ProfileBusyMark {
                anchors.right: parent.right
                anchors.rightMargin: Theme.space16
                anchors.verticalCenter: parent.verticalCenter
                visible: sheet.model.busyProvider === "apple"
                color: Theme.textSecondary
            }
        }
    }

    TavikSection {
        width: parent.width
        header: "Telegram"

        ProfileRowButton {
            visible: sheet.model.isTelegramLinked
            symbol: "paperplane.circle.fill"
            iconTone: "accent"
            title: "@" + sheet.model.telegramUsername
            subtitle: qsTrId("profile.unlink")
            chevron: false
            onClicked: sheet.model.askUnlinkTelegram()

            TavikSymbol {
                anchors.right: parent.right
                anchors.rightMargin: Theme.space16
                anchors.verticalCenter: parent.verticalCenter
                name: "xmark.circle"
                size: 18
                color: Theme.textSecondary
            }
        }
        ProfileRowButton {
            visible: !sheet.model.isTelegramLinked
            enabled: !sheet.model.isTelegramLinking
            symbol: "paperplane.circle.fill"
            title: qsTrId("profile.link_telegram")
            subtitle: qsTrId("profile.link_telegram_hint")
            onClicked: sheet.model.linkTelegram()
        }
    }

    TavikSection {
        width: parent.width
        header: "Passkeys"

        Repeater {
            model: sheet.model.passkeys

            delegate: ProfileRowButton {
                id: passkey

                required property var modelData
                required property int index

                symbol: "key"
                title: passkey.modelData.name
                subtitle: passkey.modelData.detail
                chevron: false
                Accessible.description: qsTrId("profile.delete_passkey")
                onClicked: sheet.model.askDeletePasskey(passkey.index)

                TavikSymbol {
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.space16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "trash"
                    size: 16
                    color: Theme.critical
                }
            }
        }
        TavikRow {
            visible: sheet.model.passkeys.length === 0
            title: qsTrId("profile.no_passkeys")
            titleColor: Theme.textSecondary
        }
        ProfileRowButton {
            visible: sheet.model.passkeysAvailable
            enabled: !sheet.model.isPasskeyLoading
            symbol: "plus.circle.fill"
            iconTone: "accent"
            title: qsTrId("profile.add_passkey")
            chevron: false
            onClicked: sheet.model.addPasskey()

            ProfileBusyMark {
                anchors.right: parent.right
                anchors.rightMargin: Theme.space16
                anchors.verticalCenter: parent.verticalCenter
                visible: sheet.model.isPasskeyLoading
                color: Theme.textSecondary
            }
        }
    }

    TavikAlert {
        parent: sheet
        anchors.fill: parent
        shown: sheet.model.showingUnlinkAlert
        title: qsTrId("profile.unlink_tg")
        message: qsTrId("profile.unlink_confirm")
        answers: [
            { text: qsTrId("common.cancel"), cancel: true },
            { text: qsTrId("profile.unlink"), tone: "critical" }
        ]
        onAnswered: index => index === 0 ? sheet.model.cancelUnlinkTelegram() : sheet.model.confirmUnlinkTelegram()
    }
    TavikAlert {
        parent: sheet
        anchors.fill: parent
        shown: sheet.model.showingDeletePasskeyAlert
        title: qsTrId("profile.delete_passkey")
        message: sheet.model.deletePasskeyMessage
        answers: [
            { text: qsTrId("common.cancel"), cancel: true },
            { text: qsTrId("common.delete"), tone: "critical" }
        ]
        onAnswered: index => index === 0 ? sheet.model.cancelDeletePasskey() : sheet.model.confirmDeletePasskey()
    }
    TavikAlert {
        parent: sheet
        anchors.fill: parent
        shown: sheet.model.showingStatusAlert
        title: qsTrId("common.status")
        message: sheet.model.statusMessage
        answers: [
            { text: qsTrId("OK"), cancel: true, primary: true }
        ]
        onAnswered: sheet.model.dismissStatusAlert()
    }
    PasswordSheet {
        parent: sheet
        anchors.fill: parent
        model: sheet.model.passwordSheet
    }
}
