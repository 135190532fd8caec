import QtQuick
import Qpos

// Staff login by QR code needs a camera, which this device does not offer.
CustomScaffold {
    SupportError {
        anchors.fill: parent
        capabilities: [Ui.tr("camera")]
        onBack: Shell.pop()
    }
}
