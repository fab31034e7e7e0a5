pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavik.Design
import Tavik.Screens.Support

// The diagnostics log: a filter, the entries newest first, and the actions: save the log as a file, refresh, send
// it to support, clear it. A host pushes it with its model, in a StackView or a Loader.
FocusScope {
    id: view

    required property LogViewModel model

    Component.onCompleted: view.model.appeared()

    Keys.onPressed: event => {
        if (event.key === Qt.Key_F5 || (event.key === Qt.Key_R && (event.modifiers & Qt.ControlModifier))) {
            view.model.reload();
            event.accepted = true;
        } else if (event.key === Qt.Key_S && (event.modifiers & Qt.ControlModifier)) {
            view.model.save();
            event.accepted = true;
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: Theme.space12
            Layout.leftMargin: Theme.space16
            Layout.rightMargin: Theme.space16
            spacing: Theme.space8

            Text {
                Layout.fillWidth: true
                text: qsTrId("logs.title")
                textFormat: Text.PlainText
                font: Theme.headline
                color: Theme.textPrimary
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TavikGlassButton {
                implicitWidth: 44
                implicitHeight: 44
                text: qsTrId("design.c.log_share")
                onClicked: view.model.save()

                TavikSymbol {
                    name: "square.and.arrow.up"
                    size: 18
                }
            }
            TavikGlassButton {
                id: actions

                implicitWidth: 44
                implicitHeight: 44
                text: qsTrId("design.c.log_actions")
                onClicked: {
                    const shown = [{ text: qsTrId("logs.refresh"), symbol: "arrow.clockwise", action: "refresh" }];
                    if (view.model.canSendToSupport)
                        shown.push({ text: qsTrId("logs.send_support"), symbol: "paperplane", action: "send", disabled: view.model.isSendingToSupport });
                    shown.push({ text: qsTrId("logs.clear"), symbol: "trash", tone: "critical", action: "clear", dividerBefore: true });
                    menu.entries = shown;
                    menu.open(actions.mapToItem(view, -160, actions.height + 4));
                }

                TavikSymbol {
                    visible: !view.model.isSendingToSupport
                    name: "ellipsis"
                    size: 18
                }
                SupportSpinner {
                    visible: view.model.isSendingToSupport
                }
            }
        }

        Row {
            id: filters

            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Layout.bottomMargin: 4
            spacing: 2

            Repeater {
                model: [
                    { filter: LogViewModel.All, title: qsTrId("logs.filter.all") },
                    { filter: LogViewModel.Problems, title: qsTrId("logs.filter.problems") },
                    { filter: LogViewModel.Core, title: qsTrId("logs.filter.core") }
                ]

                T.AbstractButton {
                    id: segment

                    required property var modelData
                    readonly property bool selected: view.model.filter === modelData.filter

                    implicitWidth: Math.max(96, implicitContentWidth + 2 * Theme.space16)
                    implicitHeight: 32
                    focusPolicy: Qt.StrongFocus
                    checkable: true
                    checked: selected
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData.title
                    onClicked: view.model.filter = modelData.filter

                    contentItem: Text {
                        text: segment.modelData.title
                        textFormat: Text.PlainText
                        font: segment.selected ? Theme.footnoteSemibold : Theme.footnote
                        color: Theme.textPrimary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 8
                        color: segment.selected ? Theme.surface : Theme.fill
                        border.color: segment.selected ? Theme.hairline : "transparent"
                        border.width: Theme.hairlineWidth

                        FocusRing {
                            visible: segment.visualFocus
                            shapeRadius: 8
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list

                T.ScrollBar.vertical: TavikScrollBar {}
                anchors.fill: parent
                clip: true
                model: view.model.rows
                visible: count > 0
                focus: true
                activeFocusOnTab: true
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                Accessible.role: Accessible.List
                Accessible.name: qsTrId("logs.title")

                delegate: LogRow {
                    width: list.width
                }
            }

            ColumnLayout {
                anchors.centerIn: parent
                visible: list.count === 0
                spacing: Theme.space8

                TavikSymbol {
                    Layout.alignment: Qt.AlignHCenter
                    name: "doc.text.magnifyingglass"
                    size: 36
                    color: Theme.textTertiary
                }
                Text {
                    text: qsTrId("logs.empty")
                    textFormat: Text.PlainText
                    font: Theme.headline
                    color: Theme.textSecondary
                }
            }
        }
    }

    SupportMenu {
        id: menu

        onChosen: index => {
            const action = entries[index].action;
            close();
            if (action === "refresh")
                view.model.reload();
            else if (action === "send")
                view.model.sendToSupport();
            else
                view.model.clear();
        }
    }

    TavikAlert {
        anchors.fill: parent
        shown: view.model.hasResult
        title: view.model.resultMessage
        answers: view.model.resultOffersChat
                 ? [{ text: qsTrId("logs.open_chat"), primary: true }, { text: qsTrId("common.ok"), cancel: true }]
                 : [{ text: qsTrId("common.ok"), cancel: true, primary: true }]
        onAnswered: index => {
            if (view.model.resultOffersChat && index === 0)
                view.model.openSupportChat();
            else
                view.model.dismissResult();
        }
    }
}
