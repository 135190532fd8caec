import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qpos.Common
import Qpos.Printers

// The first step of the printer settings: which kind of printer.
Item {
    id: choice
    signal chosen(int view)

    ColumnLayout {
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: Ui.spacingLarge
        width: Math.min(choice.width - 2 * Ui.spacingLarge, Ui.base * 30)
        spacing: Ui.spacing
        Label {
            text: "Select printer type"
            font.pixelSize: Ui.base + 2
            font.bold: true
        }
        Repeater {
            model: [
                { label: "Bluetooth Printer", view: 2, name: "typeBluetooth" },
                { label: Ui.tr("network_printer"), view: 1, name: "typeNetwork" },
                { label: "USB Printer", view: 3, name: "typeUsb" }
            ]
            ItemDelegate {
                required property var modelData
                objectName: modelData.name
                Layout.fillWidth: true
                implicitHeight: Ui.touch + Ui.spacing
                text: modelData.label
                font.pixelSize: Ui.base + 1
                icon.source: Ui.icon("print")
                onClicked: choice.chosen(modelData.view)
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Ui.divider
                }
            }
        }
    }
}
