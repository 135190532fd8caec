import QtQuick
import Qpos.Common

// The animated waiting picture of the application (our own drawing, turned smoothly).
Image {
    id: picture
    property real size: 150
    width: size
    height: size
    source: Ui.image("loading")
    sourceSize: Qt.size(Math.max(32, size), Math.max(32, size))
    fillMode: Image.PreserveAspectFit
    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1100
        loops: Animation.Infinite
        running: picture.visible
    }
}
