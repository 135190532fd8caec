import QtQuick
import Qpos.Common

Rectangle {
    property real size: Ui.large * 2
    width: size
    height: size
    radius: size / 2
    color: Ui.red
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.size * 0.2
        width: parent.size * 0.12
        height: parent.size * 0.38
        radius: width / 2
        color: "white"
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.size * 0.66
        width: parent.size * 0.13
        height: width
        radius: width / 2
        color: "white"
    }
}
