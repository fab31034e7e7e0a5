import QtQuick
import Tavik.Design

// A row that opens or does something: its icon, title and subtitle, and a chevron when it opens something.
TavikRowButton {
    id: button

    property string symbol
    property string iconTone: "neutral"
    property string title
    property string subtitle
    property color titleColor: Theme.textPrimary
    property bool chevron: true

    // The row's own height: marks laid over it, centred on it, must not count towards it.
    implicitHeight: row.implicitHeight
    text: title
    Accessible.description: subtitle

    TavikRow {
        id: row

        icon: button.symbol
        iconTone: button.iconTone
        title: button.title
        subtitle: button.subtitle
        titleColor: button.titleColor
        readsItsTexts: false

        TavikChevron {
            visible: button.chevron
        }
    }
}
