import QtQuick
import Qpos
import Qpos.Common
import QtQuick.Controls

// The message bar at the bottom of the window (showScaffoldMessage).
Rectangle {
    id: bar
    property bool enabledForScreens: true
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: label.implicitHeight + 28
    visible: false
    z: 1000

    function show(color, text, ms) {
        if (!enabledForScreens)
            return
        bar.color = color
        label.text = text
        visible = true
        timer.interval = ms > 0 ? ms : 500
        timer.restart()
    }

    Label {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        color: "white"
        font.pixelSize: Ui.base
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Timer {
        id: timer
        onTriggered: bar.visible = false
    }
    TapHandler { onTapped: bar.visible = false }

    Connections {
        target: Shell
        function onMessageRequested(color, text, ms) { bar.show(color, text, ms) }
    }
}
