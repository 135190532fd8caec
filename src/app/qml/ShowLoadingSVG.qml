import QtQuick
import Qpos

// The vector spinner shown while a QR code is prepared.
Image {
    id: spinner
    property real size: 96
    width: size
    height: size
    source: Ui.image("spinner")
    sourceSize: Qt.size(size, size)
    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: spinner.visible
    }
}
