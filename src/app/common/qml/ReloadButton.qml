import QtQuick
import Qpos.Common
import QtQuick.Controls
import QtQuick.Controls.Material

// A blue button with a white refresh icon, or the waiting picture while busy.
Item {
    id: root
    property bool busy: false
    property real size: Ui.base + 8
    signal clicked
    implicitWidth: size + 16
    implicitHeight: size + 16

    RoundButton {
        id: round
        anchors.fill: parent
        visible: !root.busy
        padding: 0
        // Drawn as a plain circle, so the software renderer shows it too.
        background: Rectangle {
            radius: width / 2
            color: round.down ? Qt.darker(Ui.blue, 1.25) : Ui.blue
        }
        icon.source: Ui.icon("refresh")
        icon.color: "white"
        icon.width: root.size
        icon.height: root.size
        onClicked: root.clicked()
    }
    LoadingPicture {
        anchors.centerIn: parent
        visible: root.busy
        size: root.size
    }
}
