pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tavik.Design
import Tavik.Screens.Profile

// The sheet that sets or changes the password, with the strength of the new one as it is typed.
ProfileSheet {
    id: sheet

    required property PasswordSheetModel model
    readonly property color strengthColor: Theme[model.strengthTone]

    shown: model.shown
    title: model.titleText
    canClose: !model.isLoading
    z: 60
    onCloseRequested: model.close()

    TavikTextField {
        width: parent.width
        visible: sheet.model.hasPassword
        placeholder: qsTrId("profile.current_password")
        icon: "lock"
        isSecure: true
        text: sheet.model.currentPassword
        onTextChanged: sheet.model.currentPassword = text
    }

    ColumnLayout {
        width: parent.width
        spacing: Theme.space8

        TavikTextField {
            Layout.fillWidth: true
            placeholder: qsTrId("profile.new_password")
            icon: "key"
            isSecure: true
            text: sheet.model.newPassword
            onTextChanged: sheet.model.newPassword = text
        }

        // The strength meter.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.space4
            Layout.rightMargin: Theme.space4
            visible: sheet.model.newPassword !== ""
            spacing: Theme.space6

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space4
                Accessible.ignored: true

                Repeater {
                    model: 4

                    delegate: Rectangle {
                        required property int index

                        Layout.fillWidth: true
                        Layout.preferredHeight: 4
                        radius: 2
                        color: index < sheet.model.strengthScore ? sheet.strengthColor : Theme.fill
                    }
                }
            }
            Text {
                text: sheet.model.strengthText
                textFormat: Text.PlainText
                font: Theme.caption
                color: sheet.strengthColor
                Accessible.name: text
            }
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: Theme.space8

        TavikTextField {
            Layout.fillWidth: true
            placeholder: qsTrId("profile.confirm_password")
            icon: "checkmark.shield"
            isSecure: true
            text: sheet.model.confirmPassword
            onTextChanged: sheet.model.confirmPassword = text
            onSubmitted: sheet.model.save()
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.space4
            visible: sheet.model.showsMismatch
            text: qsTrId("profile.passwords_no_match")
            textFormat: Text.PlainText
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            wrapMode: Text.Wrap
            font: Theme.caption
            color: Theme.critical
        }
    }

    SheetError {
        width: parent.width
        text: sheet.model.errorMessage
    }

    TavikPrimaryButton {
        width: parent.width
        enabled: sheet.model.canSave && !sheet.model.isLoading
        text: sheet.model.isLoading ? "" : sheet.model.titleText
        Accessible.name: sheet.model.titleText
        onClicked: sheet.model.save()

        ProfileBusyMark {
            anchors.centerIn: parent
            visible: sheet.model.isLoading
            color: Theme.onAccent
        }
    }
}
