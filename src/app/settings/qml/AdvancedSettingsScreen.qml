import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Payment
import Qpos.Settings

// The advanced settings: rows with a coloured icon, a label, a value and, for the switches, a
// switch; three per line on a large screen. Which rows show and what a tap does is the
// controller's.
CustomScaffold {
    id: page

    AdvancedSettingsController {
        id: controller
        objectName: "advancedSettingsController"
        service: SettingsServices.settings
        session: SessionState
        shell: Shell
        onDialogRequested: (kind, args) => page.openDialog(kind, args)
        onSystemUiRequested: immersive => {
            const w = page.Window.window
            if (w && Shell.immersive)
                w.visibility = immersive ? Window.FullScreen : Window.Windowed
        }
    }

    function openDialog(kind, args) {
        if (kind === "text") {
            textDialog.key = args.key
            textDialog.title = args.title
            textDialog.initial = args.text
            textDialog.open()
        } else if (kind === "qr") {
            qrPage.qrData = args.data
            qrPage.open()
        } else if (kind === "staticQr") {
            if (args.data !== "") {
                qrPage.qrData = args.data
                qrPage.open()
            } else {
                noPromptPay.open()
            }
        }
    }

    header: AppBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "advancedBack"
                implicitWidth: Ui.touch
                implicitHeight: Ui.touch
                icon.source: Ui.icon("back")
                icon.color: "white"
                onClicked: Shell.pop()
            }
            Label {
                Layout.fillWidth: true
                text: Ui.tr("more")
                font.pixelSize: Ui.base + 4
                font.bold: true
            }
        }
    }

    Processing {
        anchors.fill: parent
        visible: controller.loading
        title: Ui.tr("loading")
    }
    Flickable {
        id: flick
        anchors.fill: parent
        visible: !controller.loading
        clip: true
        contentHeight: grid.implicitHeight + Ui.spacingLarge * 2
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; width: 8 }
        GridLayout {
            id: grid
            x: Ui.spacingLarge
            y: Ui.spacingLarge
            width: flick.width - Ui.spacingLarge * 2
            columns: Ui.large_screen ? 3 : 1
            columnSpacing: Ui.spacingLarge
            rowSpacing: Ui.spacing
            Repeater {
                model: controller.rows
                ItemDelegate {
                    id: rowItem
                    required property string key
                    required property string label
                    required property string value
                    required property string iconName
                    required property string tint
                    required property bool hasSwitch
                    required property bool switchOn
                    required property bool hasEdit
                    required property bool hasCopy
                    required property bool hasRefresh
                    required property string warning
                    objectName: "advanced_" + key
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    onClicked: controller.tap(key)
                    contentItem: RowLayout {
                        spacing: Ui.spacing
                        Rectangle {
                            Layout.preferredWidth: Ui.touch
                            Layout.preferredHeight: Ui.touch
                            Layout.alignment: Qt.AlignTop
                            radius: Ui.radius
                            color: Ui[rowItem.tint]
                            Image {
                                anchors.centerIn: parent
                                width: parent.width * 0.55
                                height: width
                                sourceSize.width: width
                                sourceSize.height: height
                                source: Ui.icon(rowItem.iconName)
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: rowItem.label
                                font.pixelSize: Ui.base + 1
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Label {
                                objectName: "value_" + rowItem.key
                                Layout.fillWidth: true
                                text: rowItem.value
                                font.pixelSize: Ui.base - 1
                                color: Ui.grey
                                elide: Text.ElideMiddle
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: rowItem.warning !== ""
                                text: rowItem.warning
                                font.pixelSize: Ui.base - 2
                                color: Ui.orange
                                wrapMode: Text.Wrap
                            }
                        }
                        ToolButton {
                            visible: rowItem.hasEdit
                            icon.source: Ui.icon("edit")
                            icon.color: Ui.primary
                            onClicked: controller.tap(rowItem.key)
                        }
                        ToolButton {
                            objectName: "refresh_" + rowItem.key
                            visible: rowItem.hasRefresh
                            enabled: !controller.refreshing
                            icon.source: Ui.icon("refresh")
                            icon.color: Ui.primary
                            onClicked: controller.refreshPosId()
                        }
                        ToolButton {
                            objectName: "copy_" + rowItem.key
                            visible: rowItem.hasCopy
                            icon.source: Ui.icon("swap")
                            icon.color: Ui.primary
                            onClicked: controller.copy(rowItem.key)
                        }
                        Switch {
                            objectName: "switch_" + rowItem.key
                            visible: rowItem.hasSwitch
                            checked: rowItem.switchOn
                            onClicked: controller.tap(rowItem.key)
                        }
                    }
                }
            }
        }
    }

    Dialog {
        id: textDialog
        objectName: "advancedTextDialog"
        property string key
        property string initial
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(parent ? parent.width * 0.9 : 400, 480)
        onAboutToShow: field.text = initial
        contentItem: TextField {
            id: field
            objectName: "advancedTextField"
            font.pixelSize: Ui.base + 1
            onAccepted: save.clicked()
        }
        footer: RowLayout {
            spacing: Ui.spacing
            Item { Layout.fillWidth: true }
            Button {
                flat: true
                text: Ui.tr("CANCEL").toUpperCase()
                Material.foreground: Ui.red
                onClicked: textDialog.close()
            }
            FilledButton {
                id: save
                objectName: "advancedTextSave"
                Layout.rightMargin: Ui.spacing * 2
                Layout.bottomMargin: Ui.spacing
                text: Ui.tr("save").toUpperCase()
                onClicked: { textDialog.close(); controller.setText(textDialog.key, field.text) }
            }
        }
    }
    DisplayQrDialog {
        id: qrPage
        picture: false
        showMarkAsPaid: false
        receiptMode: false
        checkMode: -1
    }
    Dialog {
        id: noPromptPay
        objectName: "noPromptPayDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(parent ? parent.width * 0.9 : 400, 480)
        title: "Static PromptPay QR"
        contentItem: Label {
            text: Ui.tr("promptpay_id_missing")
            font.pixelSize: Ui.base + 1
            wrapMode: Text.Wrap
        }
        footer: RowLayout {
            Item { Layout.fillWidth: true }
            Button {
                Layout.rightMargin: Ui.spacingLarge
                flat: true
                text: Ui.tr("close").toUpperCase()
                onClicked: noPromptPay.close()
            }
        }
    }
}
