import QtQuick

// Makes what is hidden at start without delaying the window's first frame: asynchronously, which the application
// holds back until that frame is drawn. Its item shows only once whole, since while it is being made its parts are
// already in the scene.
Loader {
    asynchronous: true
    visible: status === Loader.Ready
}
