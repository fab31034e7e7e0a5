pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavik.Design

// A question over the whole window: a title, a message, what the caller puts below them, and up to three answers,
// laid out as the desktop does: in a row at the right, the main answer last; stacked when they do not fit, the main
// answer still last. Escape gives the cancel answer, Enter the default one: the main answer unless it destroys
// something, the cancel answer then. The default answer has the keyboard when the alert comes up.
TavikModal {
    id: alert

    property string title
    property string message
    // A symbol in a circle above the title, when named.
    property string symbol
    // Each answer: { text, tone ("neutral", "critical"…), primary (drawn on the accent), cancel (Escape's answer),
    // enabled (false while it waits for something) }.
    property var answers: []
    default property alias extra: extras.data

    // The index of the answer taken.
    signal answered(int index)

    readonly property int cancelIndex: {
        for (let i = 0; i < answers.length; ++i)
            if (answers[i].cancel)
                return i;
        return -1;
    }
    // The main answer: the one drawn on the accent, else the one that is not the cancel one.
    readonly property int mainIndex: {
        for (let i = 0; i < answers.length; ++i)
            if (answers[i].primary)
                return i;
        for (let j = answers.length - 1; j >= 0; --j)
            if (!answers[j].cancel)
                return j;
        return answers.length - 1;
    }
    readonly property int defaultIndex: mainIndex >= 0 && answers[mainIndex].tone === "critical" && cancelIndex >= 0
                                        ? cancelIndex : mainIndex
    // The answers from left to right: the cancel one first, the main one last, the others between in their order.
    readonly property var order: {
        const shown = [];
        if (cancelIndex >= 0 && cancelIndex !== mainIndex)
            shown.push(cancelIndex);
        for (let i = 0; i < answers.length; ++i)
            if (i !== cancelIndex && i !== mainIndex)
                shown.push(i);
        if (mainIndex >= 0)
            shown.push(mainIndex);
        return shown;
    }

    // The button of the default answer, found again each time the buttons are made.
    readonly property Item defaultButton: madeButtons > 0 && answerButtons.count > 0
                                          ? buttons.buttonFor(alert.defaultIndex) : null
    // Counts each button made or gone, so that the default button is looked for again.
    property int madeButtons: 0

    function answer(index) {
        if (index >= 0 && index < answers.length && answers[index].enabled !== false)
            alert.answered(index);
    }

    panelWidth: 420
    panelHeight: column.implicitHeight + 2 * Theme.space24
    panelRadius: Theme.radiusSection
    accessibleName: title
    accessibleDescription: message
    accessibleRole: Accessible.AlertMessage
    canClose: cancelIndex >= 0 || answers.length === 1
    initialFocus: defaultButton
    onCloseRequested: alert.answer(cancelIndex >= 0 ? cancelIndex : 0)
    // New answers make new buttons: the keyboard, which was on one of the old ones, goes to the default one.
    onAnswersChanged: {
        if (shown)
            refocus.restart();
    }

    // Once the new buttons are there.
    Timer {
        id: refocus

        interval: 0
        onTriggered: alert.focusAgainIfLost()
    }

    ColumnLayout {
        id: column

        x: Theme.space24
        y: Theme.space24
        width: parent.width - 2 * Theme.space24
        spacing: Theme.space12
        Keys.onReturnPressed: alert.answer(alert.defaultIndex)
        Keys.onEnterPressed: alert.answer(alert.defaultIndex)

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            visible: alert.symbol !== ""
            implicitWidth: 60
            implicitHeight: 60
            radius: 30
            color: Theme.fill
            Accessible.ignored: true

            TavikSymbol {
                anchors.centerIn: parent
                name: alert.symbol
                size: 26
                color: Theme.textPrimary
            }
        }

        Text {
            Layout.fillWidth: true
            text: alert.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Theme.headline
            color: Theme.textPrimary
            // The panel carries it as its name; said once.
            Accessible.ignored: true
        }

        Text {
            Layout.fillWidth: true
            visible: text !== ""
            text: alert.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Theme.subheadline
            color: Theme.textSecondary
            // The panel carries it as its description; said once.
            Accessible.ignored: true
        }

        ColumnLayout {
            id: extras

            Layout.fillWidth: true
            visible: children.length > 0
            spacing: Theme.space12
        }

        // The widths the buttons would take, to choose how they are laid out.
        Item {
            visible: false

            Repeater {
                id: measures

                model: alert.order

                delegate: TavikSecondaryButton {
                    required property int modelData

                    text: alert.answers[modelData] ? alert.answers[modelData].text : ""
                }
            }
        }

        GridLayout {
            id: buttons

            // Side by side while every label fits on the row; else one below another, each as wide as the card.
            readonly property bool sideBySide: {
                let sum = 0;
                for (let i = 0; i < measures.count; ++i)
                    sum += (measures.itemAt(i) ? measures.itemAt(i).implicitWidth : 0) + (i > 0 ? columnSpacing : 0);
                return sum <= column.width;
            }

            function buttonFor(index) {
                for (let i = 0; i < answerButtons.count; ++i) {
                    const slot = answerButtons.itemAt(i);
                    if (slot && slot.answerIndex === index)
                        return slot.control;
                }
                return null;
            }

            Layout.fillWidth: true
            Layout.topMargin: Theme.space8
            columns: sideBySide ? alert.order.length + 1 : 1
            columnSpacing: Theme.space8
            rowSpacing: Theme.space8

            // Pushes the row to the right.
            Item {
                visible: buttons.sideBySide
                Layout.fillWidth: true
            }

            Repeater {
                id: answerButtons

                model: alert.order
                onItemAdded: alert.madeButtons += 1
                onItemRemoved: alert.madeButtons += 1

                delegate: Item {
                    id: slot

                    required property int modelData
                    readonly property int answerIndex: modelData
                    readonly property var given: alert.answers[modelData] ?? ({})
                    readonly property bool primary: given.primary === true
                    readonly property Item control: primary ? primaryButton : secondaryButton

                    Layout.fillWidth: !buttons.sideBySide
                    Layout.preferredWidth: buttons.sideBySide ? control.implicitWidth : -1
                    Layout.preferredHeight: Theme.controlHeight

                    TavikPrimaryButton {
                        id: primaryButton

                        anchors.fill: parent
                        visible: slot.primary
                        activeFocusOnTab: visible
                        enabled: slot.given.enabled !== false
                        text: slot.given.text ?? ""
                        onClicked: alert.answer(slot.answerIndex)
                    }
                    TavikSecondaryButton {
                        id: secondaryButton

                        anchors.fill: parent
                        visible: !slot.primary
                        activeFocusOnTab: visible
                        enabled: slot.given.enabled !== false
                        text: slot.given.text ?? ""
                        tone: slot.given.tone ?? "neutral"
                        onClicked: alert.answer(slot.answerIndex)
                    }
                }
            }
        }
    }
}
