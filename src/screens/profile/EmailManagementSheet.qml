import QtQuick
import QtQuick.Layouts
import Tavik.Design
import Tavik.Screens.Profile

// The sheet that adds or changes the account's address: the new address, then the code sent there.
ProfileSheet {
    id: sheet

    required property EmailManagementModel model

    shown: model.shown
    title: model.titleText
    canClose: !model.isLoading
    onCloseRequested: model.close()

    // The address field goes as the code step comes; the keyboard goes on to the code's field, where typing goes on.
    readonly property bool codeStep: model.showOTPStep
    onCodeStepChanged: {
        if (codeStep && shown)
            codeFocus.restart();
    }

    // Once the code's field shows.
    Timer {
        id: codeFocus

        interval: 0
        onTriggered: {
            if (code.visible)
                code.forceActiveFocus(Qt.TabFocusReason);
        }
    }

    // The address step.
    TavikSection {
        width: parent.width
        visible: !sheet.model.showOTPStep && sheet.model.currentEmail !== ""

        TavikRow {
            icon: "envelope"
            title: sheet.model.currentEmail
            subtitle: qsTrId("profile.used")
        }
    }
    TavikTextField {
        id: address

        width: parent.width
        visible: !sheet.model.showOTPStep
        placeholder: qsTrId("profile.new_email")
        icon: "envelope.badge"
        keyboard: "email"
        text: sheet.model.newEmail
        onTextChanged: sheet.model.newEmail = text
        onSubmitted: sheet.model.sendCode()
    }

    // The code step.
    ColumnLayout {
        width: parent.width
        visible: sheet.model.showOTPStep
        spacing: Theme.space8

        TavikIconTile {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.space12
            systemName: "envelope.badge"
            size: 56
        }
        Text {
            Layout.fillWidth: true
            text: qsTrId("verify.code_sent")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Theme.subheadline
            color: Theme.textSecondary
        }
        Text {
            Layout.fillWidth: true
            text: sheet.model.pendingEmail
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            horizontalAlignment: Text.AlignHCenter
            font: Theme.subheadlineSemibold
            color: Theme.textPrimary
        }
    }
    TavikTextField {
        id: code

        width: parent.width
        visible: sheet.model.showOTPStep
        placeholder: qsTrId("verify.code_placeholder")
        icon: "number"
        keyboard: "number"
        text: sheet.model.otpCode
        onTextChanged: sheet.model.otpCode = text
        onSubmitted: sheet.model.verifyCode()
    }

    SheetError {
        width: parent.width
        text: sheet.model.errorMessage
    }

    TavikPrimaryButton {
        readonly property string label: sheet.model.showOTPStep ? qsTrId("verify.confirm") : qsTrId("common.send")

        width: parent.width
        enabled: !sheet.model.isLoading
                 && (sheet.model.showOTPStep ? sheet.model.otpCode !== "" : sheet.model.isNewEmailValid)
        text: sheet.model.isLoading ? "" : label
        Accessible.name: label
        onClicked: sheet.model.showOTPStep ? sheet.model.verifyCode() : sheet.model.sendCode()

        ProfileBusyMark {
            anchors.centerIn: parent
            visible: sheet.model.isLoading
            color: Theme.onAccent
        }
    }
}
