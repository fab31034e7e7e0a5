import QtQuick
import Tavik.Design
import Tavik.App
import Tavik.System

// What the whole window asks: whether to take a newer build, whether to move into the applications folder, and
// what stopped that move.
Item {
    id: prompts

    required property RootModel root
    required property MacAppUpdater updater

    UpdatePromptSheet {
        anchors.fill: parent
        updater: prompts.updater
        shown: prompts.root.showUpdateBanner
        message: prompts.root.updateMessage
        testflightUrl: prompts.root.testflightUrl
        downloadUrl: prompts.root.downloadUrl
        downloadSha256: prompts.root.downloadSha256
        isRequired: prompts.root.updateRequired
        onLater: prompts.root.snoozeUpdateBanner()
        onDismissed: prompts.root.dismissUpdateBanner()
        onOpenPage: prompts.root.openUpdatePage()
    }

    TavikAlert {
        anchors.fill: parent
        shown: prompts.root.showMoveToApplications
        title: qsTrId("move.title")
        message: qsTrId("move.message")
        answers: [{ text: qsTrId("move.action"), primary: true }, { text: qsTrId("common.later"), cancel: true }]
        onAnswered: index => index === 0 ? prompts.root.moveToApplicationsAction() : prompts.root.dismissMoveToApplications()
    }

    TavikAlert {
        anchors.fill: parent
        shown: prompts.root.hasMoveError
        title: qsTrId("move.failed")
        message: prompts.root.moveError
        // The same "OK" in every language.
        answers: [{ text: "OK", primary: true, cancel: true }]
        onAnswered: prompts.root.dismissMoveError()
    }
}
