import QtQuick
import Tavik.Screens.SignIn

// Asks before a passkey is made or used: the relying party and the account, and the two answers. Escape declines.
LoginAlert {
    id: sheet

    required property PasskeyConsentModel model

    shown: model.isAsking
    symbol: "person.badge.key.fill"
    title: model.isCreating ? qsTrId("passkey.consent.create_title") : qsTrId("passkey.consent.sign_in_title")
    message: (model.isCreating ? qsTrId("passkey.consent.create_message")
                               : qsTrId("passkey.consent.sign_in_message")).arg(model.relyingParty).arg(model.userName)
    cancelText: qsTrId("common.cancel")
    acceptText: qsTrId("passkey.consent.continue")
    onAccepted: model.allow()
    onCancelled: model.decline()
}
