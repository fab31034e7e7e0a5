import QtQuick
import Tavik.Design
import Tavik.Screens.Connection

// The traffic of the connection: its time and the bytes through the tunnel, and, once the service has reported
// any, the upload, download and total it counted, every figure in digits of one width.
Column {
    id: panel

    required property ConnectionModel model

    spacing: Theme.space8

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Theme.space24

        Figure {
            symbol: "clock"
            value: panel.model.connectionTimeText
            font: Theme.footnoteDigits
            weight: Font.Medium
            valueColor: Theme.textSecondary
        }
        Figure {
            symbol: "arrow.up.arrow.down"
            value: panel.model.bytesText
            font: Theme.footnoteDigits
            weight: Font.Medium
            valueColor: Theme.textSecondary
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Theme.space16
        height: panel.model.serverTrafficShown ? implicitHeight : 0
        opacity: panel.model.serverTrafficShown ? 1 : 0
        visible: opacity > 0
        clip: true

        Figure {
            symbol: "arrow.up"
            value: panel.model.uploadText
            name: panel.model.uploadAccessibleName
            font: Theme.caption
            valueColor: Theme.textTertiary
        }
        Figure {
            symbol: "arrow.down"
            value: panel.model.downloadText
            name: panel.model.downloadAccessibleName
            font: Theme.caption
            valueColor: Theme.textTertiary
        }
        TabularText {
            anchors.verticalCenter: parent.verticalCenter
            text: panel.model.totalText
            font: Theme.caption
            color: Theme.textTertiary
        }
    }

    component Figure: Row {
        id: figure

        property string symbol
        property string value
        property string name: value
        property font font
        // The style's own weight unless a figure asks for another.
        property int weight: font.weight
        property color valueColor

        spacing: Theme.space4
        Accessible.role: Accessible.StaticText
        Accessible.name: name

        TavikSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: figure.symbol
            size: Math.round(0.85 * figure.font.pixelSize)
            color: Theme.textTertiary
        }
        TabularText {
            anchors.verticalCenter: parent.verticalCenter
            text: figure.value
            font: Qt.font({
                family: figure.font.family,
                pixelSize: figure.font.pixelSize,
                weight: figure.weight
            })
            color: figure.valueColor
            Accessible.ignored: true
        }
    }
}
