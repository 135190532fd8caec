import QtQuick
import QtQuick.Controls
import Qpos.Common

// A round button with a white icon on `color`. Its background is a plain circle, so it shows
// under the software renderer too (the style's round button draws through an effect there).
Button {
    id: button
    property color color: Ui.primary
    implicitWidth: Ui.touch
    implicitHeight: Ui.touch
    padding: 0
    icon.color: "white"
    display: AbstractButton.IconOnly
    background: Rectangle {
        radius: width / 2
        color: !button.enabled ? Ui.disabledFill : button.down ? Qt.darker(button.color, 1.25) : button.color
    }
}
