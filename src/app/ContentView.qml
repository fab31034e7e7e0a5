import QtQuick
import Tavik.Design
import Tavik.App
import Tavik.System

// The window's content: the sign-in screen or the main window, one replacing the other with a short movement, and
// the prompts that belong to the whole window. Each showing of the sign-in screen is a new one over a model of its
// own, and each account gets a main window of its own over its scope; the one before stays until it has faded out.
Item {
    id: content

    required property RootModel root
    required property WindowScopes scopes
    required property MacAppUpdater updater

    // Makes the loader's screen over what it is to show, given to the screen as its property of that name, unless
    // it shows that already; with nothing to show, the screen goes once it has faded out.
    function follow(loader, url, name, shown) {
        if (shown && loader.item && loader.item[name] === shown)
            return;
        if (shown) {
            const properties = { focus: true };
            properties[name] = shown;
            loader.source = "";
            loader.setSource(url, properties);
        } else if (loader.opacity === 0) {
            loader.source = "";
        }
    }
    function followSignIn() {
        follow(signIn, "qrc:/qt/qml/Tavik/Screens/SignIn/LoginView.qml", "model", scopes.signIn);
    }
    function followAccount() {
        follow(main, "qrc:/qt/qml/Tavik/App/MainTabView.qml", "account", scopes.account);
    }

    Component.onCompleted: root.appeared()

    // The sign-in screen comes with a fade and goes with a fade and a little shrink; the main window comes up from
    // the bottom edge as it fades in and goes with a fade alone. Reduced motion leaves the fades.
    Connections {
        target: content.root

        function onIsAuthenticatedChanged() {
            signInShrinks.stop();
            mainRises.stop();
            signIn.scale = 1;
            mainRise.y = 0;
            if (!content.root.isAuthenticated || Theme.reduceMotion)
                return;
            signInShrinks.start();
            mainRises.start();
        }
    }
    NumberAnimation {
        id: signInShrinks

        target: signIn
        property: "scale"
        from: 1
        to: 0.95
        duration: Theme.rootSpringDuration
        easing: Theme.rootSpring
    }
    NumberAnimation {
        id: mainRises

        target: mainRise
        property: "y"
        from: content.height
        to: 0
        duration: Theme.rootSpringDuration
        easing: Theme.rootSpring
    }

    Connections {
        target: content.scopes

        function onSignInChanged() {
            content.followSignIn();
        }
        function onAccountChanged() {
            content.followAccount();
        }
    }

    // Both stay on screen while one replaces the other; the main window draws above the sign-in screen.
    Loader {
        id: signIn

        anchors.fill: parent
        z: 0
        focus: !content.root.isAuthenticated
        // Kept until it has faded out: it goes after the change that replaced it, never in the middle of it.
        Component.onCompleted: content.followSignIn()
        onLoaded: content.scopes.shownIn(content.scopes.signIn, item)
        onOpacityChanged: content.followSignIn()
        opacity: content.root.isAuthenticated ? 0 : 1

        Behavior on opacity {
            NumberAnimation {
                duration: Theme.rootSpringDuration
                easing: Theme.rootSpring
            }
        }
    }

    Loader {
        id: main

        anchors.fill: parent
        z: 1
        focus: content.root.isAuthenticated
        // The spring may dip below nothing on its way up; the window stays made throughout, and goes only once it has
        // faded out after a sign-out.
        Component.onCompleted: content.followAccount()
        onLoaded: content.scopes.shownIn(content.scopes.account, item)
        onOpacityChanged: content.followAccount()
        opacity: content.root.isAuthenticated ? 1 : 0
        transform: Translate {
            id: mainRise
        }

        Behavior on opacity {
            NumberAnimation {
                duration: Theme.rootSpringDuration
                easing: Theme.rootSpring
            }
        }
    }

    // The update prompt and the move offer, above the sign-in screen and the main window.
    DeferredLoader {
        anchors.fill: parent
        z: 100
        Component.onCompleted: setSource("qrc:/qt/qml/Tavik/App/WindowPrompts.qml", {
                                             root: content.root,
                                             updater: content.updater
                                         })
    }
}
