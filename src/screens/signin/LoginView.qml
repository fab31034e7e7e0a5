import QtQuick
import QtQuick.Layouts
import Tavik.Design
import Tavik.Screens.SignIn

// The sign-in screen: the mark and the product's name above one card, which signs in or creates an account by e-mail,
// or, while an address waits for its code, the verification step in its place. The window draws it dark. Every decision is the
// model's; this only lays it out.
FocusScope {
    id: view

    required property LoginModel model

    component StrengthBar: Rectangle {
        property bool lit
        property color litColor

        Layout.fillWidth: true
        implicitHeight: 3
        radius: 1.5
        color: lit ? litColor : Theme.hairline

        Behavior on color {
            enabled: !Theme.reduceMotion
            ColorAnimation {
                duration: Theme.springDuration
                easing: Theme.spring
            }
        }
    }

    // The swap between the card and the verification step: a scale to 0.97 with a fade on the spring, or only a
    // short fade when motion is reduced. What has faded out takes no input.
    component Swapped: ColumnLayout {
        id: swapped

        property bool shownNow

        opacity: shownNow ? 1 : 0
        scale: shownNow || Theme.reduceMotion ? 1 : 0.97
        visible: opacity > 0
        enabled: shownNow

        Behavior on opacity {
            NumberAnimation {
                duration: Theme.reduceMotion ? 200 : Theme.springDuration
                easing: Theme.reduceMotion ? Theme.easeInOut : Theme.spring
            }
        }
        Behavior on scale {
            NumberAnimation {
                duration: Theme.springDuration
                easing: Theme.spring
            }
        }
    }

    // The line with "or" between the e-mail form and the other ways in.
    component OrDivider: RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 2
        Layout.bottomMargin: 2
        spacing: Theme.space12
        Accessible.ignored: true

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.hairline
        }

        Text {
            text: qsTrId("common.or")
            textFormat: Text.PlainText
            // Only a divider between the ways in, each of which is read on its own.
            Accessible.ignored: true
            font.family: Theme.caption.family
            font.pixelSize: Theme.caption.pixelSize
            font.weight: Font.Medium
            color: Theme.textTertiary
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.hairline
        }
    }

    // The passkey, the browser, Telegram and Google. In registration the passkey leads, on the accent.
    component Methods: ColumnLayout {
        id: methods

        required property LoginModel model
        property bool registering

        Layout.fillWidth: true
        spacing: Theme.space16

        LoginMethodButton {
            visible: !methods.registering
            enabled: !methods.model.isPasskeyLoading
            busy: methods.model.isPasskeyLoading
            symbol: "person.badge.key.fill"
            text: qsTrId("login.signin_passkey")
            onClicked: methods.model.startPasskeyFlow()
        }

        TavikPrimaryButton {
            id: passkeySignup

            visible: methods.registering
            Layout.fillWidth: true
            implicitWidth: 240
            enabled: !methods.model.isPasskeyLoading && !methods.model.isTelegramLoading
            text: qsTrId("login.signup_passkey")
            Accessible.description: qsTrId("login.passkey_devices")
            onClicked: methods.model.startPasskeyFlow()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()

            contentItem: ColumnLayout {
                spacing: 2

                LoginBusyMark {
                    Layout.alignment: Qt.AlignHCenter
                    visible: methods.model.isPasskeyLoading
                    color: Theme.onAccent
                }

                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: Theme.space8
                    visible: !methods.model.isPasskeyLoading
                    spacing: Theme.space8

                    TavikSymbol {
                        name: "person.badge.key.fill"
                        size: 18
                        color: Theme.onAccent
                    }

                    Text {
                        text: passkeySignup.text
                        textFormat: Text.PlainText
                        font: Theme.button
                        color: Theme.onAccent
                    }
                }

                Text {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: passkeySignup.availableWidth
                    Layout.bottomMargin: Theme.space8
                    visible: !methods.model.isPasskeyLoading
                    text: qsTrId("login.passkey_devices")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.caption2Bold
                    color: Theme.onAccent
                    opacity: 0.6
                }
            }
        }

        LoginMethodButton {
            enabled: !methods.model.isBrowserLoading
            busy: methods.model.isBrowserLoading
            symbol: "safari"
            text: methods.model.isBrowserLoading ? qsTrId("login.browser.waiting") : qsTrId("login.browser")
            Accessible.description: qsTrId("login.browser.hint")
            onClicked: methods.model.startBrowserLogin()
        }

        LoginMethodButton {
            enabled: !methods.model.isTelegramLoading
            busy: methods.model.isTelegramLoading
            logo: "TelegramLogo"
            logoSize: 19
            text: methods.model.isTelegramLoading ? qsTrId("login.authorizing")
                                               : methods.registering ? qsTrId("login.signup_telegram")
                                                                     : qsTrId("login.signin_telegram")
            onClicked: methods.model.startTelegramLogin()
        }

        LoginMethodButton {
            enabled: !methods.model.isGoogleLoading
            busy: methods.model.isGoogleLoading
            logo: "GoogleLogo"
            text: methods.model.isGoogleLoading ? qsTrId("login.authorizing")
                                             : methods.registering ? qsTrId("login.signup_google")
                                                                   : qsTrId("login.signin_google")
            onClicked: methods.model.startGoogleLogin()
        }
    }

    // The address is where typing starts. Each time the screen is shown it resumes a Telegram sign-in the profile
    // started, or tries a passkey at hand without a word.
    Component.onCompleted: {
        emailField.forceActiveFocus();
        if (visible)
            model.shown();
    }
    Component.onDestruction: model.hidden()
    onVisibleChanged: {
        if (visible)
            model.shown();
        else
            model.hidden();
    }

    TavikBackground {
        anchors.fill: parent
    }

    // The turning globe, as wide as the window and a little below its middle; still when motion is reduced.
    GlobeView {
        x: 0
        y: (view.height - width) / 2 + 0.12 * width
        width: view.width
        height: width
        opacity: 0.5
        paused: Theme.reduceMotion
        Accessible.ignored: true
    }

    // The fade at the bottom.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 240
        Accessible.ignored: true
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0)
            }
            GradientStop {
                position: 1
                color: Theme.background
            }
        }
    }

    // Fits the window, and scrolls only when the content is taller.
    FitOrScroll {
        id: scroller

        anchors.fill: parent
        wantedHeight: content.implicitHeight

        FocusFollower {
            area: scroller
        }

        Item {
            id: content

            width: scroller.width
            height: scroller.contentHeight
            implicitHeight: view.model.showVerification ? verification.implicitHeight : signIn.implicitHeight

            Swapped {
                id: signIn

                shownNow: !view.model.showVerification
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(520, parent.width - 40)
                height: parent.height
                spacing: 0

                Item {
                    Layout.fillHeight: true
                    Layout.minimumHeight: 24
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Theme.space12

                    TavikSymbol {
                        Layout.alignment: Qt.AlignHCenter
                        name: "TavikMark"
                        size: 48
                        color: Theme.textPrimary
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Theme.space4

                        GradientText {
                            Layout.alignment: Qt.AlignHCenter
                            text: qsTrId("login.title")
                            font: Theme.brandDisplay(28 * Theme.textScale, 700)
                            colors: Theme.premiumGradient
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }

                        Text {
                            Layout.fillWidth: true
                            text: view.model.isRegistering ? qsTrId("login.create_account") : qsTrId("login.welcome")
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            font: Theme.subheadline
                            color: Theme.textSecondary
                        }
                    }
                }

                Item {
                    Layout.fillHeight: true
                    Layout.minimumHeight: 24
                }

                Rectangle {
                    id: card

                    Layout.fillWidth: true
                    implicitHeight: form.implicitHeight + 2 * Theme.space24
                    radius: 28
                    color: Theme.surface
                    border.color: Theme.hairline
                    border.width: Theme.hairlineWidth

                    ColumnLayout {
                        id: form

                        // Registration's e-mail form comes in from the top as it unfolds, or only fades in when
                        // motion is reduced.
                        property real unfolded: !view.model.isRegistering || view.model.showEmailPasswordForm ? 1 : 0
                        readonly property real drop: Theme.reduceMotion ? 0 : (unfolded - 1) * 16

                        x: Theme.space24
                        y: Theme.space24
                        width: parent.width - 2 * Theme.space24
                        spacing: Theme.space16

                        Behavior on unfolded {
                            NumberAnimation {
                                duration: Theme.reduceMotion ? 200 : Theme.springDuration
                                easing: Theme.reduceMotion ? Theme.easeInOut : Theme.spring
                            }
                        }

                        Methods {
                            visible: view.model.isRegistering
                            model: view.model
                            registering: true
                        }

                        OrDivider {
                            visible: view.model.isRegistering
                        }

                        // Registration: the e-mail form folds away under the other ways in.
                        LoginTextButton {
                            id: emailToggle

                            readonly property color tint: view.model.showEmailPasswordForm ? Theme.textPrimary
                                                                                           : Theme.textSecondary

                            visible: view.model.isRegistering
                            Layout.fillWidth: true
                            text: qsTrId("login.use_email_password")
                            onClicked: view.model.toggleEmailPasswordForm()

                            contentItem: RowLayout {
                                spacing: Theme.space8

                                TavikSymbol {
                                    name: "at"
                                    size: 16
                                    color: emailToggle.tint
                                }

                                Text {
                                    Layout.fillWidth: true
                                    text: emailToggle.text
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.family: Theme.subheadline.family
                                    font.pixelSize: Theme.subheadline.pixelSize
                                    font.weight: Font.Medium
                                    color: emailToggle.tint
                                }

                                TavikSymbol {
                                    name: view.model.showEmailPasswordForm ? "chevron.up" : "chevron.down"
                                    size: 12
                                    color: emailToggle.tint
                                }
                            }
                        }

                        TavikTextField {
                            id: emailField

                            opacity: form.unfolded
                            transform: Translate {
                                y: form.drop
                            }
                            visible: !view.model.isRegistering || view.model.showEmailPasswordForm
                            Layout.fillWidth: true
                            activeFocusOnTab: true
                            focus: true
                            label: qsTrId("login.email")
                            placeholder: "name@example.com"
                            icon: "envelope.fill"
                            keyboard: "email"
                            submitLabel: Qt.EnterKeyNext
                            text: view.model.email
                            onTextChanged: view.model.email = text
                            onSubmitted: passwordField.forceActiveFocus()
                        }

                        TavikTextField {
                            id: passwordField

                            opacity: form.unfolded
                            transform: Translate {
                                y: form.drop
                            }
                            visible: emailField.visible
                            Layout.fillWidth: true
                            activeFocusOnTab: true
                            label: qsTrId("login.password")
                            placeholder: "••••••••"
                            icon: "lock.fill"
                            isSecure: true
                            submitLabel: Qt.EnterKeyGo
                            text: view.model.password
                            onTextChanged: view.model.password = text
                            onSubmitted: view.model.submitEmailForm()
                        }

                        // The strength of a new password: four bars and a word.
                        ColumnLayout {
                            opacity: form.unfolded
                            Layout.fillWidth: true
                            Layout.topMargin: -4
                            visible: view.model.isRegistering && view.model.showEmailPasswordForm
                                     && view.model.password !== ""
                            spacing: 5

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: Theme.space4
                                Accessible.ignored: true

                                StrengthBar {
                                    lit: view.model.passwordStrengthScore >= 1
                                    litColor: strengthColor.value
                                }
                                StrengthBar {
                                    lit: view.model.passwordStrengthScore >= 2
                                    litColor: strengthColor.value
                                }
                                StrengthBar {
                                    lit: view.model.passwordStrengthScore >= 3
                                    litColor: strengthColor.value
                                }
                                StrengthBar {
                                    lit: view.model.passwordStrengthScore >= 4
                                    litColor: strengthColor.value
                                }
                            }

                            Text {
                                visible: view.model.passwordStrengthLabel !== ""
                                text: view.model.passwordStrengthLabel === "" ? ""
                                                                               : qsTrId(view.model.passwordStrengthLabel)
                                textFormat: Text.PlainText
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                font.family: Theme.caption2Bold.family
                                font.pixelSize: Theme.caption2Bold.pixelSize
                                font.weight: Font.DemiBold
                                color: strengthColor.value
                            }

                            QtObject {
                                id: strengthColor

                                readonly property color value: {
                                    const score = view.model.passwordStrengthScore;
                                    return score >= 4 ? Theme.positive : score >= 2 ? Theme.pending : Theme.critical;
                                }
                            }
                        }

                        LoginTextButton {
                            visible: !view.model.isRegistering
                            Layout.alignment: Qt.AlignRight
                            Layout.topMargin: -8
                            Layout.bottomMargin: -8
                            text: qsTrId("login.forgot_password")
                            onClicked: view.model.openResetPrompt()
                        }

                        LoginNotice {
                            Layout.fillWidth: true
                            visible: view.model.showError && !view.model.isRegistering
                            text: view.model.errorMessage
                            icon: "exclamationmark.triangle.fill"
                            tone: "critical"
                        }

                        TavikPrimaryButton {
                            id: submitButton

                            readonly property string label: view.model.isRegistering ? qsTrId("login.create")
                                                                                     : qsTrId("login.signin")

                            transform: Translate {
                                y: form.drop
                            }

                            visible: emailField.visible
                            Layout.fillWidth: true
                            enabled: !view.model.isLoading
                            text: view.model.isLoading ? "" : label
                            Accessible.name: label
                            onClicked: view.model.submitEmailForm()
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()

                            LoginBusyMark {
                                anchors.centerIn: parent
                                visible: view.model.isLoading
                                color: Theme.onAccent
                            }
                        }

                        LoginNotice {
                            Layout.fillWidth: true
                            visible: view.model.showError && view.model.isRegistering
                            text: view.model.errorMessage
                            icon: "exclamationmark.triangle.fill"
                            tone: "critical"
                        }

                        OrDivider {
                            visible: !view.model.isRegistering
                        }

                        Methods {
                            visible: !view.model.isRegistering
                            model: view.model
                            registering: false
                        }

                        LoginTextButton {
                            Layout.fillWidth: true
                            textFont: Theme.subheadline
                            text: view.model.isRegistering ? qsTrId("login.has_account") : qsTrId("login.no_account")
                            emphasis: view.model.isRegistering ? qsTrId("login.signin") : qsTrId("login.create")
                            onClicked: view.model.toggleRegistrationMode()
                        }

                        RowLayout {
                            Layout.alignment: Qt.AlignHCenter
                            spacing: Theme.space16

                            LoginTextButton {
                                textFont: Theme.captionSemibold
                                text: qsTrId("legal.privacy")
                                onClicked: view.model.openPrivacyPolicy()
                            }

                            LoginTextButton {
                                textFont: Theme.captionSemibold
                                text: qsTrId("legal.terms")
                                onClicked: view.model.openTerms()
                            }
                        }
                    }
                }

                Item {
                    Layout.preferredHeight: 32
                }
            }

            VerificationStep {
                id: verification

                opacity: view.model.showVerification ? 1 : 0
                scale: view.model.showVerification || Theme.reduceMotion ? 1 : 0.97
                visible: opacity > 0
                enabled: view.model.showVerification
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(520, parent.width - 40)
                height: parent.height
                model: view.model
                onEnabledChanged: {
                    if (enabled)
                        verification.focusCode();
                }

                Behavior on opacity {
                    NumberAnimation {
                        duration: Theme.reduceMotion ? 200 : Theme.springDuration
                        easing: Theme.reduceMotion ? Theme.easeInOut : Theme.spring
                    }
                }
                Behavior on scale {
                    NumberAnimation {
                        duration: Theme.springDuration
                        easing: Theme.spring
                    }
                }
            }
        }
    }

    LoginAlert {
        anchors.fill: parent
        shown: view.model.showingResetAlert
        title: qsTrId("login.reset_password")
        message: qsTrId("login.reset_prompt")
        hasField: true
        fieldLabel: qsTrId("login.email")
        fieldText: view.model.resetEmail
        onFieldTextChanged: view.model.resetEmail = fieldText
        cancelText: qsTrId("common.cancel")
        acceptText: qsTrId("common.send")
        onAccepted: view.model.sendResetRequest()
        onCancelled: view.model.cancelResetPrompt()
    }

    LoginAlert {
        anchors.fill: parent
        shown: view.model.showingStatusAlert
        title: qsTrId("common.status")
        message: view.model.statusMessage
        acceptText: qsTrId("OK")
        onAccepted: view.model.dismissStatusAlert()
    }
    // Registration by passkey asks for the address first, when the form has none.
    LoginAlert {
        anchors.fill: parent
        shown: view.model.showPasskeyEmailSheet
        symbol: "person.badge.key.fill"
        title: qsTrId("login.signup_passkey")
        message: qsTrId("login.enter_email")
        hasField: true
        fieldLabel: "Email"
        fieldText: view.model.passkeySheetEmail
        onFieldTextChanged: view.model.passkeySheetEmail = fieldText
        acceptEnabled: view.model.passkeySheetEmail.trim() !== ""
        cancelText: qsTrId("common.cancel")
        acceptText: qsTrId("login.signup_passkey")
        onAccepted: view.model.confirmPasskeySheet()
        onCancelled: view.model.dismissPasskeySheet()
    }
}
