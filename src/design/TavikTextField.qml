import QtQuick
import Tavik.Design

// The one text input: an optional caption above a rounded field with an optional leading symbol, the input, and for
// passwords a button that shows or hides them. The border turns to the accent while the field has focus.
FocusScope {
    id: field

    property string label
    property bool hasLabel: label !== ""
    property string placeholder
    property alias text: input.text
    property string icon
    property bool isSecure: false
    // "default", "email", "number" or "url": what the input expects, which also decides autocorrection.
    property string keyboard: "default"
    // The return key's label for an on-screen keyboard, as an EnterKey type.
    property int submitLabel: Qt.EnterKeyDefault
    property bool isRevealed: false
    readonly property bool isFocused: input.activeFocus

    signal submitted

    implicitWidth: 280
    implicitHeight: column.implicitHeight

    Column {
        id: column

        width: parent.width
        spacing: Theme.space6

        Text {
            visible: field.hasLabel
            width: parent.width
            leftPadding: Theme.space4
            rightPadding: Theme.space4
            text: field.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.captionSemibold
            color: Theme.textSecondary
        }

        Rectangle {
            id: box

            width: parent.width
            height: Math.max(Theme.controlHeight, input.implicitHeight)
            radius: Theme.radiusField
            color: Theme.fieldBackground
            border.color: field.isFocused ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.7)
                                          : Theme.hairline
            border.width: field.isFocused ? 1.2 : Theme.hairlineWidth

            Behavior on border.width {
                NumberAnimation {
                    duration: 150
                    easing: Theme.easeOut
                }
            }
            Behavior on border.color {
                ColorAnimation {
                    duration: 150
                    easing: Theme.easeOut
                }
            }

            FocusRing {
                visible: field.isFocused
                shapeRadius: box.radius
            }

            Row {
                anchors.fill: parent
                anchors.leftMargin: Theme.space16
                anchors.rightMargin: field.isSecure ? Theme.space4 : Theme.space16
                spacing: Theme.space12

                Item {
                    visible: field.icon !== ""
                    width: 20
                    height: parent.height

                    TavikSymbol {
                        anchors.centerIn: parent
                        name: field.icon
                        size: 16
                        color: Theme.textTertiary
                    }
                }

                TextInput {
                    id: input

                    width: parent.width - x - (reveal.visible ? reveal.width + parent.spacing : 0)
                    height: parent.height
                    verticalAlignment: TextInput.AlignVCenter
                    focus: true
                    // Every field is a stop of Tab, wherever it stands.
                    activeFocusOnTab: true
                    clip: true
                    font: Theme.body
                    color: Theme.textPrimary
                    selectionColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.25)
                    selectedTextColor: Theme.textPrimary
                    echoMode: field.isSecure && !field.isRevealed ? TextInput.Password : TextInput.Normal
                    inputMethodHints: {
                        let hints = Qt.ImhNoAutoUppercase;
                        if (field.keyboard === "email")
                            hints |= Qt.ImhEmailCharactersOnly;
                        else if (field.keyboard === "number")
                            hints |= Qt.ImhDigitsOnly;
                        else if (field.keyboard === "url")
                            hints |= Qt.ImhUrlCharactersOnly;
                        if (field.keyboard === "email" || field.isSecure)
                            hints |= Qt.ImhNoPredictiveText | Qt.ImhSensitiveData;
                        return hints;
                    }
                    EnterKey.type: field.submitLabel
                    Accessible.role: Accessible.EditableText
                    Accessible.name: field.hasLabel ? field.label : field.placeholder
                    // A placeholder under a caption is a hint of what to type; dots alone say nothing.
                    Accessible.description: field.hasLabel && field.placeholder.replace(/[•\s]/g, "") !== ""
                                            ? field.placeholder : ""
                    // The field tells that it hides a password itself (ControlAccessible): Qt Quick's own flag would also
                    // hide the field's name.
                    onAccepted: field.submitted()
                    // Shift+Tab leaves the field for the control before it, not for the scope that holds the input.
                    Keys.onBacktabPressed: event => {
                        event.accepted = true;
                        const before = field.nextItemInFocusChain(false);
                        if (before)
                            before.forceActiveFocus(Qt.BacktabFocusReason);
                    }

                    Text {
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        visible: input.text === "" && input.preeditText === ""
                        text: field.placeholder
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.body
                        color: Theme.textTertiary
                    }
                }

                Item {
                    id: reveal

                    visible: field.isSecure
                    width: 44
                    height: 44
                    anchors.verticalCenter: parent.verticalCenter
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: field.isRevealed ? qsTrId("design.password.hide") : qsTrId("design.password.show")
                    Accessible.onPressAction: field.isRevealed = !field.isRevealed
                    Keys.onSpacePressed: field.isRevealed = !field.isRevealed
                    Keys.onReturnPressed: field.isRevealed = !field.isRevealed
                    Keys.onEnterPressed: field.isRevealed = !field.isRevealed
                    Keys.onBacktabPressed: input.forceActiveFocus(Qt.BacktabFocusReason)
                    // The field stays what the scope gives the keyboard to: whoever moves the focus into the field
                    // (Tab, Shift+Tab, the form's Return) reaches the input, not the button last visited.
                    onActiveFocusChanged: {
                        if (!activeFocus)
                            input.focus = true;
                    }

                    TavikSymbol {
                        anchors.centerIn: parent
                        name: field.isRevealed ? "eye.slash" : "eye"
                        size: 18
                        color: Theme.textTertiary
                    }

                    TapHandler {
                        onTapped: field.isRevealed = !field.isRevealed
                    }

                    FocusRing {
                        visible: reveal.activeFocus
                        outset: -4
                        shapeRadius: 18
                    }
                }
            }
        }
    }
}
