import QtQuick
import QtQuick.Layouts
import Tavik.Design

// Every component of the design once, with the cases that change what it draws.
Rectangle {
    id: root

    width: 560
    height: column.implicitHeight + 32
    color: Theme.background

    TavikBackground {
        objectName: "background"
        anchors.fill: parent
        glow: Theme.positive
        glowCenter: Qt.point(0.5, 0.3)
    }

    ColumnLayout {
        id: column

        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        // The painted pictures, bound as the screens bind them.
        Row {
            spacing: 8

            Item {
                width: 60
                height: 60

                SymbolGlow {
                    anchors.fill: parent
                    anchors.margins: -margin
                    margin: 2 * radius
                    radius: 8
                    name: "TavikRabbitOn"
                    color: Theme.positive
                }
                LitSymbol {
                    anchors.fill: parent
                    name: "TavikRabbitOn"
                    color: Theme.positive
                    coreColor: "white"
                    lightCenter: Qt.point(0.55, 0.6)
                    lightRadius: 0.43
                }
            }
            RoundedImage {
                width: 40
                height: 28
                radius: 2
                source: "image://tavik-flag/de"
                sourceSize: Qt.size(80, 56)
            }
        }

        // Figures with narrow and wide digits, and their plain twins.
        Row {
            spacing: 8

            TabularText {
                objectName: "narrowFigure"
                text: "11:11 · 1.1 MB"
            }
            TabularText {
                objectName: "wideFigure"
                text: "00:48 · 8.0 MB"
            }
            Text {
                objectName: "narrowPlain"
                text: "11:11 · 1.1 MB"
                font: Theme.footnoteDigits
            }
            Text {
                objectName: "widePlain"
                text: "00:48 · 8.0 MB"
                font: Theme.footnoteDigits
            }
        }

        TavikCard {
            Layout.fillWidth: true
            padding: 16
            cornerRadius: 22

            Text {
                text: "Card"
                textFormat: Text.PlainText
                font: Theme.body
                color: Theme.textPrimary
            }
        }

        TavikSection {
            objectName: "section"
            Layout.fillWidth: true
            header: "Header"
            footer: "Footer"

            TavikRowButton {
                objectName: "rowButton"
                text: "Row"

                TavikRow {
                    icon: "lock"
                    iconTone: "accent"
                    title: "Title"
                    subtitle: "Subtitle"

                    TavikChevron {
                    }
                }
            }

            TavikDivider {
                leadingInset: 58
            }

            TavikRow {
                title: "Without icon or subtitle"
                subtitle: ""
                titleColor: Theme.critical
            }
        }

        TavikSection {
            objectName: "bareSection"
            Layout.fillWidth: true
            header: ""
            footer: ""

            TavikRow {
                title: "Bare"
            }
        }

        Row {
            spacing: 8

            Repeater {
                model: ["neutral", "accent", "positive", "pending", "critical"]

                Column {
                    required property string modelData

                    spacing: 4

                    TavikIconTile {
                        systemName: "star.fill"
                        tone: parent.modelData
                    }

                    TavikStatusPill {
                        text: parent.modelData
                        tone: parent.modelData
                    }

                    TavikBadge {
                        text: parent.modelData
                        icon: "crown.fill"
                        tone: parent.modelData
                    }
                }
            }
        }

        TavikBadge {
            objectName: "premiumBadge"
            text: "Premium"
            tone: "critical"
            isPremium: true
        }

        Row {
            spacing: 8

            TavikFlag {
            }

            TavikFlag {
                countryCode: "DE"
            }

            TavikFlag {
                serverId: "auto-lte"
                countryCode: "DE"
            }

            TavikFlag {
                serverId: "auto-wifi"
            }

            TavikFlag {
                serverId: "x-1"
                serverCountryCode: "zz"
            }
        }

        TavikPrimaryButton {
            objectName: "primary"
            text: "Continue"
        }

        TavikPrimaryButton {
            objectName: "primaryFull"
            text: "Continue"
            fullWidth: true
        }

        TavikPrimaryButton {
            text: "Disabled"
            enabled: false
        }

        TavikSecondaryButton {
            objectName: "secondary"
            text: "Delete"
            tone: "critical"
            fullWidth: true
        }

        TavikGlassButton {
            objectName: "glass"
            text: "Glass"
            tint: Theme.critical

            TavikSymbol {
                name: "xmark.circle.fill"
                size: 20
                color: Theme.textPrimary
            }
        }

        TavikGlass {
            Layout.preferredWidth: 120
            Layout.preferredHeight: 40
            variant: "clear"
        }

        TavikTextField {
            Layout.fillWidth: true
            label: "E-mail"
            placeholder: "name@example.com"
            icon: "envelope"
            keyboard: "email"
        }

        TavikTextField {
            objectName: "email"
            Layout.fillWidth: true
            activeFocusOnTab: true
            label: "Address"
            keyboard: "email"
        }

        TavikTextField {
            objectName: "password"
            activeFocusOnTab: true
            Layout.fillWidth: true
            placeholder: "Password"
            icon: "lock"
            isSecure: true
            text: "secret"
        }

        TavikSymbol {
            name: "TavikRabbitSymbolOn"
            size: 20
        }

        Text {
            text: "Tavik"
            textFormat: Text.PlainText
            font: Theme.brandDisplay(28, 700)
            color: Theme.textPrimary
        }
    }
}
