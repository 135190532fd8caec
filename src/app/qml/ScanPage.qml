import QtQuick
import Qpos

// Staff login by QR code needs a camera, which this device does not offer.
CustomScaffold {
    SupportError {
        anchors.fill: parent
        capabilities: ["Camera"]
        onBack: Shell.pop()
    }
}
