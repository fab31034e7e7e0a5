pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Tavik.Design
import Tavik.Screens.Connection

// The mascot power button: the rabbit in the pose of the connection's state, lit in its colours, breathing while
// the tunnel is busy. A press goes to the model, which decides what it means.
T.AbstractButton {
    id: button

    required property ConnectionModel model
    property real size: 190

    readonly property string targetPose: model.pose
    // The pose on show trails the target by the length of its change.
    property string shownPose: targetPose
    readonly property var look: model.rabbitLook(targetPose, Theme.dark)
    readonly property int phaseDuration: Theme.reduceMotion ? 200 : 800
    readonly property int poseDuration: Theme.reduceMotion ? 300 : 450
    // The colours of the target pose, crossing over when the phase changes, whichever pose is on show.
    property color rabbitColor: look.rabbit
    property color coreColor: look.core
    property color lightColor: look.light
    property real halo: look.halo
    // The glow's share of its full strength: it swings between 0.45 and 1 while breathing.
    property real breath: 1
    // Only while the application is in front: in the background it breathes no more.
    readonly property bool breathes: model.busy && !Theme.reduceMotion && visible && model.applicationActive

    function offsetOf(pose) {
        switch (pose) {
        case "off":
            return Qt.point(0.0075, -0.0125);
        case "connecting":
            return Qt.point(-0.0006, 0.0005);
        case "on":
            return Qt.point(-0.0107, 0.0078);
        default:
            return Qt.point(0.0038, 0.0042);
        }
    }
    function assetOf(pose) {
        switch (pose) {
        case "off":
            return "TavikRabbitOff";
        case "connecting":
            return "TavikRabbitConnecting";
        case "on":
            return "TavikRabbitOn";
        default:
            return "TavikRabbitError";
        }
    }

    implicitWidth: size
    implicitHeight: size
    enabled: !model.busy
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: model.powerAccessibleName
    Accessible.description: model.powerAccessibleValue + ". " + model.powerAccessibleHint
    Accessible.onPressAction: {
        if (!button.model.busy)
            button.model.pressPower();
    }
    onClicked: model.pressPower()
    Keys.onReturnPressed: model.pressPower()
    Keys.onEnterPressed: model.pressPower()
    onTargetPoseChanged: shownPose = targetPose

    onBreathesChanged: {
        if (breathes) {
            settle.stop();
            breath = 0.45;
            breathing.start();
        } else {
            breathing.stop();
            if (breath < 1)
                settle.start();
        }
    }
    Component.onCompleted: {
        if (breathes) {
            breath = 0.45;
            breathing.start();
        }
    }

    Behavior on rabbitColor {
        ColorAnimation {
            duration: button.phaseDuration
            easing.type: Easing.InOutQuad
        }
    }
    Behavior on coreColor {
        ColorAnimation {
            duration: button.phaseDuration
            easing.type: Easing.InOutQuad
        }
    }
    Behavior on lightColor {
        ColorAnimation {
            duration: button.phaseDuration
            easing.type: Easing.InOutQuad
        }
    }
    Behavior on halo {
        NumberAnimation {
            duration: button.phaseDuration
            easing.type: Easing.InOutQuad
        }
    }

    SequentialAnimation {
        id: breathing

        loops: Animation.Infinite
        NumberAnimation {
            target: button
            property: "breath"
            to: 1
            duration: 1200
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            target: button
            property: "breath"
            to: 0.45
            duration: 1200
            easing.type: Easing.InOutQuad
        }
    }
    NumberAnimation {
        id: settle

        target: button
        property: "breath"
        to: 1
        duration: 400
        easing: Theme.easeOut
    }

    Item {
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.fill
            border.color: Theme.hairline
            border.width: 1
        }

        Repeater {
            model: ["off", "connecting", "on", "error"]

            // The mascot in one pose, lit by the target pose's colours, with the glow of its shape around it.
            Item {
                id: pose

                required property string modelData
                readonly property bool shown: button.shownPose === modelData
                readonly property point offset: button.offsetOf(modelData)

                width: 0.7 * button.size
                height: width
                x: (parent.width - width) / 2 + offset.x * width
                y: (parent.height - height) / 2 + offset.y * width
                visible: opacity > 0
                opacity: shown ? 1 : 0
                scale: shown || Theme.reduceMotion ? 1 : 0.96
                Accessible.ignored: true

                SymbolGlow {
                    anchors.fill: parent
                    anchors.margins: -margin
                    margin: 2 * radius
                    radius: 8
                    name: button.assetOf(pose.modelData)
                    color: button.lightColor
                    opacity: button.halo * button.breath
                    visible: opacity > 0
                }

                LitSymbol {
                    anchors.fill: parent
                    name: button.assetOf(pose.modelData)
                    color: button.rabbitColor
                    coreColor: button.coreColor
                    lightCenter: Qt.point(0.55, 0.6)
                    lightRadius: 0.3 / 0.7
                }

                Behavior on opacity {
                    enabled: button.visible
                    NumberAnimation {
                        duration: button.poseDuration
                        easing.type: Easing.InOutQuad
                    }
                }
                Behavior on scale {
                    enabled: button.visible
                    NumberAnimation {
                        duration: button.poseDuration
                        easing.type: Easing.InOutQuad
                    }
                }
            }
        }

        FocusRing {
            visible: button.visualFocus
            shapeRadius: width / 2
        }
    }
}
