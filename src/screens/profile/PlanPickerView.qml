pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tavik.Design
import Tavik.Screens.Profile

// The plans sheet: the plans with their prices while they load, fail or are there, the question about a changed
// amount and the failure of an order. Asked for through the purchase flow's store.
ProfileSheet {
    id: sheet

    required property PlanPickerModel model
    required property PurchaseFlowStore flow

    shown: flow.isPresented
    title: qsTrId("purchase.title")
    closeText: qsTrId("common.close")
    panelWidth: 520
    onCloseRequested: model.close()
    onShownChanged: {
        if (shown)
            model.appeared();
    }

    // The plans come after the sheet: once they, the failure or the site's link are there, the keyboard goes to
    // the first of them unless it is on the content already.
    readonly property string phase: model.phase
    onPhaseChanged: {
        if (shown)
            contentFocus.restart();
    }

    // Once the rows of the new phase are there.
    Timer {
        id: contentFocus

        interval: 0
        onTriggered: {
            for (let step = sheet.Window.activeFocusItem; step; step = step.parent) {
                if (step === sheet.focusFrom)
                    return;
            }
            if (sheet.shown)
                sheet.focusFirst();
        }
    }

    Text {
        width: parent.width
        text: qsTrId("purchase.subtitle")
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font: Theme.subheadline
        color: Theme.textSecondary
    }

    // Loading.
    ColumnLayout {
        width: parent.width
        visible: sheet.model.phase === "loading"
        spacing: Theme.space8

        ProfileBusyMark {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.space24
            visible: sheet.shown && sheet.model.phase === "loading"
            color: Theme.textSecondary
        }
        Text {
            Layout.fillWidth: true
            Layout.bottomMargin: Theme.space24
            text: qsTrId("purchase.loading")
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font: Theme.subheadline
            color: Theme.textSecondary
        }
    }

    // Failed, or nothing to sell here.
    ColumnLayout {
        width: parent.width
        visible: sheet.model.phase === "failed" || sheet.model.phase === "empty"
        spacing: Theme.space12

        TavikIconTile {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.space12
            systemName: sheet.model.phase === "failed" ? "exclamationmark.triangle.fill" : "creditcard"
            tone: sheet.model.phase === "failed" ? "critical" : "neutral"
            size: 56
        }
        Text {
            Layout.fillWidth: true
            text: sheet.model.phase === "failed" ? sheet.model.failureText : qsTrId("purchase.no_plans")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Theme.subheadline
            color: Theme.textSecondary
            Accessible.name: text
        }
        TavikPrimaryButton {
            Layout.fillWidth: true
            text: sheet.model.phase === "failed" ? qsTrId("common.retry") : qsTrId("purchase.open_site")
            onClicked: sheet.model.phase === "failed" ? sheet.model.retry() : sheet.model.openSite()
        }
    }

    // The plans.
    Repeater {
        model: sheet.model.phase === "plans" ? sheet.model.plans : []

        delegate: TavikRowButton {
            id: plan

            required property var modelData
            required property int index

            width: parent ? parent.width : 0
            enabled: !sheet.model.isOrdering
            text: plan.modelData.name + ", " + plan.modelData.price
            // The struck price is read too: it is what the plan costs without the offer.
            Accessible.description: plan.modelData.oldPrice !== ""
                                    ? plan.modelData.description + ", " + qsTrId("purchase.instead_of").arg(plan.modelData.oldPrice)
                                    : plan.modelData.description
            roundTop: true
            roundBottom: true
            onClicked: sheet.model.choose(plan.index)

            Rectangle {
                width: plan.width
                height: card.implicitHeight + 2 * Theme.space16
                radius: Theme.radiusSection
                color: "transparent"
                border.color: plan.modelData.personal ? Theme.accent : Theme.hairline
                border.width: plan.modelData.personal ? 1.5 : Theme.hairlineWidth

                RowLayout {
                    id: card

                    anchors.fill: parent
                    anchors.margins: Theme.space16
                    spacing: Theme.space12

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Theme.space4

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: Theme.space8

                            Text {
                                Layout.fillWidth: true
                                text: plan.modelData.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: Theme.headline
                                color: Theme.textPrimary
                            }
                            TavikBadge {
                                visible: plan.modelData.personal
                                text: qsTrId("purchase.your_price")
                                tone: "accent"
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: plan.modelData.description
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.subheadline
                            color: Theme.textSecondary
                        }
                    }

                    ColumnLayout {
                        spacing: Theme.space2

                        Text {
                            Layout.alignment: Qt.AlignRight
                            text: plan.modelData.price
                            textFormat: Text.PlainText
                            font: Theme.headline
                            color: Theme.textPrimary
                        }
                        Text {
                            Layout.alignment: Qt.AlignRight
                            visible: text !== ""
                            text: plan.modelData.oldPrice
                            textFormat: Text.PlainText
                            font.family: Theme.footnote.family
                            font.pixelSize: Theme.footnote.pixelSize
                            font.strikeout: true
                            color: Theme.textTertiary
                        }
                    }

                    Item {
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18

                        ProfileBusyMark {
                            anchors.centerIn: parent
                            visible: plan.modelData.ordering
                            color: Theme.accent
                        }
                        TavikChevron {
                            anchors.centerIn: parent
                            visible: !plan.modelData.ordering
                        }
                    }
                }
            }
        }
    }

    TavikAlert {
        parent: sheet
        anchors.fill: parent
        shown: sheet.model.priceChangeShown
        title: qsTrId("purchase.price_changed_title")
        message: sheet.model.priceChangeMessage
        answers: [
            { text: qsTrId("common.cancel"), cancel: true },
            { text: qsTrId("purchase.continue"), primary: true }
        ]
        onAnswered: index => index === 0 ? sheet.model.declinePriceChange() : sheet.model.acceptPriceChange()
    }
    TavikAlert {
        parent: sheet
        anchors.fill: parent
        shown: sheet.model.orderErrorShown
        title: qsTrId("purchase.order_failed_title")
        message: sheet.model.orderErrorText
        answers: [
            { text: qsTrId("OK"), cancel: true, primary: true }
        ]
        onAnswered: sheet.model.dismissOrderError()
    }
}
