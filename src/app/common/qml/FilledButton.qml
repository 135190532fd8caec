import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Qpos.Common

// A Material button filled with `color` and a white label. Its background is a plain
// rectangle: the style's own draws through an elevation effect that the software renderer
// (no GPU, remote desktops) leaves out, which would leave a white label on white.
Button {
    id: button
    property color color: Ui.primary
    Material.foreground: "white"
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 36
        radius: 4
        color: !button.enabled ? Ui.disabledFill
             : button.down ? Qt.darker(button.color, 1.25)
             : button.hovered ? Qt.lighter(button.color, 1.1) : button.color
    }
}
