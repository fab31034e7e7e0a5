import QtQuick
import QtQuick.Layouts
import Tavik.Design
import Tavik.Screens.SignIn

// The e-mail verification step: where the code went, the code, confirm, a new code with its outcome, and back to the
// card.
ColumnLayout {
    id: step

    required property LoginModel model

    function focusCode() {
        codeField.forceActiveFocus();
    }

    spacing: 0

    Item {
        Layout.fillHeight: true
        Layout.minimumHeight: 24
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: column.implicitHeight + 2 * Theme.space24
        radius: 28
        color: Theme.surface
        border.color: Theme.hairline
        border.width: Theme.hairlineWidth

        ColumnLayout {
            id: column

            x: Theme.space24
            y: Theme.space24
            width: parent.width - 2 * Theme.space24
            spacing: 20

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 72
                implicitHeight: 72
                radius: 36
                color: Theme.fill
                Accessible.ignored: true

                TavikSymbol {
                    anchors.centerIn: parent
                    name: "envelope.badge"
                    size: 30
                    color: Theme.textPrimary
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.space8

                Text {
                    Layout.fillWidth: true
                    text: qsTrId("verify.title")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.title3.family
                    font.pixelSize: Theme.title3.pixelSize
                    font.weight: Font.Bold
                    color: Theme.textPrimary
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                Text {
                    Layout.fillWidth: true
                    text: qsTrId("verify.code_sent")
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font: Theme.subheadline
                    color: Theme.textSecondary
                }

                Text {
                    Layout.fillWidth: true
                    text: step.model.verificationEmail
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    horizontalAlignment: Text.AlignHCenter
                    font: Theme.subheadlineSemibold
                    color: Theme.textPrimary
                }
            }

            TavikTextField {
                id: codeField

                Layout.fillWidth: true
                activeFocusOnTab: true
                label: qsTrId("verify.code_placeholder")
                placeholder: "000000"
                icon: "number"
                keyboard: "number"
                submitLabel: Qt.EnterKeyDone
                text: step.model.verificationCode
                onTextChanged: step.model.verificationCode = text
                onSubmitted: step.model.confirmVerificationCode()
            }

            LoginNotice {
                Layout.fillWidth: true
                visible: step.model.showError
                text: step.model.errorMessage
                icon: "exclamationmark.triangle.fill"
                tone: "critical"
            }

            LoginNotice {
                Layout.fillWidth: true
                visible: step.model.verificationNotice !== ""
                text: step.model.verificationNotice
                icon: step.model.verificationNoticeIsSuccess ? "checkmark.circle.fill"
                                                                                : "info.circle.fill"
                tone: step.model.verificationNoticeIsSuccess ? "neutral" : "pending"
            }

            TavikPrimaryButton {
                Layout.fillWidth: true
                enabled: !step.model.isVerifying
                text: step.model.isVerifying ? "" : qsTrId("verify.confirm")
                Accessible.name: qsTrId("verify.confirm")
                onClicked: step.model.confirmVerificationCode()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()

                LoginBusyMark {
                    anchors.centerIn: parent
                    visible: step.model.isVerifying
                    color: Theme.onAccent
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: Theme.space24

                Row {
                    spacing: Theme.space6

                    LoginBusyMark {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: step.model.isResendingVerificationCode
                        size: 14
                        color: Theme.textSecondary
                    }

                    LoginTextButton {
                        enabled: !step.model.isResendingVerificationCode
                        textFont: Theme.subheadline
                        text: qsTrId("verify.resend")
                        onClicked: step.model.resendVerificationCode()
                    }
                }

                LoginTextButton {
                    textFont: Theme.subheadline
                    text: qsTrId("common.back")
                    onClicked: step.model.leaveVerification()
                }
            }
        }
    }

    Item {
        Layout.fillHeight: true
        Layout.minimumHeight: 32
    }
}
