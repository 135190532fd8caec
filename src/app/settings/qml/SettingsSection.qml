import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qpos.Common
import Qpos.Settings

// A section of the settings hub: its heading and its buttons, three per row on a large
// screen and one per row otherwise. Hidden when it has no button.
ColumnLayout {
    id: section
    property string heading
    property var model
    signal tapped(string key)

    visible: repeater.count > 0
    spacing: Ui.spacing
    Label {
        Layout.fillWidth: true
        Layout.topMargin: Ui.spacingLarge
        text: section.heading
        font.pixelSize: Ui.base + 4
        font.bold: true
        color: Ui.primary
        elide: Text.ElideRight
    }
    Rectangle { Layout.fillWidth: true; height: 1; color: Ui.divider }
    GridLayout {
        Layout.fillWidth: true
        columns: Ui.large_screen ? 3 : 1
        columnSpacing: Ui.spacing
        rowSpacing: 0
        Repeater {
            id: repeater
            model: section.model
            SettingsTile {
                objectName: model.name
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                iconName: model.icon
                tint: Ui[model.color]
                label: model.label
                onClicked: section.tapped(model.key)
            }
        }
    }
}
