import QtQuick
import Tavik.Design

// The disclosure chevron at the end of a row that opens something.
TavikSymbol {
    name: "chevron.right"
    size: Theme.footnoteSemibold.pixelSize
    color: Theme.textTertiary
}
