import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Settings

// The shop's details, read only: the logo (or the empty picture), name, phone and address,
// and its settings that matter at the till. Side by side on a large screen, stacked otherwise.
Popup {
    id: dialog
    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 800
    height: parent ? parent.height : 600
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape

    ShopInfoController {
        id: info
        service: SettingsServices.settings
        session: SessionState
        shell: Shell
    }

    background: Rectangle { color: "white" }
    contentItem: ColumnLayout {
        spacing: 0
        AppBar {
            Layout.fillWidth: true
            RowLayout {
                anchors.fill: parent
                ToolButton {
                    objectName: "shopInfoBack"
                    implicitWidth: Ui.touch
                    implicitHeight: Ui.touch
                    icon.source: Ui.icon("back")
                    icon.color: "white"
                    onClicked: dialog.close()
                }
                Label {
                    Layout.fillWidth: true
                    text: Ui.tr("settings")
                    font.pixelSize: Ui.base + 4
                    font.bold: true
                }
            }
        }
        Processing {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: info.loading
            title: Ui.tr("loading")
        }
        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !info.loading
            clip: true
            contentHeight: grid.implicitHeight + Ui.spacingLarge * 2
            GridLayout {
                id: grid
                x: Ui.spacingLarge
                y: Ui.spacingLarge
                width: flick.width - Ui.spacingLarge * 2
                columns: Ui.large_screen ? 2 : 1
                columnSpacing: Ui.spacingLarge * 2
                rowSpacing: Ui.spacingLarge
                Item {
                    Layout.alignment: Qt.AlignTop | Qt.AlignHCenter
                    Layout.preferredWidth: Math.min(400, grid.width * (Ui.large_screen ? 0.4 : 1))
                    Layout.preferredHeight: Layout.preferredWidth * 0.75
                    Image {
                        id: logo
                        objectName: "shopLogo"
                        anchors.fill: parent
                        fillMode: Image.PreserveAspectFit
                        source: info.logo
                        visible: status === Image.Ready
                    }
                    Image {
                        objectName: "shopLogoFallback"
                        anchors.fill: parent
                        fillMode: Image.PreserveAspectFit
                        source: Ui.image("empty_pic")
                        visible: logo.status !== Image.Ready
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: Ui.spacing
                    Label {
                        objectName: "shopName"
                        Layout.fillWidth: true
                        text: info.name
                        font.pixelSize: Ui.large
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: info.phone !== ""
                        text: info.phone
                        font.pixelSize: Ui.base + 2
                    }
                    Label {
                        objectName: "shopAddress"
                        Layout.fillWidth: true
                        visible: info.address !== ""
                        text: info.address
                        font.pixelSize: Ui.base + 1
                        wrapMode: Text.Wrap
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: Ui.divider }
                    Repeater {
                        model: [
                            { caption: "Description", value: info.description },
                            { caption: "Tax ID", value: info.taxId },
                            { caption: "Manager Override", value: info.managerOverride },
                            { caption: "Vat", value: info.vat },
                            { caption: "Service Charge : ", value: info.serviceCharge }
                        ]
                        RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: Ui.spacing
                            Label {
                                Layout.preferredWidth: Ui.base * 11
                                text: modelData.caption
                                font.pixelSize: Ui.base
                                font.bold: true
                                color: Ui.grey
                            }
                            Label {
                                Layout.fillWidth: true
                                text: modelData.value
                                font.pixelSize: Ui.base
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
        }
    }
}
