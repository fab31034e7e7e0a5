import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavik.Design
import Tavik.System

// The offer of a newer build, as a sheet over the whole window: the message, then the update's own progress, what
// went wrong and a retry. A required update starts by itself as the sheet is shown and cannot be put off.
TavikModal {
    id: sheet

    required property MacAppUpdater updater
    required property string message
    required property string testflightUrl
    required property string downloadUrl
    required property string downloadSha256
    required property bool isRequired

    // The prompt's "later"; the host closes the sheet.
    signal later
    // Put away without an answer, which snoozes nothing; the host closes the sheet.
    signal dismissed
    // The service's page for the new build, where it names no package to install.
    signal openPage

    readonly property bool canInstall: downloadUrl.length > 0
    readonly property bool failed: updater.phase === MacAppUpdater.Failed

    panelWidth: 460
    panelHeight: Math.min(column.implicitHeight + 2 * Theme.space24, windowHeight - 2 * Theme.space24)
    panelRadius: Theme.radiusSection
    accessibleName: title.text
    canClose: !sheet.isRequired && !sheet.updater.isBusy
    onCloseRequested: sheet.dismissed()

    // Once every input has its new value: the host changes them together, and the sheet may hear of shown first.
    Timer {
        id: autoStart

        interval: 0
        onTriggered: {
            if (sheet.shown)
                sheet.updater.autoStartRequiredUpdate(sheet.isRequired, sheet.downloadUrl, sheet.downloadSha256);
        }
    }
    onShownChanged: autoStart.restart()
    Component.onCompleted: autoStart.restart()

    Flickable {
        anchors.fill: parent
        anchors.margins: Theme.space24
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: TavikScrollBar {}

        ColumnLayout {
            id: column

            width: parent.width
            spacing: Theme.space16

            TavikSymbol {
                Layout.alignment: Qt.AlignHCenter
                name: sheet.failed ? "exclamationmark.triangle.fill" : "arrow.down.circle.fill"
                size: 40
                color: sheet.failed ? Theme.critical : Theme.accent
            }
            Text {
                id: title

                Layout.fillWidth: true
                // A failure has its own title; what went wrong and what to do follow below it.
                text: sheet.failed ? qsTrId("update.failed_title") : qsTrId("update.title")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: Theme.headline
                color: Theme.textPrimary
            }
            Text {
                Layout.fillWidth: true
                visible: !sheet.failed && text !== ""
                text: sheet.message
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: Theme.subheadline
                color: Theme.textSecondary
            }

            // The update under way: a bar while it downloads, a line for each later step.
            ColumnLayout {
                Layout.fillWidth: true
                visible: sheet.updater.isBusy
                spacing: Theme.space8

                Rectangle {
                    id: track

                    Layout.fillWidth: true
                    implicitHeight: 6
                    radius: 3
                    color: Theme.fill
                    clip: true
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: status.text

                    // While the size is unknown, a third of the track slides across it, so that the bar never
                    // looks stuck; with reduced motion it rests at the start.
                    Rectangle {
                        id: bar

                        readonly property bool known: sheet.updater.progress >= 0
                                                      || sheet.updater.phase !== MacAppUpdater.Downloading
                        readonly property bool sliding: !known && sheet.shown && !Theme.reduceMotion
                        property real slide

                        x: sliding ? slide * (track.width + width) - width : 0
                        height: parent.height
                        radius: parent.radius
                        color: Theme.accent
                        width: known ? parent.width * (sheet.updater.phase === MacAppUpdater.Downloading
                                                       ? sheet.updater.progress : 1)
                                     : parent.width / 3

                        NumberAnimation on slide {
                            from: 0
                            to: 1
                            duration: 1400
                            loops: Animation.Infinite
                            running: bar.sliding
                            easing: Theme.easeInOut
                        }
                    }
                }
                Text {
                    id: status

                    Accessible.role: Accessible.StaticText
                    Accessible.name: text

                    Layout.fillWidth: true
                    text: {
                        switch (sheet.updater.phase) {
                        case MacAppUpdater.Downloading:
                            return sheet.updater.progress >= 0
                                    ? qsTrId("update.downloading").arg(Math.round(sheet.updater.progress * 100))
                                    : qsTrId("update.downloading_unknown");
                        case MacAppUpdater.Verifying:
                            return qsTrId("update.verifying");
                        case MacAppUpdater.Installing:
                            return qsTrId("update.installing");
                        default:
                            return qsTrId("update.relaunching");
                        }
                    }
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font: Theme.footnote
                    color: Theme.textSecondary
                }
            }

            Text {
                Layout.fillWidth: true
                visible: sheet.failed
                text: sheet.updater.failureText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: Theme.subheadline
                color: Theme.textSecondary
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            // The desktop's order: the way out first, the main action last, at the right.
            GridLayout {
                id: buttons

                readonly property bool sideBySide: later.implicitWidth + page.implicitWidth + install.implicitWidth
                                                   + 2 * columnSpacing <= column.width

                Layout.fillWidth: true
                Layout.topMargin: Theme.space8
                columns: sideBySide ? 4 : 1
                columnSpacing: Theme.space8
                rowSpacing: Theme.space8

                Item {
                    visible: buttons.sideBySide
                    Layout.fillWidth: true
                }
                TavikSecondaryButton {
                    id: later

                    Layout.fillWidth: !buttons.sideBySide
                    visible: !sheet.isRequired && !sheet.updater.isBusy
                    text: qsTrId("common.later")
                    onClicked: sheet.later()
                }
                TavikSecondaryButton {
                    id: page

                    Layout.fillWidth: !buttons.sideBySide
                    visible: sheet.testflightUrl.length > 0 && !sheet.updater.isBusy
                             && (!sheet.canInstall || sheet.failed)
                    text: qsTrId("update.open_page")
                    onClicked: sheet.openPage()
                }
                TavikPrimaryButton {
                    id: install

                    Layout.fillWidth: !buttons.sideBySide
                    visible: sheet.canInstall && !sheet.updater.isBusy
                    text: sheet.failed ? qsTrId("update.retry") : qsTrId("update.install")
                    onClicked: sheet.failed ? sheet.updater.retry()
                                            : sheet.updater.downloadAndInstall(sheet.downloadUrl, sheet.downloadSha256)
                }
            }
        }
    }
}
