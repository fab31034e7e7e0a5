import QtQuick
import QtQuick.Window
import Tavik.Design
import Tavik.App
import Tavik.System
import Tavik.Screens.SignIn

// The application's window, and the one place that puts its screens together.
Window {
    id: window

    required property RootModel root
    // The sign-in screen's model and the signed-in account's objects, each made for its own time.
    required property WindowScopes scopes
    required property MacAppUpdater updater
    required property PasskeyConsentModel passkeyConsent
    required property string displayName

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
        scopes: window.scopes
        updater: window.updater
    }

    // Asks before a passkey is made or used, wherever in the window that happens.
    DeferredLoader {
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/qt/qml/Tavik/Screens/SignIn/PasskeyConsentSheet.qml", {
                                             model: window.passkeyConsent
                                         })
    }
}
