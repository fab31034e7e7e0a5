import QtQuick
import Tavik.Design

// The frame of the profile's sheets: the window's sheet, with the profile's texts.
TavikSheet {
    id: sheet
}
