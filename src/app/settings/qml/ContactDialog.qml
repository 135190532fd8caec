import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Settings

// The support's web site, e-mail and postal address; a tap on a line copies its value.
Dialog {
    id: dialog
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.9 : 420, Ui.base * 30)
    padding: Ui.spacingLarge

    ShopInfoController {
        id: info
        service: SettingsServices.settings
        session: SessionState
        shell: Shell
    }

    header: Label {
        topPadding: Ui.spacingLarge
        horizontalAlignment: Text.AlignHCenter
        text: "CONTACT US"
        font.pixelSize: Ui.base + 6
        font.bold: true
        color: Ui.primary
    }
    contentItem: ColumnLayout {
        spacing: Ui.spacing
        Repeater {
            model: [
                { name: "contactWebsite", icon: "language", caption: "Website", value: info.website },
                { name: "contactEmail", icon: "person", caption: "Email:", value: info.email },
                { name: "contactAddress", icon: "table", caption: "Address:", value: info.supportAddress }
            ]
            SettingsTile {
                required property var modelData
                objectName: modelData.name
                Layout.fillWidth: true
                iconName: modelData.icon
                lines: 3
                label: modelData.caption + "\n" + modelData.value
                onClicked: info.copy(modelData.value)
            }
        }
    }
    footer: RowLayout {
        Item { Layout.fillWidth: true }
        Button {
            Layout.rightMargin: Ui.spacingLarge
            flat: true
            text: Ui.tr("close").toUpperCase()
            onClicked: dialog.close()
        }
    }
}
