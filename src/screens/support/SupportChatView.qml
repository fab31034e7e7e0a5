pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Tavik.Design
import Tavik.Screens.Support

// The chat: the conversation above, the error banner and the composer below. Only the rows in view exist; the list
// keeps to its end when the model asks, and centres a quoted message when its quote is clicked.
FocusScope {
    id: view

    required property SupportChatModel model

    // The chat is in view only while the window is in front; otherwise a reply raises a notification.
    readonly property bool inFront: Window.active

    onInFrontChanged: view.model.inFront = inFront
    Component.onCompleted: {
        view.model.inFront = inFront;
        view.model.appeared();
    }
    Component.onDestruction: view.model.disappeared()

    function toEnd(animated) {
        if (list.count === 0)
            return;
        list.followsEnd = true;
        if (animated && !Theme.reduceMotion) {
            view.glideTo(() => list.positionViewAtEnd(), list.count - 1, false, 220, Theme.easeOut);
            return;
        }
        glide.stop();
        view.pinEnd();
        endAgain.restart();
    }

    // Glides to where the move would put the list, to the row given. A row that the list has made, or one next to
    // them, is placed among the rows around it, so the glide starts from where the list is. Rows far off are not
    // made yet and the list places them by a guess of their heights, which it corrects as it makes the rows between:
    // no place from here holds. The list is then put a screen short of the row, on the side it comes from, and
    // glides the last screen.
    function glideTo(move, row, centred, duration, curve) {
        const made = list.itemAtIndex(row) !== null || list.itemAtIndex(row - 1) !== null
                     || list.itemAtIndex(row + 1) !== null;
        const middle = list.indexAt(list.width / 2, list.contentY + list.height / 2);
        const from = list.contentY;
        list.pinning = true;
        move();
        const to = list.contentY;
        if (made) {
            list.contentY = from;
        } else {
            const upwards = middle < 0 || row < middle;
            list.contentY = Math.max(view.topOf(), Math.min(to + (upwards ? list.height : -list.height), view.bottomOf()));
        }
        list.pinning = false;
        glide.run(to, centred ? row : -1, duration, curve);
    }

    // The list's bounds: its content begins at its origin, which moves as the list measures the rows it makes.
    function topOf() {
        return list.originY - list.topMargin;
    }
    function bottomOf() {
        return Math.max(view.topOf(), list.originY + list.contentHeight + list.bottomMargin - list.height);
    }
    // The place that puts the row's middle on the list's, as far as the bounds allow.
    function middleOf(item) {
        return Math.max(view.topOf(), Math.min(item.y + item.height / 2 - list.height / 2, view.bottomOf()));
    }

    function centre(row) {
        list.followsEnd = false;
        centreAgain.row = row;
        centreAgain.tries = 0;
        if (Theme.reduceMotion) {
            list.positionViewAtIndex(row, ListView.Center);
            centreAgain.restart();
            return;
        }
        view.glideTo(() => list.positionViewAtIndex(row, ListView.Center), row, true, 300, Theme.easeInOut);
    }

    function pinEnd() {
        list.pinning = true;
        list.positionViewAtEnd();
        list.pinning = false;
    }

    // The animated scrolls: to the end, and to a quoted message. Rows made on the way settle their height as they
    // come, which moves the place: each step aims at the place as it is then, the middle of the quoted row once it
    // is made, or the end, so the glide arrives where it should instead of being put right afterwards.
    NumberAnimation {
        id: glide

        property real startY: 0
        property real place: 0
        // The row that the glide centres, or -1 when it goes to the end.
        property int row: -1
        property real progress: 0

        function run(to, centred, duration, curve) {
            stop();
            startY = list.contentY;
            place = to;
            row = centred;
            progress = 0;
            glide.duration = duration;
            easing = curve;
            start();
        }

        function aim() {
            if (row < 0)
                return view.bottomOf();
            const item = list.itemAtIndex(row);
            return item ? view.middleOf(item) : place;
        }

        target: glide
        property: "progress"
        from: 0
        to: 1
        onProgressChanged: {
            if (running)
                list.contentY = startY + (aim() - startY) * progress;
        }
        onFinished: {
            if (list.followsEnd)
                view.pinEnd();
            else
                centreAgain.restart();
        }
    }

    // Rows measured while the first pass placed them can move the end once more.
    Timer {
        id: endAgain

        interval: 0
        onTriggered: {
            if (list.count > 0)
                view.pinEnd();
        }
    }

    // The rows made on the way to a quoted message settle their height after they are placed, which can move it:
    // it is centred again over the next frames, as they settle, until it has stayed put for a few of them (unless
    // the reader takes over). A busy machine settles them later, not in a fixed number of frames.
    Timer {
        id: centreAgain

        property int row: -1
        property int tries: 0
        property int still: 0

        interval: tries === 0 ? 0 : 16
        onTriggered: {
            if (tries === 0)
                still = 0;
            if (row < 0 || row >= list.count)
                return;
            const item = list.itemAtIndex(row);
            if (!item) {
                list.positionViewAtIndex(row, ListView.Center);
                still = 0;
            } else {
                const place = view.middleOf(item);
                if (Math.abs(place - list.contentY) > 1) {
                    list.contentY = place;
                    still = 0;
                } else {
                    still += 1;
                }
            }
            if (++tries < 120 && still < 4)
                restart();
        }
    }

    Connections {
        target: view.model
        function onScrollToEnd(animated) {
            view.toEnd(animated);
        }
        function onFocusComposer() {
            composer.focusField();
        }
        function onAnnounced() {
            // Shown anew for each announcement: a screen reader reads an alert when it shows.
            announcement.visible = false;
            announcement.visible = true;
            announcementEnd.restart();
        }
    }

    // New replies from support, told to assistive technology as the errors are: an alert that shows, drawing
    // nothing. It leaves the tree again after a while, so that the conversation is read once.
    Item {
        id: announcement

        width: 1
        height: 1
        visible: false
        Accessible.role: Accessible.AlertMessage
        Accessible.name: view.model.announcement

        Timer {
            id: announcementEnd

            interval: 10000
            onTriggered: announcement.visible = false
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            // The keyboard on the conversation itself, before it has moved to a message.
            FocusRing {
                anchors.fill: list
                z: 1
                visible: list.activeFocus && list.currentIndex < 0
                outset: -2
                shapeRadius: Theme.radiusTile
            }

            ListView {
                id: list

                T.ScrollBar.vertical: TavikScrollBar {}
                // While the reader is at the end it stays there, also as rows settle their height after they are
                // placed (rich text lays out late), as pictures arrive and as the list is resized (the window, the
                // composer growing, a banner). A scroll of the reader's, or a jump to a quote, lets go of it, and a
                // reader who has scrolled up stays where they are.
                property bool followsEnd: true
                property bool pinning: false

                anchors.fill: parent
                topMargin: 16
                bottomMargin: 16
                spacing: 12
                model: view.model.rows
                boundsBehavior: Flickable.StopAtBounds
                activeFocusOnTab: true
                keyNavigationEnabled: true
                currentIndex: -1
                Accessible.role: Accessible.List
                Accessible.name: qsTrId("support.title")
                onHeightChanged: {
                    if (followsEnd && count > 0 && !glide.running)
                        view.pinEnd();
                }

                // The reader's own scroll takes over from an animated one.
                onMovementStarted: {
                    glide.stop();
                    centreAgain.stop();
                }
                onContentYChanged: {
                    if (!pinning && !glide.running)
                        followsEnd = atYEnd;
                }
                onContentHeightChanged: {
                    if (!followsEnd || count === 0 || glide.running)
                        return;
                    // A change made while the end is being pinned is taken once more on the next turn.
                    if (pinning)
                        endAgain.restart();
                    else
                        view.pinEnd();
                }

                delegate: SupportBubble {
                    chat: view.model
                    x: 16
                    width: list.width - 32
                    onQuoteTapped: id => {
                        const row = view.model.jumpTo(id);
                        if (row >= 0)
                            view.centre(row);
                    }
                    onMenuRequested: (messageId, canReply, hasText, at) => menu.openFor(messageId, canReply, hasText, at)
                }

                TapHandler {
                    onTapped: composer.unfocusField()
                }
            }

            SupportSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 48
                visible: view.model.showsSpinner
            }

            ColumnLayout {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 60
                width: Math.min(parent.width - 64, 420)
                visible: view.model.showsEmptyState
                spacing: 12

                TavikSymbol {
                    Layout.alignment: Qt.AlignHCenter
                    name: "message"
                    size: 40
                    color: Theme.textTertiary
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTrId("support.empty.title")
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    font: Theme.headline
                    color: Theme.textPrimary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTrId("support.empty.subtitle")
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    font: Theme.subheadline
                    color: Theme.textSecondary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }

            Rectangle {
                width: parent.width
                height: 0.5
                color: Theme.hairline
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: bottomBar.implicitHeight + 8
            color: Theme.background

            Rectangle {
                width: parent.width
                height: 0.5
                color: Theme.hairline
            }

            ColumnLayout {
                id: bottomBar

                anchors.fill: parent
                anchors.topMargin: 8
                spacing: 8

                Rectangle {
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    visible: view.model.store.hasError
                    implicitHeight: errorRow.implicitHeight
                    radius: 14
                    color: Qt.rgba(Theme.pending.r, Theme.pending.g, Theme.pending.b, 0.14)
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: view.model.store.errorText

                    RowLayout {
                        id: errorRow

                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 8

                        TavikSymbol {
                            name: "exclamationmark.triangle.fill"
                            size: 16
                            color: Theme.pending
                        }
                        Text {
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            Layout.bottomMargin: 8
                            text: view.model.store.errorText
                            textFormat: Text.PlainText
                            font: Theme.footnote
                            color: Theme.textPrimary
                            wrapMode: Text.Wrap
                        }
                        SupportTextButton {
                            text: qsTrId("common.close")
                            onClicked: view.model.store.clearError()
                        }
                    }
                }

                SupportComposer {
                    id: composer

                    Layout.fillWidth: true
                    model: view.model
                    focus: true
                    onAttachRequested: at => attachMenu.open(at)
                }
            }
        }
    }

    SupportMenu {
        id: attachMenu

        entries: [
            { text: qsTrId("support.attach.photo"), symbol: "photo.on.rectangle" },
            { text: qsTrId("support.attach.file"), symbol: "doc" },
            { text: qsTrId("support.attach.log"), symbol: "list.bullet.rectangle" }
        ]
        onChosen: index => {
            close();
            if (index === 0)
                view.model.pickPhoto();
            else if (index === 1)
                view.model.pickFile();
            else
                view.model.attachLogs();
            composer.focusField();
        }
    }

    SupportMenu {
        id: menu

        property var messageId: 0
        property bool canReply: false

        function openFor(id, reply, copy, at) {
            messageId = id;
            canReply = reply;
            const shown = [];
            if (reply)
                shown.push({ text: qsTrId("support.reply.action"), symbol: "arrowshape.turn.up.left" });
            if (copy)
                shown.push({ text: qsTrId("support.copy"), symbol: "doc.on.doc" });
            if (shown.length === 0)
                return;
            entries = shown;
            open(menu.mapFromItem(null, at));
        }

        onChosen: index => {
            close();
            if (index === 0 && canReply)
                view.model.startReply(messageId);
            else
                view.model.copyText(messageId);
        }
    }

    SupportPreview {
        anchors.fill: parent
        model: view.model
    }
}
