import QtQuick
import QtQuick.Templates as T
import Tavik.Design
import Tavik.Screens.Connection

// Under the power button: the status line, on glass while anything goes on, and the routing-mode selector for
// ordinary servers.
Column {
    id: panel

    required property ConnectionModel model
    property real columnWidth: 440
    readonly property int changeDuration: Theme.reduceMotion ? 200 : Theme.springGentleDuration
    // The group's changes, the glass coming and going and the selector's room, all move on one curve.
    readonly property var changeCurve: Theme.reduceMotion ? Theme.easeInOut : Theme.springGentle

    spacing: Theme.space12

    Item {
        id: statusLine

        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(panel.columnWidth, panel.width)
        height: Math.max(44, statusRow.implicitHeight + 2 * Theme.space8)
        Accessible.role: Accessible.StaticText
        Accessible.name: panel.model.statusText

        TavikGlass {
            anchors.fill: parent
            variant: "regular"
            opacity: panel.model.idle ? 0 : 1
            visible: opacity > 0

            Behavior on opacity {
                NumberAnimation {
                    duration: panel.changeDuration
                    easing: panel.changeCurve
                }
            }
        }

        Row {
            id: statusRow

            anchors.centerIn: parent
            spacing: Theme.space8

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: {
                    switch (panel.model.statusTone) {
                    case "pending":
                        return Theme.pending;
                    case "positive":
                        return Theme.positive;
                    case "critical":
                        return Theme.critical;
                    default:
                        return Theme.textMuted;
                    }
                }
                Accessible.ignored: true
            }

            Text {
                id: statusText

                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, statusLine.width - 2 * 20 - 16)
                text: panel.model.statusText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.subheadline.family
                font.pixelSize: Theme.subheadline.pixelSize
                font.weight: Font.Medium
                color: panel.model.idle ? Theme.textSecondary : Theme.textPrimary

                // The old text fades out over the new one as it fades in.
                property string before: ""
                onTextChanged: {
                    if (statusText.before !== "" && !Theme.reduceMotion) {
                        outgoing.text = statusText.before;
                        crossFade.restart();
                    }
                    statusText.before = statusText.text;
                }
                Component.onCompleted: statusText.before = statusText.text

                ParallelAnimation {
                    id: crossFade

                    NumberAnimation {
                        target: outgoing
                        property: "opacity"
                        from: 1
                        to: 0
                        duration: panel.changeDuration
                        easing: Theme.easeInOut
                    }
                    NumberAnimation {
                        target: statusText
                        property: "opacity"
                        from: 0
                        to: 1
                        duration: panel.changeDuration
                        easing: Theme.easeInOut
                    }
                }
            }
        }

        Text {
            id: outgoing

            anchors.centerIn: statusRow
            // Where the text stands in its row, beside the dot.
            anchors.horizontalCenterOffset: (8 + statusRow.spacing) / 2
            width: Math.min(implicitWidth, statusLine.width - 2 * 20 - 16)
            opacity: 0
            visible: opacity > 0
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            font: statusText.font
            color: statusText.color
            Accessible.ignored: true
        }
    }

    Item {
        id: selector

        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(panel.columnWidth, panel.width)
        height: panel.model.showsModeSelector ? 44 : 0
        opacity: panel.model.showsModeSelector ? (panel.model.switching ? 0.5 : 1) : 0
        visible: opacity > 0
        clip: height < 44
        Accessible.role: Accessible.Grouping
        Accessible.name: qsTrId("home.mode.label")

        Behavior on opacity {
            NumberAnimation {
                duration: panel.changeDuration
                easing: panel.changeCurve
            }
        }
        Behavior on height {
            NumberAnimation {
                duration: panel.changeDuration
                easing: panel.changeCurve
            }
        }

        TavikGlass {
            anchors.fill: parent
            variant: "regular"
            interactive: true
        }

        // The selection capsule slides to the chosen mode.
        Rectangle {
            x: 4 + (panel.model.splitSelected ? 0 : (selector.width - 8) / 2)
            y: 4
            width: (selector.width - 8) / 2
            height: selector.height - 8
            radius: height / 2
            color: Qt.rgba(Theme.textPrimary.r, Theme.textPrimary.g, Theme.textPrimary.b, Theme.dark ? 0.14 : 0.1)
            border.color: Theme.hairline
            border.width: Theme.hairlineWidth

            Behavior on x {
                NumberAnimation {
                    duration: panel.changeDuration
                    easing: Theme.reduceMotion ? Theme.easeInOut : Theme.springGentle
                }
            }
        }

        Row {
            anchors.fill: parent
            anchors.margins: 4

            ModeButton {
                width: parent.width / 2
                height: parent.height
                text: qsTrId("mode.split")
                flagCode: panel.model.splitFlag
                selected: panel.model.splitSelected
                enabled: !panel.model.switching
                onClicked: panel.model.selectSplitMode()
            }

            ModeButton {
                width: parent.width / 2
                height: parent.height
                text: qsTrId("mode.full")
                selected: !panel.model.splitSelected
                enabled: !panel.model.switching
                onClicked: panel.model.selectFullMode()
            }
        }
    }

    component ModeButton: T.AbstractButton {
        id: mode

        property string flagCode
        property bool selected

        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.RadioButton
        Accessible.name: text
        Accessible.checkable: true
        Accessible.checked: selected
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()

        contentItem: Item {
            Row {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 2 * Theme.space12)
                spacing: Theme.space6

                TavikFlag {
                    visible: mode.flagCode !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    countryCode: mode.flagCode
                    flagWidth: 18
                    flagHeight: 12
                    cornerRadius: 2
                    Accessible.ignored: true
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.parent.width - 2 * Theme.space12
                                    - (mode.flagCode !== "" ? 18 + Theme.space6 : 0))
                    text: mode.text
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Math.round(0.7 * Theme.subheadlineSemibold.pixelSize)
                    font: Theme.subheadlineSemibold
                    color: mode.selected ? Theme.textPrimary : Theme.textSecondary
                }
            }

            FocusRing {
                visible: mode.visualFocus
                shapeRadius: height / 2
            }
        }
    }
}
