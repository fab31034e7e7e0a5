import QtQuick
import Tavik.Design

// A row that opens or does something: its icon, title and subtitle, and a chevron when it opens something.
TavikRowButton {
    id: button

    property string icon
    property string iconTone: "neutral"
    property string title
    property string subtitle
    property color titleColor: Theme.textPrimary
    property bool chevron: true

    text: title
    Accessible.description: subtitle

    TavikRow {
        id: row

        icon: button.icon
        iconTone: button.iconTone
        title: button.title
        subtitle: button.subtitle
        titleColor: button.titleColor

        TavikChevron {
            visible: button.chevron
        }
    }
}
