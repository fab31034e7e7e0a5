import QtQuick
import Tavik.Design
import Tavik.App
import Tavik.System
import Tavik.Screens.Connection
import Tavik.Screens.SignIn
import Tavik.Screens.Support
import Tavik.Screens.Profile

// The window's content: the sign-in screen or the main window, one replacing the other with a short movement, and
// the prompts that belong to the whole window.
Item {
    id: content

    required property RootModel root
    required property ShellModel shell
    required property ConnectionModel connection
    required property ServerListModel serverList
    required property LoginModel login
    required property MacAppUpdater updater
    required property SupportTabModel supportTab
    required property SupportChatModel supportChat
    // The diagnostics log, for the profile screen to push.
    required property LogViewModel logView
    required property ProfileModel profile
    required property PlanPickerModel planPicker
    required property PurchaseFlowStore purchaseFlow

    Component.onCompleted: root.appeared()

    // Both stay on screen while one replaces the other; the main window draws above the sign-in screen.
    Loader {
        id: signIn

        anchors.fill: parent
        z: 0
        focus: !content.root.isAuthenticated
        // Kept until it has faded out: it goes after the change that replaced it, never in the middle of it.
        active: !content.root.isAuthenticated || opacity > 0
        Component.onCompleted: setSource("qrc:/qt/qml/Tavik/Screens/SignIn/LoginView.qml",
                                         { model: content.login, focus: true })
        opacity: content.root.isAuthenticated ? 0 : 1
        scale: content.root.isAuthenticated && !Theme.reduceMotion ? 0.95 : 1

        Behavior on opacity {
            NumberAnimation {
                duration: Theme.reduceMotion ? 200 : Theme.springDuration
                easing: Theme.easeInOut
            }
        }
        Behavior on scale {
            NumberAnimation {
                duration: Theme.springDuration
                easing: Theme.spring
            }
        }
    }

    Loader {
        id: main

        anchors.fill: parent
        z: 1
        focus: content.root.isAuthenticated
        // The spring may dip below nothing on its way up; the window stays made throughout.
        active: content.root.isAuthenticated || opacity > 0
        Component.onCompleted: setSource("qrc:/qt/qml/Tavik/App/MainTabView.qml", {
                                             shell: content.shell,
                                             connection: content.connection,
                                             serverList: content.serverList,
                                             supportTab: content.supportTab,
                                             supportChat: content.supportChat,
                                             logView: content.logView,
                                             profile: content.profile,
                                             planPicker: content.planPicker,
                                             purchaseFlow: content.purchaseFlow,
                                             focus: true
                                         })
        opacity: content.root.isAuthenticated ? 1 : 0
        transform: Translate {
            y: content.root.isAuthenticated || Theme.reduceMotion ? 0 : content.height * 0.08

            Behavior on y {
                NumberAnimation {
                    duration: Theme.springDuration
                    easing: Theme.spring
                }
            }
        }

        Behavior on opacity {
            NumberAnimation {
                duration: Theme.reduceMotion ? 200 : Theme.springDuration
                easing: Theme.easeInOut
            }
        }
    }

    // The update prompt and the move offer, above the sign-in screen and the main window.
    DeferredLoader {
        anchors.fill: parent
        z: 100
        // The prompt and the alerts take the keys while one shows.
        focus: content.root.showUpdateBanner || content.root.showMoveToApplications || content.root.hasMoveError
        Component.onCompleted: setSource("qrc:/qt/qml/Tavik/App/WindowPrompts.qml", {
                                             root: content.root,
                                             updater: content.updater
                                         })
    }
}
