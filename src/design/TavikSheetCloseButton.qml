import QtQuick
import QtQuick.Templates as T
import Tavik.Design

// The one way to close a sheet, in the same place on every sheet: a text in the accent at the left of its bar.
T.AbstractButton {
    id: control

    implicitWidth: contentItem.implicitWidth + 2 * Theme.space8
    implicitHeight: 36
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()
    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font: Theme.body
        color: Theme.accent
        opacity: !control.enabled ? 0.4 : control.down ? 0.6 : 1
    }

    background: Item {
        FocusRing {
            visible: control.visualFocus
            shapeRadius: 8
        }
    }
}
