pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import Tavik.Design
import Tavik.App
import Tavik.Screens.Connection
import Tavik.Screens.SignIn

// The application's window, and the one place that puts its screens together.
Window {
    id: window

    required property RootModel root
    required property ShellModel shell
    required property ConnectionModel connection
    required property ServerListModel serverList
    required property LoginModel login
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
        signInScreen: Component {
            LoginView {
                focus: true
                model: window.login
            }
        }
        mainWindow: Component {
            MainTabView {
                focus: true
                shell: window.shell
                connection: window.connection
                serverList: window.serverList
                profileScreen: Component {
                    AccountPlaceholder {
                        symbol: "person.crop.circle"
                        title: qsTrId("tab.profile")
                        message: qsTrId("profile.placeholder")
                    }
                }
                supportScreen: Component {
                    AccountPlaceholder {
                        symbol: "message"
                        title: qsTrId("tab.support")
                        message: qsTrId("support.placeholder")
                    }
                }
            }
        }
    }
}
