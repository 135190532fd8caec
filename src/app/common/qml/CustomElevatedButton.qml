import QtQuick
import Qpos.Common
import QtQuick.Controls

// A full-width button, one touch target high, with rounded corners and a white label.
Button {
    id: button
    property string label
    property color color: Ui.blue
    implicitHeight: Ui.touch
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    text: label
    font.pixelSize: Ui.base
    background: Rectangle {
        radius: 15
        color: button.enabled ? (button.down ? Qt.darker(button.color, 1.2) : button.color) : Ui.disabledSolid
    }
    contentItem: Label {
        text: button.label
        color: "white"
        font: button.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
