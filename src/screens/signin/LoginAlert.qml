import QtQuick
import QtQuick.Layouts
import Tavik.Design

// The sign-in screen's alert: the window's alert with an optional e-mail field under its message. Escape cancels it
// and Enter takes the main choice.
TavikAlert {
    id: alert

    property bool hasField: false
    property string fieldLabel
    property alias fieldText: field.text
    property string cancelText
    property string acceptText
    // The main choice waits for what it needs, such as an address in the field.
    property bool acceptEnabled: true

    signal accepted
    signal cancelled

    answers: cancelText !== ""
             ? [{ text: cancelText, cancel: true }, { text: acceptText, primary: true, enabled: acceptEnabled }]
             : [{ text: acceptText, primary: true, cancel: true, enabled: acceptEnabled }]
    initialFocus: hasField ? field : defaultButton
    onAnswered: index => index === 0 && cancelText !== "" ? alert.cancelled() : alert.accepted()

    TavikTextField {
        id: field

        Layout.fillWidth: true
        visible: alert.hasField
        activeFocusOnTab: alert.hasField
        label: alert.fieldLabel
        placeholder: "name@example.com"
        icon: "envelope.fill"
        keyboard: "email"
        submitLabel: Qt.EnterKeySend
        onSubmitted: {
            if (alert.acceptEnabled)
                alert.accepted();
        }
    }
}
