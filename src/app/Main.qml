import QtQuick
import QtQuick.Window
import Tavik.Design
import Tavik.App
import Tavik.System
import Tavik.Screens.Connection
import Tavik.Screens.SignIn
import Tavik.Screens.Support
import Tavik.Screens.Profile

// The application's window, and the one place that puts its screens together.
Window {
    id: window

    required property RootModel root
    required property ShellModel shell
    required property ConnectionModel connection
    required property ServerListModel serverList
    required property LoginModel login
    required property MacAppUpdater updater
    required property ProfileModel profile
    required property PlanPickerModel planPicker
    required property PurchaseFlowStore purchaseFlow
    required property PasskeyConsentModel passkeyConsent
    required property string displayName
    required property SupportTabModel supportTab
    required property SupportChatModel supportChat
    // The diagnostics log, for the profile screen to push.
    required property LogViewModel logView

    visible: true
    title: displayName
    width: 980
    height: 720
    minimumWidth: 780
    minimumHeight: 640
    maximumWidth: 2400
    maximumHeight: 1600
    color: Theme.background

    ContentView {
        anchors.fill: parent
        focus: true
        root: window.root
        shell: window.shell
        connection: window.connection
        serverList: window.serverList
        login: window.login
        updater: window.updater
        supportTab: window.supportTab
        supportChat: window.supportChat
        logView: window.logView
        profile: window.profile
        planPicker: window.planPicker
        purchaseFlow: window.purchaseFlow
    }

    // Asks before a passkey is made or used, wherever in the window that happens.
    DeferredLoader {
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Tavik/Screens/SignIn/PasskeyConsentSheet.qml", {
                                             model: window.passkeyConsent
                                         })
    }
}
