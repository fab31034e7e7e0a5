import QtQuick
import Tavik.Design
import Tavik.Screens.Connection

// The connection screen's alert: its title, its message, the action it offers (when it offers one) and the button
// that closes it, which Escape takes too.
TavikAlert {
    id: alert

    required property ConnectionModel model

    shown: model.alert !== ""
    title: model.alertTitle
    message: model.alertMessage
    answers: model.alertActionText !== ""
             ? [{ text: model.alertCloseText, cancel: true }, { text: model.alertActionText, primary: true }]
             : [{ text: model.alertCloseText, cancel: true, primary: true }]
    onAnswered: index => index === 1 ? model.acceptAlert() : model.dismissAlert()
}
