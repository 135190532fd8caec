import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qpos.Common
import Qpos.Settings

// One button of the settings screens: a coloured square with a white icon, then the label.
ItemDelegate {
    id: tile
    property string iconName
    property color tint: Ui.primary
    property string label
    property int lines: 2

    implicitHeight: Math.max(Ui.touch + 8, row.implicitHeight + 12)
    contentItem: RowLayout {
        id: row
        spacing: Ui.spacingLarge
        Rectangle {
            Layout.preferredWidth: Ui.touch
            Layout.preferredHeight: Ui.touch
            radius: Ui.radius
            color: tile.tint
            Image {
                anchors.centerIn: parent
                width: parent.width * 0.55
                height: width
                sourceSize.width: width
                sourceSize.height: height
                source: Ui.icon(tile.iconName)
            }
        }
        Label {
            Layout.fillWidth: true
            text: tile.label
            font.pixelSize: Ui.base + 2
            wrapMode: Text.Wrap
            maximumLineCount: tile.lines
            elide: Text.ElideRight
        }
    }
}
