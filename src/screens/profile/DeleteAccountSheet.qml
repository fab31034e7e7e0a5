import QtQuick
import QtQuick.Layouts
import Tavik.Design
import Tavik.Screens.Profile

// The sheet that deletes the account: what goes with it, the address typed as confirmation, and a last question.
ProfileSheet {
    id: sheet

    required property DeleteAccountModel model

    shown: model.shown
    title: qsTrId("profile.delete_account")
    closeText: qsTrId("common.close")
    onCloseRequested: model.close()

    ColumnLayout {
        width: parent.width
        spacing: Theme.space8

        TavikIconTile {
            systemName: "exclamationmark.triangle.fill"
            tone: "critical"
            size: 44
        }
        Text {
            Layout.fillWidth: true
            text: qsTrId("profile.delete_headline")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.title3
            color: Theme.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            Layout.fillWidth: true
            text: qsTrId("profile.delete_subtitle")
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.subheadline
            color: Theme.textSecondary
        }
    }

    TavikCard {
        width: parent.width
        cornerRadius: 22

        ColumnLayout {
            width: parent.width
            spacing: Theme.space12

            Repeater {
                model: [
                    { symbol: "clock.badge.xmark", text: sheet.model.subscriptionLossText },
                    { symbol: "iphone.slash", text: qsTrId("profile.delete_devices") },
                    { symbol: "envelope.badge.shield.half.filled", text: qsTrId("profile.delete_history") }
                ]

                delegate: RowLayout {
                    id: loss

                    required property var modelData

                    Layout.fillWidth: true
                    spacing: Theme.space12

                    TavikSymbol {
                        Layout.preferredWidth: 22
                        Layout.alignment: Qt.AlignTop
                        name: loss.modelData.symbol
                        size: Theme.subheadline.pixelSize
                        color: Theme.critical
                        Accessible.ignored: true
                    }
                    Text {
                        Layout.fillWidth: true
                        text: loss.modelData.text
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.subheadline
                        color: Theme.textPrimary
                    }
                }
            }
        }
    }

    Text {
        width: parent.width
        leftPadding: Theme.space4
        rightPadding: Theme.space4
        text: sheet.model.confirmationPrompt
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.caption
        color: Theme.textSecondary
    }

    TavikTextField {
        width: parent.width
        placeholder: sheet.model.email
        icon: "envelope"
        keyboard: "email"
        text: sheet.model.typed
        onTextChanged: sheet.model.typed = text
    }

    SheetError {
        width: parent.width
        text: sheet.model.errorText
    }

    TavikSecondaryButton {
        width: parent.width
        tone: "critical"
        enabled: sheet.model.canDelete && !sheet.model.isDeleting
        text: sheet.model.isDeleting ? "" : qsTrId("profile.delete_account")
        Accessible.name: qsTrId("profile.delete_account")
        onClicked: sheet.model.requestDelete()

        ProfileBusyMark {
            anchors.centerIn: parent
            visible: sheet.model.isDeleting
            color: Theme.critical
        }
    }

    TavikAlert {
        parent: sheet
        anchors.fill: parent
        shown: sheet.model.showFinalAlert
        title: qsTrId("profile.delete_account")
        message: qsTrId("profile.delete_final_confirm")
        answers: [
            { text: qsTrId("common.cancel"), cancel: true },
            { text: qsTrId("common.delete"), tone: "critical" }
        ]
        onAnswered: index => index === 0 ? sheet.model.cancelFinalAlert() : sheet.model.confirmDelete()
    }
}
