import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Qpos.Common

// The tool bar at the top of a screen. Its background is drawn as plain items with a soft
// shadow under it, so the bar looks the same with the software renderer (no GPU, remote
// desktops), where the style's elevation effect draws nothing and would leave white text on
// white.
ToolBar {
    id: bar
    property color color: Ui.primary
    property color foreground: "white"
    Material.background: bar.color
    Material.foreground: bar.foreground
    Material.elevation: 0
    background: Rectangle {
        implicitHeight: 48
        color: bar.color
        Rectangle {
            anchors.top: parent.bottom
            width: parent.width
            height: 4
            gradient: Gradient {
                GradientStop { position: 0; color: Ui.shade }
                GradientStop { position: 1; color: Ui.shadowEdge }
            }
        }
    }
}
