import QtQuick
import Qpos
import Qpos.Common

// The application logo, 15 % of the screen width in portrait or of its height in landscape.
Item {
    readonly property var win: Window.window
    readonly property real side: win ? (win.width > win.height ? win.height : win.width) * 0.15 : 96
    implicitWidth: side
    implicitHeight: side
    Image {
        anchors.centerIn: parent
        width: parent.side
        height: parent.side
        source: Ui.image("pos-logo")
        sourceSize: Qt.size(256, 256)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
