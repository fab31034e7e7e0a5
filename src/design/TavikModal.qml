pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Tavik.Design

// What every sheet and alert of the window shares. It stands over the whole window, the sidebar included, on one
// dimming, and nothing behind it takes a press or a key while it is up. Coming up, it gives the keyboard to its
// first control (or to the one named), and Tab stays among its own controls; Escape from anywhere inside asks to
// close it; going, it gives the keyboard back to the control that had it. Where it is declared does not matter:
// a screen, a sheet or the window itself.
Item {
    id: modal

    // Only the panel is drawn, in the window's layer for popups; what declares it makes no room for it.
    visible: false

    property bool shown: false
    // Escape asks to close it while this holds; a sheet that is busy holds it back.
    property bool canClose: true
    // The control that takes the keyboard on coming up; the first control in Tab order when none is named.
    property Item initialFocus: null
    // Where the search for the first control starts; a sheet starts below its bar.
    property Item focusFrom: body
    property real panelWidth: 480
    // The panel's height; a sheet gives one that fits the window, an alert lets its content decide.
    property real panelHeight: body.childrenRect.height
    property real panelRadius: 28
    property color panelColor: Theme.surface
    property string accessibleName
    property string accessibleDescription
    property int accessibleRole: Accessible.Dialog
    readonly property bool opened: popup.opened
    // The window's width and height, for a content that sizes itself by them.
    readonly property real windowWidth: T.Overlay.overlay ? T.Overlay.overlay.width : 0
    readonly property real windowHeight: T.Overlay.overlay ? T.Overlay.overlay.height : 0
    default property alias content: body.data

    // Escape, or a press on the dimmed window when the owner wants that.
    signal closeRequested

    // The control that had the keyboard before this came up; any kind of item, so that its own focus reason is read.
    property var opener: null

    // Gives the keyboard to the first control inside, as Tab would reach it.
    function focusFirst() {
        const wanted = modal.initialFocus && modal.initialFocus.visible && modal.initialFocus.enabled
                       ? modal.initialFocus : (modal.focusFrom ?? body).nextItemInFocusChain(true);
        const reason = modal.opener && modal.opener.visualFocus === true ? Qt.TabFocusReason : Qt.OtherFocusReason;
        if (wanted && modal.holds(wanted))
            wanted.forceActiveFocus(reason);
        else
            body.forceActiveFocus(reason);
    }
    // Gives the keyboard to the first control again where no control inside has it: the control that had it has
    // gone (its content was made anew), or something outside took it. A sheet or alert above this one keeps it.
    function focusAgainIfLost() {
        const now = modal.Window.activeFocusItem;
        if (!modal.shown || modal.inAnotherModal(now) || (now && now !== body && modal.holds(now)))
            return;
        modal.focusFirst();
    }
    // Whether the item lies inside the panel.
    function holds(item) {
        for (let step = item; step; step = step.parent)
            if (step === body)
                return true;
        return false;
    }

    // Whether the item lies in another sheet or alert than this one.
    function inAnotherModal(item) {
        if (!item || modal.holds(item))
            return false;
        for (let step = item; step; step = step.parent)
            if (step === popup.parent)
                return true;
        return false;
    }

    function giveFocusBack() {
        const back = modal.opener;
        const now = modal.Window.activeFocusItem;
        // What came up meanwhile keeps the keyboard; the opener has it already, or has gone.
        if (!back || !back.visible || !back.enabled || modal.holds(back) || now === back || modal.inAnotherModal(now))
            return;
        back.forceActiveFocus(back.visualFocus === true ? Qt.TabFocusReason : Qt.OtherFocusReason);
    }

    onShownChanged: {
        if (shown) {
            const had = modal.Window.activeFocusItem;
            modal.opener = had && !modal.holds(had) ? had : null;
            popup.open();
            modal.focusFirst();
        } else {
            popup.close();
            modal.giveFocusBack();
        }
    }
    Component.onCompleted: {
        if (shown) {
            popup.open();
            modal.focusFirst();
        }
    }

    T.Popup {
        id: popup

        parent: T.Overlay.overlay
        modal: true
        dim: true
        focus: true
        closePolicy: T.Popup.NoAutoClose
        padding: 0
        x: Math.round((parent ? parent.width - width : 0) / 2)
        y: Math.round((parent ? parent.height - height : 0) / 2)
        width: Math.min(modal.panelWidth, (parent ? parent.width : modal.panelWidth) - 40)
        height: modal.panelHeight

        // The one dimming of the window, a little deeper in the dark scheme, where the page is dark already.
        T.Overlay.modal: Rectangle {
            color: Qt.rgba(0, 0, 0, Theme.dark ? 0.6 : 0.35)
            Accessible.ignored: true

            Behavior on opacity {
                NumberAnimation {
                    duration: 200
                }
            }
        }

        enter: Transition {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: Theme.reduceMotion ? 0 : 200
                easing: Theme.easeInOut
            }
            NumberAnimation {
                property: "scale"
                from: Theme.reduceMotion ? 1 : 0.96
                to: 1
                duration: Theme.reduceMotion ? 0 : 200
                easing: Theme.easeOut
            }
        }
        exit: Transition {
            NumberAnimation {
                property: "opacity"
                from: 1
                to: 0
                duration: Theme.reduceMotion ? 0 : 150
                easing: Theme.easeInOut
            }
        }

        // Raised above the page by its own surface, a rim and a shadow, so that it stands apart from the dimmed
        // window in both schemes, and from another sheet under it.
        background: Item {
            SoftShadow {
                anchors.fill: parent
                anchors.margins: -margin
                margin: 48
                radius: 24
                offsetY: 12
                cornerRadius: modal.panelRadius
                color: Qt.rgba(0, 0, 0, Theme.dark ? 0.7 : 0.28)
            }
            Rectangle {
                anchors.fill: parent
                radius: modal.panelRadius
                color: modal.panelColor
                border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(0, 0, 0, 0.12)
                border.width: 1
                Accessible.ignored: true
            }
        }

        // The dialog as assistive technology knows it holds its controls.
        FocusScope {
            id: body

            anchors.fill: parent
            focus: true
            clip: true
            Accessible.role: modal.accessibleRole
            Accessible.name: modal.accessibleName
            Accessible.description: modal.accessibleDescription
            Keys.onEscapePressed: event => {
                if (modal.canClose)
                    modal.closeRequested();
                event.accepted = true;
            }
        }

        // The content is laid out and shown whole once the panel has come up.
        onOpened: modal.focusAgainIfLost()

        onClosed: {
            // The popup's own ending may have handed the keyboard elsewhere; the opener takes it again.
            if (!modal.shown) {
                modal.giveFocusBack();
                modal.opener = null;
            }
        }
    }
}
