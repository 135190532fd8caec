import QtQuick
import Qpos

// The waiting picture, 150 high, centred.
Item {
    implicitWidth: 150
    implicitHeight: 150
    LoadingPicture {
        anchors.centerIn: parent
        size: 150
    }
}
