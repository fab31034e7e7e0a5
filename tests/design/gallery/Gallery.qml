import QtQuick
import QtQuick.Layouts
import Tavik.Design

// The sheets of the gallery, one shown at a time; each fits its content so that nothing is cut off.
Item {
    id: gallery

    readonly property var sheets: ["surfaces", "labels", "controls", "pictures", "symbols"]
    property string sheet: "surfaces"
    property bool russian: false
    property var symbolNames: []

    function t(english, russianText) {
        return gallery.russian ? russianText : english;
    }

    width: 640
    height: 48 + (surfacesSheet.visible ? surfacesSheet.implicitHeight : 0)
            + (labelsSheet.visible ? labelsSheet.implicitHeight : 0)
            + (controlsSheet.visible ? controlsSheet.implicitHeight : 0)
            + (picturesSheet.visible ? picturesSheet.implicitHeight : 0)
            + (symbolsSheet.visible ? symbolsSheet.implicitHeight : 0)

    TavikBackground {
        anchors.fill: parent
        glow: gallery.sheet === "pictures" ? Theme.positive : "transparent"
        glowCenter: Qt.point(0.5, 0.2)
    }

    ColumnLayout {
        id: surfacesSheet

        visible: gallery.sheet === "surfaces"
        x: 24
        y: 24
        width: gallery.width - 48
        spacing: 20

        TavikCard {
            Layout.fillWidth: true

            Column {
                width: parent.width
                spacing: 4

                Text {
                    text: gallery.t("Your subscription", "Ваша подписка")
                    textFormat: Text.PlainText
                    font: Theme.headline
                    color: Theme.textPrimary
                }

                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: gallery.t("Active until 12 March 2027. Renews automatically.",
                                    "Действует до 12 марта 2027 года. Продлевается автоматически.")
                    textFormat: Text.PlainText
                    font: Theme.subheadline
                    color: Theme.textSecondary
                }
            }
        }

        TavikSection {
            Layout.fillWidth: true
            header: gallery.t("Account", "Аккаунт")
            footer: gallery.t("Sign-in methods protect access to your account on every device.",
                              "Способы входа защищают доступ к аккаунту на всех устройствах.")

            TavikRowButton {
                text: gallery.t("Security", "Безопасность")
                // Held down, to show the pressed fill in the section's corner.
                down: true

                TavikRow {
                    icon: "lock"
                    title: gallery.t("Security", "Безопасность")
                    subtitle: gallery.t("Password and passkeys", "Пароль и ключи доступа")

                    TavikChevron {
                    }
                }
            }

            TavikDivider {
                leadingInset: 58
            }

            TavikRowButton {
                text: gallery.t("Connection protocol", "Протокол подключения")

                TavikRow {
                    icon: "arrow.triangle.2.circlepath"
                    iconTone: "accent"
                    title: gallery.t("Connection protocol", "Протокол подключения")
                    subtitle: gallery.t("Chosen automatically", "Выбирается автоматически")

                    TavikChevron {
                    }
                }
            }

            TavikDivider {
                leadingInset: 58
            }

            TavikRow {
                icon: "trash"
                iconTone: "critical"
                title: gallery.t("Delete account", "Удалить аккаунт")
                titleColor: Theme.critical
            }
        }

        TavikSection {
            Layout.fillWidth: true

            TavikRow {
                title: gallery.t("A row without an icon", "Строка без значка")
                subtitle: gallery.t("and a section without a header", "и раздел без заголовка")
            }
        }
    }

    ColumnLayout {
        id: labelsSheet

        visible: gallery.sheet === "labels"
        x: 24
        y: 24
        width: gallery.width - 48
        spacing: 16

        Repeater {
            model: [
                { tone: "neutral", pill: gallery.t("Disconnected", "Отключено"), badge: gallery.t("Free", "Бесплатно") },
                { tone: "accent", pill: gallery.t("Selected", "Выбран"), badge: gallery.t("New", "Новое") },
                { tone: "positive", pill: gallery.t("Connected", "Подключено"), badge: gallery.t("Active", "Активна") },
                { tone: "pending", pill: gallery.t("Connecting…", "Подключение…"), badge: gallery.t("Trial", "Пробный") },
                { tone: "critical", pill: gallery.t("Expired", "Истекла"), badge: gallery.t("Blocked", "Заблокирован") }
            ]

            RowLayout {
                required property var modelData

                spacing: 16

                TavikIconTile {
                    systemName: "checkmark.shield"
                    tone: parent.modelData.tone
                }

                TavikStatusPill {
                    text: parent.modelData.pill
                    tone: parent.modelData.tone
                }

                TavikBadge {
                    text: parent.modelData.badge
                    icon: "star.fill"
                    tone: parent.modelData.tone
                }

                TavikBadge {
                    text: parent.modelData.badge
                    tone: parent.modelData.tone
                }
            }
        }

        TavikBadge {
            text: gallery.t("Premium", "Премиум")
            icon: "crown.fill"
            isPremium: true
        }
    }

    ColumnLayout {
        id: controlsSheet

        visible: gallery.sheet === "controls"
        x: 24
        y: 24
        width: gallery.width - 48
        spacing: 14

        TavikPrimaryButton {
            text: gallery.t("Connect", "Подключиться")
            fullWidth: true
        }

        RowLayout {
            spacing: 12

            TavikPrimaryButton {
                text: gallery.t("Continue", "Продолжить")
            }

            TavikPrimaryButton {
                text: gallery.t("Unavailable", "Недоступно")
                enabled: false
            }
        }

        TavikSecondaryButton {
            text: gallery.t("Sign out", "Выйти")
            fullWidth: true
        }

        TavikSecondaryButton {
            text: gallery.t("Delete account", "Удалить аккаунт")
            tone: "critical"
            fullWidth: true
        }

        TavikTextField {
            Layout.fillWidth: true
            label: gallery.t("E-mail", "Эл. почта")
            placeholder: "name@example.com"
            icon: "envelope"
            keyboard: "email"
        }

        TavikTextField {
            Layout.fillWidth: true
            label: gallery.t("Password", "Пароль")
            placeholder: gallery.t("At least 8 characters", "Не менее 8 символов")
            icon: "lock"
            isSecure: true
            text: "correct horse"
        }

        TavikTextField {
            Layout.fillWidth: true
            placeholder: gallery.t("Current password", "Текущий пароль")
            icon: "key"
            isSecure: true
            isRevealed: true
            text: "correct horse"
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 96

            Rectangle {
                anchors.fill: parent
                radius: Theme.radiusSection
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.positive }
                    GradientStop { position: 1; color: Theme.pending }
                }
            }

            Row {
                anchors.centerIn: parent
                spacing: 16

                TavikGlassButton {
                    text: gallery.t("Servers", "Серверы")

                    Row {
                        spacing: 8

                        TavikSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "globe"
                            size: 16
                        }

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: gallery.t("Servers", "Серверы")
                            textFormat: Text.PlainText
                            font: Theme.headline
                            color: Theme.textPrimary
                        }
                    }
                }

                TavikGlassButton {
                    text: gallery.t("Close", "Закрыть")
                    tint: Theme.critical

                    TavikSymbol {
                        name: "xmark.circle.fill"
                        size: 20
                        color: "white"
                    }
                }

                TavikGlass {
                    width: 120
                    height: 44
                    variant: "clear"
                }
            }
        }
    }

    ColumnLayout {
        id: picturesSheet

        visible: gallery.sheet === "pictures"
        x: 24
        y: 24
        width: gallery.width - 48
        spacing: 20

        RowLayout {
            spacing: 18

            Repeater {
                // The mascot in each pose with its palette: rabbit, core and glow colours of each scheme.
                model: [
                    { name: "TavikRabbitOff", light: ["#520B0B0E", "#42000000"], dark: ["#5CFFFFFF", "#75FFFFFF"] },
                    { name: "TavikRabbitConnecting", light: ["#B0700A", "#D08E22"], dark: ["#EFA23A", "#FFE7BF"] },
                    { name: "TavikRabbitOn", light: ["#0B8A5E", "#14AE78"], dark: ["#1FCB8C", "#E6FFF4"] },
                    { name: "TavikRabbitError", light: ["#A81F3B", "#CF3D5A"], dark: ["#E23F5B", "#FFDCE2"] }
                ]

                Rectangle {
                    required property var modelData
                    readonly property var look: Theme.dark ? modelData.dark : modelData.light

                    width: 124
                    height: 124
                    radius: 62
                    color: Theme.fill
                    border.color: Theme.hairline
                    border.width: 1

                    Image {
                        anchors.centerIn: parent
                        width: 87
                        height: 87
                        sourceSize.width: 174
                        sourceSize.height: 174
                        cache: false
                        source: Theme.litSymbol(parent.modelData.name, parent.look[0], parent.look[1], 0.55, 0.6, 0.43)
                    }
                }
            }
        }

        RowLayout {
            spacing: 24

            TavikSymbol {
                name: "TavikMark"
                size: 48
            }

            Text {
                text: "Tavik VPN"
                textFormat: Text.PlainText
                font: Theme.brandDisplay(28, 700)
                color: Theme.textPrimary
            }

            Repeater {
                model: [16, 20, 24]

                TavikSymbol {
                    required property int modelData

                    name: "TavikRabbitSymbolOn"
                    size: modelData
                    color: Theme.textSecondary
                }
            }

            Image {
                source: "qrc:/design/icon/tavik-vpn-64.png"
                width: 64
                height: 64
            }

            Image {
                source: "qrc:/design/icon/tavik-vpn-32.png"
                width: 32
                height: 32
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 10

            Repeater {
                model: ["ru", "de", "nl", "fi", "us", "gb", "jp", "kz", "tr", "ae", "br", "ch", "qq", ""]

                TavikFlag {
                    required property string modelData

                    countryCode: modelData
                }
            }

            TavikFlag {
                serverId: "auto-wifi"
            }

            TavikFlag {
                serverId: "auto-lte"
                countryCode: "de"
            }
        }
    }

    Grid {
        id: symbolsSheet

        visible: gallery.sheet === "symbols"
        x: 24
        y: 24
        width: gallery.width - 48
        columns: 4
        columnSpacing: 12
        rowSpacing: 10

        Repeater {
            model: gallery.symbolNames

            Row {
                required property string modelData

                width: 138
                spacing: 8

                TavikIconTile {
                    systemName: parent.modelData
                    size: 28
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 100
                    elide: Text.ElideMiddle
                    text: parent.modelData
                    textFormat: Text.PlainText
                    font: Theme.caption
                    color: Theme.textSecondary
                }
            }
        }
    }
}
